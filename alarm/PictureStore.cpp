/*
 * Turns picture names into decoded images and holds them by the file's identity on disk, so a
 * repeated request opens the file again but does not decode it. Requests go through openPicture,
 * which resolves the name, opens the file, stamps it and looks for a held entry with an equal
 * stamp. After that, find decodes what is not held, while look settles for the header. A failed
 * decode is held too, as a null image, until the file's stamp changes. The public methods differ
 * mainly in which failures they hand to report.
 */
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
        // With detection left on, this reader would itself go on to other formats when the named
        // one does not fit, and so load the plugins this first pass avoids.
        byName.setAutoDetectImageFormat(false);
        if (use(byName))
            return true;
        // The first reader may have consumed part of the file; recognition by contents needs it
        // from the first byte.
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
        // An invalid largest size means no limit, and a decoder that cannot tell the size
        // beforehand gets no scaling; both read the picture at full size.
        if (largest.isValid() && size.isValid()
            && (size.width() > largest.width() || size.height() > largest.height())) {
            // With 1920x1040 as the largest, 4000x3000 becomes 1386x1040. A strip of 100000x10
            // would come out as 1920x0, so each side is kept at one pixel or more.
            reader.setScaledSize(size.scaled(largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        }
        // A failed read returns false, which sends withReader on to the second reader; the size
        // limit is then worked out again for that one.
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
    // Screens can be asked for only in a program with a QGuiApplication; without one the size
    // stays invalid and the next call tries again. Width and height grow separately: screens with
    // 1920x1040 and 1080x1880 free give 1920x1880.
    if (!m_largestSize.isValid() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (const QScreen *screen : screens)
            m_largestSize = m_largestSize.expandedTo(screen->availableGeometry().size());
    }
    return m_largestSize;
}

void PictureStore::clear()
{
    // Images already handed out stay valid, since QImage shares its data by reference count. The
    // reporter and the largest size are kept.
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
    // The key that look fills in is the cleaned absolute path, so the caller's string serves for
    // both. It is set on failure as well, and emptied for an empty name.
    QString &key = path;
    const Status status = look(name, key);
    if (status != Status::Loaded)
        report(name, key);
    return status == Status::Loaded;
}

PictureStore::OpenedPicture PictureStore::openPicture(const QString &name, QString &key) const
{
    OpenedPicture opened;
    if (name.isEmpty()) {
        key.clear();
        return opened;
    }
    opened.path = DataFiles::resolve(name);
    // Cleaning makes "./a.bmp" and "a.bmp" one key, but links are not followed: two links to one
    // file share the decoded picture and are still reported separately.
    key = QDir::cleanPath(QFileInfo(opened.path).absoluteFilePath());
    opened.status = Status::Unreadable;
#ifdef Q_OS_UNIX
    const RegularFile::Opened regular = RegularFile::openForReading(opened.path);
    if (regular.kind != RegularFile::Kind::Regular) {
        if (regular.kind == RegularFile::Kind::Missing)
            opened.status = Status::Missing;
        return opened;
    }
    opened.file = std::make_unique<QFile>();
    // AutoCloseHandle passes the descriptor to the QFile, which closes it when destroyed. If the
    // open fails, the descriptor is still ours and is closed by hand.
    if (!opened.file->open(regular.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(regular.descriptor);
        opened.file.reset();
        return opened;
    }
    const struct stat &info = regular.status;
    // Seconds and nanoseconds are joined into one number: 5 s and 250 ns give 5000000250. An edit
    // in place keeps the identity but changes the stamp, so the old entry no longer matches.
    opened.stamp = FileStamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                             qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    opened.identity = QStringLiteral("%1:%2").arg(opened.stamp.device).arg(opened.stamp.inode);
#else
    const QFileInfo info(opened.path);
    if (!info.exists()) {
        opened.status = Status::Missing;
        return opened;
    }
    opened.file = std::make_unique<QFile>(opened.path);
    if (!info.isFile() || !opened.file->open(QIODevice::ReadOnly)) {
        opened.file.reset();
        return opened;
    }
    // Device and inode stay 0 here, so size and time alone tell versions apart; the milliseconds
    // are scaled to the field's nanoseconds.
    opened.stamp.size = info.size();
    opened.stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    opened.identity = key;
#endif
    opened.status = Status::Loaded;
    const auto cached = m_pictures.constFind(opened.identity);
    // The pointer leads into m_pictures and holds only until that hash is changed, so callers must
    // finish with it before they insert or erase.
    if (cached != m_pictures.cend() && cached->stamp == opened.stamp)
        opened.cached = &*cached;
    return opened;
}

PictureStore::Status PictureStore::look(const QString &name, QString &key)
{
    const OpenedPicture opened = openPicture(name, key);
    if (opened.status != Status::Loaded)
        return opened.status;
    if (opened.cached)
        return opened.cached->picture.isNull() ? Status::Unreadable : Status::Loaded;
    // Nothing is stored here: a file whose header passes may still turn out unreadable when find
    // decodes it.
    return looksLikePicture(*opened.file, key) ? Status::Loaded : Status::Unreadable;
}

void PictureStore::report(const QString &name, const QString &key)
{
    if (m_reported.contains(key))
        return;
    // Entered before the reporter runs, so a reporter that asks for the same picture again is not
    // called a second time.
    m_reported.insert(key);
    if (m_reporter)
        m_reporter->pictureNotLoaded(name);
    else
        qWarning("I had problems loading the picture %s", qPrintable(name));
}

PictureStore::Result PictureStore::find(const QString &name, QString &key)
{
    const OpenedPicture opened = openPicture(name, key);
    Result result;
    result.status = opened.status;
    if (opened.status != Status::Loaded)
        return result;
    if (opened.cached) {
        result.picture = opened.cached->picture;
        result.status = hasArea(result.picture) ? Status::Loaded : Status::Unreadable;
        return result;
    }

    QImage picture = readPicture(*opened.file, opened.path, largestSize());
    if (!hasArea(picture))
        picture = QImage();

    // Pictures no alarm holds any more are let go, so that trying one file
    // after another in the editor does not keep every one of them.
    for (auto it = m_pictures.begin(); it != m_pictures.end();) {
        // A detached image is one that only this hash still refers to. Null entries stay, as they
        // cost little and spare another decoding attempt. The sweep comes before the insert, so
        // the new picture is not part of it.
        if (!it->picture.isNull() && it->picture.isDetached())
            it = m_pictures.erase(it);
        else
            ++it;
    }
    // Replaces an entry of the same identity with an older stamp; alarms holding the old image
    // keep it.
    m_pictures.insert(opened.identity, Entry{opened.stamp, picture});

    result.picture = picture;
    result.status = picture.isNull() ? Status::Unreadable : Status::Loaded;
    return result;
}
