#pragma once

#include "Exception.h"

#include <QString>

#include <functional>
#include <memory>

class IniDocument;

// A settings file could not be written, or was found unfit to be read. The
// message names the file's path; the file on disk is left as it was.
class EIniFileException : public Exception
{
public:
    using Exception::Exception;
};

// Reads and writes one INI file by section and key, with the reading and
// writing rules of the classic profile functions:
//  - section and key names are matched without regard to case, with blanks
//    around names and values trimmed;
//  - one pair of matching outer quotes (double or single) is removed from a
//    value; lines starting with ';' are comments;
//  - of duplicate sections or keys the first wins; keys before the first
//    section belong to none;
//  - a missing key gives the default, a key with an empty value the empty
//    text; a read returns at most 1023 characters;
//  - a section name runs from '[' to the first ']' (the rest of the header
//    line is ignored);
//  - CR LF, LF and CR line ends all read;
//  - writing replaces a key in place (keeping the spelling of its name),
//    appends a new key after the last key of its section and a new section at
//    the end of the file, and keeps comments and every line it does not touch;
//  - a value that the reading rules would change (blanks at its start or end,
//    or a pair of matching quotes around it) is written between double
//    quotes, so that it reads back as it was; any other value is written bare.
// Files carried over from 8-bit systems are read as Windows-1252 wherever
// their bytes are not valid UTF-8; a file that starts with a UTF-16
// byte-order mark is read as UTF-16. The file is always written as UTF-8 (with
// the UTF-8 byte-order mark only if it had one).
//
// Only a regular file of at most MaxFileSize bytes is read. Anything else in
// the file's place (a FIFO, a device, a larger file) is left alone, neither
// read nor ever written over: the first read or write raises EIniFileException
// with a message that names the path and says why; after that, reads give the
// defaults and writes are kept in memory only, for the rest of the run. A
// folder in the file's place reads as an empty file, and every write to it
// fails as to any place that cannot be written.
//
// The parsed file is kept in memory and shared by every accessor of the same
// path. A write outside a batch (TIniFileBatch) is on disk when it returns;
// inside a batch the writes reach the disk together, in one rewrite, when the
// outermost batch finishes. The disk is written by replacing the whole file
// with a complete new one, so a failure or a crash never leaves half a file.
//
// Creating an accessor touches no file.
class TIniFile
{
public:
    // A bare file name lies in the user's configuration folder
    // ($XDG_CONFIG_HOME, by default ~/.config); a name with a folder is used
    // as given.
    explicit TIniFile(const QString &fileName);
    ~TIniFile();
    Q_DISABLE_COPY_MOVE(TIniFile)

    // The largest file read: far more than ten thousand alarms take.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    const QString &FileName() const { return m_fileName; }
    // The path the file name resolves to.
    QString path() const;

    QString ReadString(const QString &Section, const QString &Ident, const QString &Default);
    // Whether the file has a section of that name, even one with no keys.
    bool SectionExists(const QString &Section);
    // The names of the file's sections as they are written, in file order;
    // of sections that share a name (without regard to case) the first.
    QStringList ReadSections();
    void WriteString(const QString &Section, const QString &Ident, const QString &Value);
    // Text longer than two characters that starts with "0x" or "0X", and text
    // that starts with "$" (after an optional sign), is hexadecimal; anything
    // that is not a 32-bit integer gives the default.
    qint32 ReadInteger(const QString &Section, const QString &Ident, qint32 Default);
    void WriteInteger(const QString &Section, const QString &Ident, qint32 Value);
    // Read as an integer (default 1 or 0); any value but 0 is true.
    bool ReadBool(const QString &Section, const QString &Ident, bool Default);
    // Writes "1" or "0".
    void WriteBool(const QString &Section, const QString &Ident, bool Value);

    // Where a file name points: see the constructor.
    static QString ResolvePath(const QString &fileName);

    // The file a save of the file at path replaces: the path with its
    // symbolic links followed, as the save follows them (also to a file that
    // is not there yet). A path that leads to something other than a regular
    // file (a device, a FIFO, a folder) is never written over, and comes back
    // as it is. The save makes its new file beside this one.
    static QString savedPath(const QString &path);

    // Removes the new files that saves of the file at path made and never put
    // in place: a save killed between writing its new file and renaming it
    // over the old one leaves it there for good, as large as the settings.
    // Those are the regular files of this user beside savedPath(path) named
    // as the save names them: ".", the file's name, ".", six random letters
    // or digits and ".restiq-save", a name nobody else gives a file (the
    // user's "RestiqAlarm.INI.Backup" stays). Links are never followed. Only the program that holds the settings
    // file's lock may call this: another program's save may be under way.
    // Returns the paths removed.
    static QStringList removeLeftoverSaves(const QString &path);

    // Copies the file at path beside it, as "<name>.kept-<date and time>",
    // before the program writes over a file it could make nothing of: what
    // was there is evidence of what went wrong. Returns the copy's path, or
    // nothing when no copy could be made.
    static QString keepAside(const QString &path);

    // From now on, for the rest of the run, writes to the file at path (as
    // ResolvePath gives it) stay in memory and never reach the disk, without
    // an error: a program that does not own the settings file runs on with
    // what it read and must not undo another program's saves.
    static void holdBackWrites(const QString &path);

private:
    QString m_fileName;
    std::shared_ptr<IniDocument> m_document;
};

// Holds the writes made to one file, through any accessor, in memory until the
// batch finishes, and then writes the file once. Batches nest: only the end of
// the outermost one writes. A batch also fixes the file's contents for its
// duration: the file on disk is looked at when the outermost batch starts and
// not again until it ends.
class TIniFileBatch
{
public:
    explicit TIniFileBatch(const QString &fileName);
    // A batch that was not finished (an error is on its way up) still writes
    // what was changed, so that the writes made before the error are kept as
    // they would be without a batch; a failure to write is not reported then.
    ~TIniFileBatch();
    Q_DISABLE_COPY_MOVE(TIniFileBatch)

    // Ends the batch; raises EIniFileException when the outermost batch cannot
    // write the file (which is then left as it was).
    void Finish();

private:
    std::shared_ptr<IniDocument> m_document;
};

namespace IniFileTesting {

// Called by every write of a file after the complete new file has been written
// (and is known to be on the disk whole) and before it replaces the old one. Returning false makes the write fail
// there, as a failed rename would; a test may also end the process in it to
// stand for a crash. An empty function removes the hook.
using BeforeReplaceHook = std::function<bool(const QString &path)>;
void setBeforeReplaceHook(BeforeReplaceHook hook);

} // namespace IniFileTesting
