#pragma once

#include "VersionBlock.h"

#include <QString>

#include <optional>

// The version block of an executable file or shared library, read from the
// file by name. Only a regular file is opened (a FIFO, a device or a folder is
// never waited on), only its headers and the block's section are read, and a
// file without a block, not ELF, unreadable or damaged gives none.
namespace VersionFile {

// The section the build puts the block in.
inline constexpr char sectionName[] = ".restiq_version";

std::optional<VersionBlock::Parsed> read(const QString &path);

} // namespace VersionFile
