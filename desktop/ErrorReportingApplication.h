#pragma once

#include <QApplication>

// The program's QApplication. Every event and every queued slot call passes
// through notify(), so this is the edge between the program's handlers and
// Qt's event loop, which must never see an exception.
//
// A program error (Exception, platform/Exception.h: a settings file that
// cannot be written, a preference the framework refuses) raised by a handler
// is shown in the standard error box, and the program goes on with the next
// event. Any other exception (memory exhausted, a broken invariant) leaves the
// program in a state nobody planned for: it is written to standard error and
// the program is aborted, so that it cannot write a damaged settings file on
// its way out.
class ErrorReportingApplication : public QApplication
{
    Q_OBJECT

public:
    ErrorReportingApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
