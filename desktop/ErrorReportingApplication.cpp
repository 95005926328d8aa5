#include "ErrorReportingApplication.h"

#include "MessageBox.h"

#include "platform/Exception.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void abortOnForeignError(const QString &what)
{
    const QString text = QCoreApplication::translate("ErrorReportingApplication",
                                                     "Unexpected error, the program ends: %1")
                             .arg(what);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    std::abort();
}

} // namespace

ErrorReportingApplication::ErrorReportingApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool ErrorReportingApplication::notify(QObject *receiver, QEvent *event)
{
    // Events sent from inside a handler come through here again, so an error
    // is caught at the innermost delivery: the Qt code around the handler
    // that raised it (a mouse press being dispatched, say) still completes.
    try {
        return QApplication::notify(receiver, event);
    } catch (const Exception &error) {
        MessageBox::showError(error.Message(), QApplication::activeWindow());
    } catch (const std::exception &error) {
        abortOnForeignError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        abortOnForeignError(tr("an exception of an unknown type"));
    }
    // The event counts as handled: it reached its handler, which failed.
    return true;
}
