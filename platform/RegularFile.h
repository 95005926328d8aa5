#pragma once

#include <QString>

#ifdef Q_OS_UNIX
#include <sys/stat.h>

// Opens a file the user named (the settings file, a picture, a sound) for
// reading, but only a regular file, and never in a way that waits: a FIFO
// with no writer, or a device such as /dev/zero, would hold the program up
// for good. The type is looked at before anything is opened, since opening
// some devices has effects of its own, and again through the open file, since
// the name may have been given to something else in between.
namespace RegularFile {

enum class Kind {
    Regular,     // opened: descriptor is valid and in blocking mode
    Missing,     // nothing at the path (or a folder on the way is missing)
    Folder,
    Special,     // a FIFO, a device or a socket
    Unopenable,  // there, but it could not be looked at or opened: see error
};

struct Opened
{
    Kind kind = Kind::Unopenable;
    int descriptor = -1;  // the caller's to close; -1 unless kind is Regular
    int error = 0;        // errno of the failed look or open
    struct stat status = {};  // of the opened file
};

Opened openForReading(const QString &path);

} // namespace RegularFile
#endif
