#pragma once

#include "desktop/MessageBox.h"

#include <QList>
#include <QString>

// Records the message boxes the code under test shows instead of showing them.
// Installed for its lifetime.
class MessageRecorder
{
public:
    struct Message
    {
        MessageBox::Kind kind;
        QString text;
    };

    MessageRecorder();
    ~MessageRecorder();
    Q_DISABLE_COPY_MOVE(MessageRecorder)

    const QList<Message> &messages() const { return m_messages; }
    QStringList texts() const;
    void clear() { m_messages.clear(); }

private:
    QList<Message> m_messages;
};
