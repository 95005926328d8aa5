#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's message boxes. Tests install a handler that records what would
// have been shown (and answers it), so no test ever waits on a real box.
class MessageBox
{
public:
    enum class Kind { Error, Warning, Information };

    // The platform's error box: error icon, a single OK button, the default
    // caption of an error box.
    static void showError(const QString &text, QWidget *parent = nullptr);

    // While not interactive (the program is being ended by the system), a box
    // would hold up the ending: its text goes to standard error instead.
    static void setInteractive(bool interactive);
    static bool isInteractive();

    // Runs work; an error it raises (a program error, see Exception.h) is
    // shown in the error box instead of going further, as the event loop
    // would show it, and the program goes on. Returns whether it succeeded.
    static bool reportErrors(const std::function<void()> &work, QWidget *parent = nullptr);

    // A slot for connect() that runs the handler and shows a program error it
    // raises, there and then. An exception must not leave a slot: Qt's signal
    // code does not let one pass, so the event loop's own catch would come
    // too late. The handler takes none of the signal's arguments.
    template <typename Handler>
    static auto reportingErrors(Handler handler)
    {
        return [handler = std::move(handler)] { reportErrors(handler); };
    }
    template <typename Receiver>
    static auto reportingErrors(Receiver *receiver, void (Receiver::*handler)())
    {
        return reportingErrors([receiver, handler] { (receiver->*handler)(); });
    }

    using Handler = std::function<void(Kind kind, const QString &text)>;
    // Replaces the real boxes; an empty handler restores them.
    static void setHandler(Handler handler);
};
