#include "Sound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

namespace {

// One effect for the whole program, owned by the application object so that
// it goes before the audio backend does. A new sound replaces the one that is
// playing, as a second alarm should: two alarms never talk over each other.
QSoundEffect *effect()
{
    static QPointer<QSoundEffect> theEffect;
    if (!theEffect) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        theEffect = new QSoundEffect(app);
    }
    return theEffect;
}

} // namespace

namespace Sound {

void playFile(const QString &path)
{
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    if (!file.isFile())
        return;
    QSoundEffect *sound = effect();
    if (!sound)
        return;

    // Loading and playing both happen in the background: setSource() starts
    // decoding, and play() before the decoding has finished queues the start.
    // Nothing here waits on the effect, because without a sound server it
    // reports that it is playing and never finishes. A file that cannot be
    // decoded only puts the effect into its error state, silently.
    const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    sound->stop();
    if (sound->source() != url)
        sound->setSource(url);
    sound->play();
}

} // namespace Sound
