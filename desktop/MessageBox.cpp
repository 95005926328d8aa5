#include "MessageBox.h"

#include "Application.h"

#include "platform/Exception.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

MessageBox::Handler &handler()
{
    static MessageBox::Handler current;
    return current;
}

bool interactive = true;

} // namespace

void MessageBox::showError(const QString &text, QWidget *parent)
{
    if (handler()) {
        handler()(Kind::Error, text);
        return;
    }
    if (!interactive) {
        fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    // Without a widget application (a tool or a test with no display) there is
    // nothing to show a box on; the text still reaches the user's terminal.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("%s", qPrintable(text));
        return;
    }
    // A box over a window that is not shown yet (at start-up) would sit at
    // that window's unplaced corner; without a parent it is centred.
    if (parent && !parent->isVisible())
        parent = nullptr;
    // At start-up the box may come before the program's icon.
    Application::instance().ensureWindowIcon();
    QMessageBox::critical(parent, QCoreApplication::translate("MessageBox", "Error"), text);
}

void MessageBox::setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

void MessageBox::setInteractive(bool on)
{
    interactive = on;
}

bool MessageBox::isInteractive()
{
    return interactive;
}

bool MessageBox::reportErrors(const std::function<void()> &work, QWidget *parent)
{
    try {
        work();
        return true;
    } catch (const Exception &error) {
        showError(error.Message(), parent);
    }
    return false;
}
