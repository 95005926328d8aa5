#pragma once

#include <QList>
#include <QObject>
#include <QString>

// A notice the desktop shows beside the program's windows (a desktop
// notification), with buttons of its own. One notice at a time: showing
// another replaces it. The program's windows use this interface; the
// desktop's notification service stands behind it (FreedesktopNotification),
// and tests put a fake in its place.
class DesktopNotification : public QObject
{
    Q_OBJECT

public:
    struct Action
    {
        QString key;
        QString label;
    };

    struct Content
    {
        QString summary;
        QString body;
        // In the order the notice shows them. The action keyed
        // defaultActionKey() is a click on the notice itself.
        QList<Action> actions;
        // Shown until answered, over whatever the user is doing.
        bool critical = false;
    };

    using QObject::QObject;

    virtual void show(const Content &content) = 0;
    // Takes the notice away, if one is shown; nothing is reported for it.
    virtual void withdraw() = 0;

    static QString defaultActionKey() { return QStringLiteral("default"); }

Q_SIGNALS:
    // The user chose one of the shown notice's actions. The activation token,
    // where the desktop gave one, lets a window come forward on Wayland.
    void actionInvoked(const QString &key, const QString &activationToken);
    // The desktop took the shown notice away: the user dismissed it, or it
    // expired.
    void closed();
};
