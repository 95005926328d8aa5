#include "PictureStore.h"

#include "platform/DataFiles.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

#ifdef Q_OS_UNIX
#include <unistd.h>
#else
#include <QDateTime>
#endif

namespace {

// A picture read first with the decoder its name's suffix names, and only
// then by its contents: a reader left to guess loads every image plugin there
// is to ask each, which the program would carry all day for the one picture
// most alarms show. A misnamed file is still recognised.
//
// `use` is called with each reader in turn until it returns true.
template <typename Use>
bool withReader(QFile &file, const QString &path, Use use)
{
    const QByteArray formatByName = QFileInfo(path).suffix().toLower().toLatin1();
    if (!formatByName.isEmpty()) {
        QImageReader byName(&file, formatByName);
        byName.setAutoDetectImageFormat(false);
        if (use(byName))
            return true;
        file.seek(0);
    }
    QImageReader byContents(&file);
    return use(byContents);
}

// A picture larger than `largest` is decoded at the size that fits it, where
// the decoder can do so, and scaled down right after otherwise.
QImage readPicture(QFile &file, const QString &path, const QSize &largest)
{
    QImage picture;
    withReader(file, path, [&](QImageReader &reader) {
        const QSize size = reader.size();
        if (largest.isValid() && size.isValid()
            && (size.width() > largest.width() || size.height() > largest.height())) {
            reader.setScaledSize(size.scaled(largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        }
        return reader.read(&picture);
    });
    return picture;
}

// Whether the file starts as a picture with an area: only its header is read.
bool looksLikePicture(QFile &file, const QString &path)
{
    return withReader(file, path, [](QImageReader &reader) {
        const QSize size = reader.canRead() ? reader.size() : QSize();
        return size.isValid() && !size.isEmpty();
    });
}

bool hasArea(const QImage &picture)
{
    return !picture.isNull() && picture.width() > 0 && picture.height() > 0;
}

} // namespace

PictureStore &PictureStore::instance()
{
    static PictureStore store;
    return store;
}

PictureReporter *PictureStore::setReporter(PictureReporter *reporter)
{
    PictureReporter *previous = m_reporter;
    m_reporter = reporter;
    return previous;
}

QSize PictureStore::largestSize()
{
    if (!m_largestSize.isValid() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (const QScreen *screen : screens)
            m_largestSize = m_largestSize.expandedTo(screen->availableGeometry().size());
    }
    return m_largestSize;
}

void PictureStore::clear()
{
    m_pictures.clear();
    m_reported.clear();
}

PictureStore::Result PictureStore::load(const QString &name)
{
    QString key;
    Result result = find(name, key);
    if (!result.loaded())
        report(name, key);
    return result;
}

PictureStore::Result PictureStore::loadExisting(const QString &name)
{
    QString key;
    Result result = find(name, key);
    if (result.status == Status::Unreadable)
        report(name, key);
    return result;
}

PictureStore::Result PictureStore::loadUnreported(const QString &name)
{
    QString key;
    return find(name, key);
}

bool PictureStore::canOpen(const QString &name, QString &path)
{
    QString &key = path;
    const Status status = look(name, key);
    if (status != Status::Loaded)
        report(name, key);
    return status == Status::Loaded;
}

PictureStore::Status PictureStore::look(const QString &name, QString &key)
{
    if (name.isEmpty()) {
        key.clear();
        return Status::Missing;
    }
    const QString path = DataFiles::resolve(name);
    key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#ifdef Q_OS_UNIX
    const RegularFile::Opened opened = RegularFile::openForReading(path);
    if (opened.kind != RegularFile::Kind::Regular)
        return opened.kind == RegularFile::Kind::Missing ? Status::Missing : Status::Unreadable;
    QFile file;
    if (!file.open(opened.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.descriptor);
        return Status::Unreadable;
    }
    const struct stat &info = opened.status;
    const FileStamp stamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                          qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    const auto cached = m_pictures.constFind(QStringLiteral("%1:%2").arg(stamp.device).arg(stamp.inode));
    if (cached != m_pictures.cend() && cached->stamp == stamp)
        return cached->picture.isNull() ? Status::Unreadable : Status::Loaded;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return Status::Missing;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return Status::Unreadable;
#endif
    return looksLikePicture(file, key) ? Status::Loaded : Status::Unreadable;
}

void PictureStore::report(const QString &name, const QString &key)
{
    if (m_reported.contains(key))
        return;
    m_reported.insert(key);
    if (m_reporter)
        m_reporter->pictureNotLoaded(name);
    else
        qWarning("I had problems loading the picture %s", qPrintable(name));
}

PictureStore::Result PictureStore::find(const QString &name, QString &key)
{
    if (name.isEmpty()) {
        key.clear();
        return {};
    }
    const QString path = DataFiles::resolve(name);
    key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());

    FileStamp stamp;
    Result result;
    result.status = Status::Unreadable;
    QImage picture;

#ifdef Q_OS_UNIX
    const RegularFile::Opened opened = RegularFile::openForReading(path);
    if (opened.kind != RegularFile::Kind::Regular) {
        if (opened.kind == RegularFile::Kind::Missing)
            result.status = Status::Missing;
        return result;
    }
    QFile file;
    if (!file.open(opened.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.descriptor);
        return result;
    }
    const struct stat &info = opened.status;
    stamp = FileStamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                      qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    const QString identity = QStringLiteral("%1:%2").arg(stamp.device).arg(stamp.inode);
    const auto cached = m_pictures.constFind(identity);
    if (cached != m_pictures.cend() && cached->stamp == stamp) {
        result.picture = cached->picture;
        result.status = hasArea(result.picture) ? Status::Loaded : Status::Unreadable;
        return result;
    }
    picture = readPicture(file, path, largestSize());
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        result.status = Status::Missing;
        return result;
    }
    if (!info.isFile())
        return result;
    stamp.size = info.size();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    const QString identity = key;
    const auto cached = m_pictures.constFind(identity);
    if (cached != m_pictures.cend() && cached->stamp == stamp) {
        result.picture = cached->picture;
        result.status = hasArea(result.picture) ? Status::Loaded : Status::Unreadable;
        return result;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        picture = readPicture(file, path, largestSize());
#endif

    if (!hasArea(picture))
        picture = QImage();

    // Pictures no alarm holds any more are let go, so that trying one file
    // after another in the editor does not keep every one of them.
    for (auto it = m_pictures.begin(); it != m_pictures.end();) {
        if (!it->picture.isNull() && it->picture.isDetached())
            it = m_pictures.erase(it);
        else
            ++it;
    }
    m_pictures.insert(identity, Entry{stamp, picture});

    result.picture = picture;
    result.status = picture.isNull() ? Status::Unreadable : Status::Loaded;
    return result;
}
