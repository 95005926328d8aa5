// The reference the program's figures are measured against: the barest Qt 6
// Widgets clock, a window with one label whose text and title it sets to the
// time once a second. What the program costs beyond this is its own.

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *label = new QLabel(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(label);

    const auto tick = [&] {
        const QString now = QTime::currentTime().toString(QStringLiteral("h:mm:ss ap"));
        label->setText(now);
        window.setWindowTitle(now);
    };
    tick();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &window, tick);
    timer.start(1000);

    window.show();
    return app.exec();
}
