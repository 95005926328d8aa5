#include "Sound.h"

#include "SoundModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <utility>

// The player lives in a module of its own, loaded at the first sound: Qt
// Multimedia, the sound server's client and the decoders would otherwise be
// mapped, relocated and set up at every start, making the program slower to
// show its window and larger all day, for a sound that may never play.

namespace {

QString moduleFileOverride;

QStringList moduleCandidates()
{
    if (!moduleFileOverride.isEmpty())
        return {moduleFileOverride};
    const QString fileName = QStringLiteral("restiq-alarm-sound.so");
    const QString binary = QCoreApplication::applicationDirPath();
    return {
        // Beside the binary: the build tree, and a program unpacked anywhere.
        binary + QLatin1Char('/') + fileName,
        // An installed tree moved as a whole keeps its folders side by side.
        QDir::cleanPath(binary + QStringLiteral("/" RESTIQ_SOUND_MODULE_FROM_BINARY "/") + fileName),
        QStringLiteral(RESTIQ_INSTALL_SOUND_MODULE_DIR "/") + fileName,
    };
}

// The module's entries. Both are resolved when the module is loaded, by the
// first sound that finds it, so that stopping never has to load it; a module
// that could not be loaded is tried again at the next sound.
struct ModuleEntries
{
    SoundEntry play = nullptr;
    SoundStopEntry stop = nullptr;
    SoundCheckEntry check = nullptr;
};
ModuleEntries loadedModule;

Sound::StopFunction stopOverride;

bool loadModule(QString *reason)
{
    if (loadedModule.play)
        return true;
    QStringList failures;
    for (const QString &candidate : moduleCandidates()) {
        if (!QFile::exists(candidate))
            continue;
        // Never unloaded: the player it makes lives until the program ends.
        QLibrary module(candidate);
        const auto play = reinterpret_cast<SoundEntry>(module.resolve(RESTIQ_SOUND_ENTRY));
        if (play) {
            loadedModule.play = play;
            loadedModule.stop = reinterpret_cast<SoundStopEntry>(module.resolve(RESTIQ_SOUND_STOP_ENTRY));
            loadedModule.check = reinterpret_cast<SoundCheckEntry>(module.resolve(RESTIQ_SOUND_CHECK_ENTRY));
            return true;
        }
        failures << module.errorString();
    }
    *reason = failures.isEmpty()
                  ? QCoreApplication::translate("Sound", "the program's sound module is missing")
                  : QCoreApplication::translate("Sound", "the program's sound module cannot be loaded (%1)")
                        .arg(failures.join(QStringLiteral("; ")));
    return false;
}

bool onMainThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

namespace Sound {

QString playFile(const QString &path)
{
    QString reason;
    if (!onMainThread())
        reason = QCoreApplication::translate("Sound", "sounds play only on the program's main thread");
    else if (loadModule(&reason))
        loadedModule.play(path, &reason);
    if (!reason.isEmpty())
        std::fprintf(stderr, "%s\n",
                     qPrintable(QCoreApplication::translate("Sound", "Cannot play the sound %1: %2").arg(path, reason)));
    return reason;
}

QString checkFile(const QString &path)
{
    QString reason;
    if (loadModule(&reason) && loadedModule.check)
        loadedModule.check(path, &reason);
    return reason;
}

void stop()
{
    if (stopOverride) {
        stopOverride();
        return;
    }
    // The player lives on the main thread; nothing else can have started it.
    if (loadedModule.stop && onMainThread())
        loadedModule.stop();
}

void setStopFunction(StopFunction function)
{
    stopOverride = std::move(function);
}

void setModuleFile(const QString &path)
{
    moduleFileOverride = path;
}

} // namespace Sound
