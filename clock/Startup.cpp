#include "Startup.h"

#include <QApplication>
#include <QWidget>

int runRestiqAlarm(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Restiq Alarm"));
    window.show();
    return app.exec();
}
