/*
 * Hashes a file's bytes with SHA-256 by opening it through the file-system seam and feeding it in
 * 64 KiB chunks. Open and read failures become a FileError carrying the errno reason, or EIO's
 * text when errno stays zero.
 */
#include "commands/file_digest.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "base/errors.h"
#include "base/sha256.h"
#include "platform/file_system.h"

namespace nx {

std::string sha256HexOfFile(const std::string& path) {
  // The lambda is typed to return std::string only so that `return fail(...)` compiles in this
  // function; it always throws.
  auto fail = [&path](int error) -> std::string {
    throw FileError("The file \"" + path +
                    "\" could not be read: " + std::generic_category().message(error));
  };
  errno = 0;
  std::FILE* f = fs::systemFiles().openForReading(path);
  if (f == nullptr) return fail(errno != 0 ? errno : EIO);
  Sha256 sha;
  char chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    sha.update(std::string_view(chunk, got));
  bool failed = std::ferror(f) != 0;
  // errno is captured before fclose, which may set it again.
  int error = errno != 0 ? errno : EIO;
  std::fclose(f);
  if (failed) return fail(error);
  return hexDigest(sha.finish());
}

}  // namespace nx
