/*
 * Classifies the path with stat, opens it, then checks the descriptor with fstat, so the final
 * answer describes the file actually held open. Only the last return hands a descriptor to the
 * caller.
 */
#include "RegularFile.h"

#ifdef Q_OS_UNIX
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace RegularFile {

Opened openForReading(const QString &path)
{
    Opened result;
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat named;
    if (nativePath.isEmpty() || ::stat(nativePath.constData(), &named) != 0) {
        // An empty name never reaches stat, so errno would be stale; ENOENT takes its place and
        // leads to Kind::Missing.
        result.error = nativePath.isEmpty() ? ENOENT : errno;
        result.kind = result.error == ENOENT || result.error == ENOTDIR ? Kind::Missing : Kind::Unopenable;
        return result;
    }
    if (S_ISDIR(named.st_mode)) {
        result.kind = Kind::Folder;
        return result;
    }
    if (!S_ISREG(named.st_mode)) {
        result.kind = Kind::Special;
        return result;
    }

    // Should a FIFO take over the name after the stat, O_NONBLOCK keeps this open from waiting for
    // a writer. O_NOCTTY stops a terminal from becoming the controlling one.
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        result.error = errno;
        result.kind = result.error == ENOENT || result.error == ENOTDIR ? Kind::Missing : Kind::Unopenable;
        return result;
    }
    if (::fstat(descriptor, &result.status) != 0 || !S_ISREG(result.status.st_mode)) {
        const bool folder = S_ISDIR(result.status.st_mode);
        ::close(descriptor);
        // Keeps status zero for every kind but Regular.
        result.status = {};
        result.kind = folder ? Kind::Folder : Kind::Special;
        return result;
    }
    // Reading a regular file never waits anyway; readers that stream the file
    // expect an ordinary descriptor.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    result.kind = Kind::Regular;
    result.descriptor = descriptor;
    return result;
}

} // namespace RegularFile
#endif
