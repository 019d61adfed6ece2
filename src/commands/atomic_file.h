#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace nx {

// The most one writeSome call of the atomic writer is given.
inline constexpr size_t kAtomicWriteChunk = size_t{1} << 20;

// Writes `content` to `path` so that the file is either the complete new content or, after any
// failure, exactly what it was before: the bytes go to a temporary file in the target's folder,
// are flushed to the disk, and that file then replaces the target in one rename. An existing
// target keeps its permission bits. Only a new name or a regular file the user may write is
// replaced: a folder, device, pipe, socket, read-only file or a loop of links is refused with
// FileError before anything is written. On failure no temporary file is left behind and FileError
// names the path and the system's reason. Every call that touches a file goes to `files`.
void writeFileAtomically(const std::string& path, std::string_view content,
                         fs::FileSystem& files = fs::systemFiles());

}  // namespace nx
