#include "Sound.h"

#include "SoundModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStringList>
#include <QThread>

#include <cstdio>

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

// The module's entry; loaded once, and tried again at the next sound when
// it could not be loaded.
SoundEntry soundEntry(QString *reason)
{
    static SoundEntry entry = nullptr;
    if (entry)
        return entry;
    QStringList failures;
    for (const QString &candidate : moduleCandidates()) {
        if (!QFile::exists(candidate))
            continue;
        // Never unloaded: the player it makes lives until the program ends.
        QLibrary module(candidate);
        entry = reinterpret_cast<SoundEntry>(module.resolve(RESTIQ_SOUND_ENTRY));
        if (entry)
            return entry;
        failures << module.errorString();
    }
    *reason = failures.isEmpty()
                  ? QCoreApplication::translate("Sound", "the program's sound module is missing")
                  : QCoreApplication::translate("Sound", "the program's sound module cannot be loaded (%1)")
                        .arg(failures.join(QStringLiteral("; ")));
    return nullptr;
}

} // namespace

namespace Sound {

QString playFile(const QString &path)
{
    QString reason;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        reason = QCoreApplication::translate("Sound", "sounds play only on the program's main thread");
    } else if (const SoundEntry entry = soundEntry(&reason)) {
        entry(path, &reason);
    }
    if (!reason.isEmpty())
        std::fprintf(stderr, "%s\n",
                     qPrintable(QCoreApplication::translate("Sound", "Cannot play the sound %1: %2").arg(path, reason)));
    return reason;
}

void setModuleFile(const QString &path)
{
    moduleFileOverride = path;
}

} // namespace Sound
