#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

// Finds a named section in an ELF file (32- or 64-bit, either byte order) and
// gives its bytes. Every offset, size and count in the file is checked against
// the file's size and against limits of its own before anything is read, so a
// truncated or damaged file, or one that is not ELF, gives no section and
// never reads out of bounds or allocates without bound.
namespace ElfSection {

// Reads length bytes at offset; fewer bytes (or none) when it cannot.
using ReadAt = std::function<QByteArray(quint64 offset, quint64 length)>;

std::optional<QByteArray> find(const ReadAt &readAt, quint64 fileSize, const QByteArray &sectionName,
                               quint64 maximumSectionSize);

// The same over bytes in memory.
std::optional<QByteArray> findInImage(const QByteArray &image, const QByteArray &sectionName,
                                      quint64 maximumSectionSize);

} // namespace ElfSection
