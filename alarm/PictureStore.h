#pragma once

#include <QFile>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QSet>
#include <QString>

#include <memory>

// Told about every picture that could not be loaded. The alarm records show
// nothing themselves: the program's windows install a reporter that shows the
// user what went wrong, in a box or a list, as suits the moment.
class PictureReporter
{
public:
    virtual ~PictureReporter() = default;

    // `name` is the picture's name as the alarm holds it (possibly empty).
    virtual void pictureNotLoaded(const QString &name) = 0;
};

// The pictures the alarms show, each file decoded once and shared by every
// alarm that names it, by whatever path: ten thousand alarms with the default
// picture hold one copy of it, not ten thousand. A file that changes on disk
// is decoded again the next time it is asked for.
//
// A picture larger than the largest area it can be shown in (the pop-up is
// never larger than the screen) is decoded scaled down to fit it: a small
// file can hold a picture of a gigabyte.
//
// Only regular files are opened, and never in a way that could block: a name
// that points at a pipe or a device counts as a picture that cannot be loaded.
//
// Each picture file that cannot be loaded is reported once per run, however
// many alarms name it and however often it is asked for.
class PictureStore
{
public:
    enum class Status {
        Loaded,
        Missing,     // no file of that name
        Unreadable,  // a file, but not one that gives a picture with an area
    };

    struct Result
    {
        QImage picture;  // null unless Loaded
        Status status = Status::Missing;
        bool loaded() const { return status == Status::Loaded; }
    };

    static PictureStore &instance();

    // The picture a name stands for; a bare name not found in the current
    // folder is looked for among the program's data files. A name that gives
    // no picture, for whatever reason, is reported.
    Result load(const QString &name);
    // As load, but a name with no file behind it is no failure worth telling:
    // only a file that exists and gives no picture is reported.
    Result loadExisting(const QString &name);
    // As load, but reports nothing: for a window that tells the user itself,
    // in its own words.
    Result loadUnreported(const QString &name);
    // Whether the name leads to a regular file that opens and starts as a
    // picture, reading only its header (a file already found to give no
    // picture counts as one that does not); one that does not is reported as
    // load reports it. `path` becomes the file's absolute path, by which the
    // picture can be loaded later whatever the current folder is then.
    bool canOpen(const QString &name, QString &path);

    // The largest size a picture is decoded at, keeping its shape. Unless
    // set, the largest free area of the screens there are when the first
    // picture is read; none when there is no screen.
    void setLargestSize(const QSize &size) { m_largestSize = size; }
    QSize largestSize();

    // Not owned; null sends the reports to standard error. Returns the one it
    // replaces.
    PictureReporter *setReporter(PictureReporter *reporter);
    PictureReporter *reporter() const { return m_reporter; }

    // Forgets every picture held and every report made, as at a new start.
    void clear();

private:
    PictureStore() = default;
    Q_DISABLE_COPY_MOVE(PictureStore)

    // What identifies one version of a file on disk.
    struct FileStamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(const FileStamp &other) const
        {
            return device == other.device && inode == other.inode && size == other.size
                && modifiedNs == other.modifiedNs;
        }
    };

    struct Entry
    {
        FileStamp stamp;
        QImage picture;  // null: the file gives no picture
    };

    // A picture's file, opened for reading (or why not) and looked up among
    // the pictures held.
    struct OpenedPicture
    {
        Status status = Status::Missing;  // Loaded: the file is open
        QString path;                     // as resolved, for the decoder's choice by suffix
        std::unique_ptr<QFile> file;
        FileStamp stamp;
        QString identity;                 // the key of m_pictures
        const Entry *cached = nullptr;    // held, and of the same version on disk
    };
    // Resolves the name and opens its file; `key` becomes the key the file is
    // reported under.
    OpenedPicture openPicture(const QString &name, QString &key) const;
    // Also gives the key the file is held and reported under.
    Result find(const QString &name, QString &key);
    // As find, without decoding: Loaded for a file that opens and whose
    // header is a picture's.
    Status look(const QString &name, QString &key);
    void report(const QString &name, const QString &key);

    // By the file's identity on disk (device and inode; the absolute path
    // where the system has none), so two paths to one file share it.
    QHash<QString, Entry> m_pictures;
    QSet<QString> m_reported;          // absolute paths (or the empty name) already reported
    PictureReporter *m_reporter = nullptr;
    QSize m_largestSize;
};
