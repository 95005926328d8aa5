#include "FileChangeWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

FileChangeWatch::FileChangeWatch(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMSecs);
    connect(&m_settle, &QTimer::timeout, this, &FileChangeWatch::settled);
    m_steadyTimer.setSingleShot(true);
    m_steadyTimer.setInterval(SteadyMSecs);
    connect(&m_steadyTimer, &QTimer::timeout, this, &FileChangeWatch::becameSteady);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileChangeWatch::somethingChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileChangeWatch::somethingChanged);
    m_known = stampNow();
    m_lastSeen = m_known;
    watch();
}

bool FileChangeWatch::Stamp::operator==(const Stamp &other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
        && modifiedNSecs == other.modifiedNSecs && changedNSecs == other.changedNSecs;
}

FileChangeWatch::Stamp FileChangeWatch::stampNow() const
{
    Stamp stamp;
    struct stat status {};
    // lstat: a link put in the file's place is a change of its own.
    if (::lstat(QFile::encodeName(m_path).constData(), &status) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = qint64(status.st_dev);
    stamp.inode = qint64(status.st_ino);
    stamp.size = qint64(status.st_size);
    stamp.modifiedNSecs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changedNSecs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return stamp;
}

void FileChangeWatch::watch()
{
    // The folder's watch sees the file replaced, made or removed; the file's
    // own sees it written in place. A watch on a file follows the file it was
    // put on, which a save may have replaced since: it is put on afresh.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    if (m_watcher.files().contains(m_path))
        m_watcher.removePath(m_path);
    if (QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

void FileChangeWatch::acknowledge()
{
    m_known = stampNow();
    // The program's own state of the file is meant as it is.
    m_lastSeen = m_known;
    m_steady = true;
    m_steadyTimer.stop();
    watch();
}

bool FileChangeWatch::isChangedElsewhere() const
{
    return !(stampNow() == m_known);
}

void FileChangeWatch::somethingChanged()
{
    watch();
    if (const Stamp now = stampNow(); !(now == m_lastSeen)) {
        m_lastSeen = now;
        m_steady = false;
        m_steadyTimer.start();
    }
    // Other files of the folder change too; only a change of this one counts,
    // and only once the writing has stopped.
    m_settle.start();
}

void FileChangeWatch::settled()
{
    if (isChangedElsewhere())
        Q_EMIT changedElsewhere();
}

void FileChangeWatch::becameSteady()
{
    if (const Stamp now = stampNow(); !(now == m_lastSeen)) {
        // A change whose event has not come yet: it starts the wait anew.
        somethingChanged();
        return;
    }
    m_steady = true;
    if (isChangedElsewhere())
        Q_EMIT changedElsewhere();
}

FileChangeWatch::Stillness FileChangeWatch::stillness() const
{
    if (m_settle.isActive() || !(stampNow() == m_lastSeen))
        return Stillness::Changing;
    return m_steady ? Stillness::Steady : Stillness::Settled;
}

bool FileChangeWatch::waitUntilSettled(int mostMSecs)
{
    if (stillness() != Stillness::Changing)
        return true;
    // No clock is read: the file is looked at in steps, and stillness is
    // counted in steps.
    constexpr int StepMSecs = 25;
    Stamp last = stampNow();
    if (!(last == m_lastSeen)) {
        m_lastSeen = last;
        m_steady = false;
    }
    int stillMSecs = 0;
    for (int waited = 0; waited < mostMSecs; waited += StepMSecs) {
        QThread::msleep(StepMSecs);
        const Stamp now = stampNow();
        if (!(now == last)) {
            last = now;
            m_lastSeen = now;
            m_steady = false;
            stillMSecs = 0;
            continue;
        }
        stillMSecs += StepMSecs;
        if (stillMSecs >= SettleMSecs) {
            m_settle.stop();
            return true;
        }
    }
    return false;
}

bool FileChangeWatch::endsMidLine() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || !file.seek(file.size() - 1))
        return false;
    char last = 0;
    return file.getChar(&last) && last != '\n' && last != '\r';
}
