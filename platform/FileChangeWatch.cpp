#include "FileChangeWatch.h"

#include <QFileInfo>

#include <sys/stat.h>

FileChangeWatch::FileChangeWatch(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMSecs);
    connect(&m_settle, &QTimer::timeout, this, &FileChangeWatch::settled);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileChangeWatch::somethingChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileChangeWatch::somethingChanged);
    m_known = stampNow();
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
    watch();
}

bool FileChangeWatch::isChangedElsewhere() const
{
    return !(stampNow() == m_known);
}

void FileChangeWatch::somethingChanged()
{
    watch();
    // Other files of the folder change too; only a change of this one counts,
    // and only once the writing has stopped.
    m_settle.start();
}

void FileChangeWatch::settled()
{
    if (isChangedElsewhere())
        Q_EMIT changedElsewhere();
}
