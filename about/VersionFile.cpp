/*
 * Finds the version section of the named file through positioned reads and hands its bytes to the
 * block parser, which has the last word on whether they are a block.
 */
#include "VersionFile.h"

#include "ElfSection.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <unistd.h>

namespace VersionFile {

std::optional<VersionBlock::Parsed> read(const QString &path)
{
    const RegularFile::Opened opened = RegularFile::openForReading(path);
    if (opened.kind != RegularFile::Kind::Regular)
        return std::nullopt;
    const int descriptor = opened.descriptor;
    const auto readAt = [descriptor](quint64 offset, quint64 length) {
        QByteArray bytes(qsizetype(length), Qt::Uninitialized);
        qsizetype done = 0;
        // One pread may deliver less than asked, so the loop goes on from where it stopped. At the
        // end of the file or on an error the result is cut to what arrived, so it can be shorter
        // than the length asked for.
        while (done < bytes.size()) {
            const ssize_t count = ::pread(descriptor, bytes.data() + done, size_t(bytes.size() - done),
                                          off_t(offset + quint64(done)));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            done += count;
        }
        bytes.truncate(done);
        return bytes;
    };
    const std::optional<QByteArray> section = ElfSection::find(readAt, quint64(opened.status.st_size),
                                                               QByteArray(sectionName), VersionBlock::maximumSize);
    ::close(descriptor);
    if (!section)
        return std::nullopt;
    return VersionBlock::Parsed::parse(*section);
}

} // namespace VersionFile
