#pragma once

#include <string>

namespace nx {

// The SHA-256 of a file's contents as 64 lower-case hex digits, read through the file seam (only a
// regular file is read). Throws FileError naming the path and the system's reason.
std::string sha256HexOfFile(const std::string& path);

}  // namespace nx
