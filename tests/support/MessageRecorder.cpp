/*
 * Collects the message boxes through a handler that captures this, so the destructor must remove
 * it before the recorder is gone.
 */
#include "MessageRecorder.h"

MessageRecorder::MessageRecorder()
{
    MessageBox::setHandler([this](MessageBox::Kind kind, const QString &text) {
        m_messages.append({kind, text});
    });
}

MessageRecorder::~MessageRecorder()
{
    MessageBox::setHandler({});
}

QStringList MessageRecorder::texts() const
{
    QStringList result;
    for (const Message &message : m_messages)
        result.append(message.text);
    return result;
}
