#include "commands/atomic_file.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "base/errors.h"
#include "platform/file_system.h"

namespace nx {

namespace {

using namespace fs;

[[noreturn]] void fail(const std::string& path, int error) {
  throw FileError("The file \"" + path +
                  "\" could not be saved: " + std::generic_category().message(error));
}

// The replacement is a new file beside the target: a folder that allows no new file refuses the
// save even where the file itself could be written. Said plainly, since "Permission denied"
// next to a writable file misleads.
[[noreturn]] void failCreate(const std::string& path, const std::string& folder, int error) {
  std::string shown = folder;
  if (shown.size() > 1 && isSeparator(shown.back())) shown.pop_back();
  if (error == EACCES || error == EPERM)
    throw FileError("The file \"" + path + "\" could not be saved: the folder \"" + shown +
                    "\" does not allow creating the new file; nothing was changed");
  fail(path, error);
}

[[noreturn]] void refuse(const std::string& path, const char* why) {
  throw FileError("The file \"" + path + "\" could not be saved: " + why + "; nothing was changed");
}

// Only a regular file the user may write, or a new name, is ever replaced: the rename would put a
// regular file in place of a device node, a FIFO or a socket (as root, of /dev/null itself), and
// would replace a file that the user cannot write.
void refuseUnless(const std::string& path, TargetKind kind) {
  switch (kind) {
    case TargetKind::Missing:
    case TargetKind::Regular:
      return;
    case TargetKind::ReadOnly:
      refuse(path, "the file is read-only");
    case TargetKind::Folder:
      refuse(path, "it is a folder");
    case TargetKind::Device:
      refuse(path, "it is a device, not a regular file");
    case TargetKind::Pipe:
      refuse(path, "it is a pipe (FIFO), not a regular file");
    case TargetKind::Socket:
      refuse(path, "it is a socket, not a regular file");
    case TargetKind::LinkLoop:
      refuse(path, "its symbolic links form a loop");
  }
}

// Removes the temporary file unless the rename took it over.
class TemporaryFile {
 public:
  explicit TemporaryFile(FileSystem& files) : files(files) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd >= 0) files.closeFile(fd);
    if (!path.empty()) files.removeFile(path);
  }
  FileSystem& files;
  std::string path;
  int fd = -1;
};

}  // namespace

void writeFileAtomically(const std::string& givenPath, std::string_view content,
                         FileSystem& files) {
  // Saving onto a link replaces the file it points to, as writing through it would; the link
  // stays. Messages still name the path the user gave.
  const SaveTarget target = files.saveTargetOf(givenPath);
  refuseUnless(givenPath, target.kind);
  const std::string& path = target.path;
  size_t cut = path.size();
  while (cut > 0 && !isSeparator(path[cut - 1])) --cut;
  std::string folder = cut == 0 ? std::string(".") : path.substr(0, cut);

  // A new file gets the permissions the user's umask gives; a replaced one keeps its own.
  int mode = 0666;
  PathStatus existing = files.statusOf(path);
  bool keepMode = existing.error == 0 && existing.regular;
  if (keepMode) mode = existing.mode;

  TemporaryFile temp(files);
  static unsigned counter = 0;
  // Short, and not built from the target's name: a target whose name is near the system's
  // limit must still get a temporary file beside it.
  auto tempName = [&] {
    return path.substr(0, cut) + ".nx" + std::to_string(currentProcess()) + "_" +
           std::to_string(++counter) + ".tmp";
  };

  // Preferably a file without a name until it is complete, so that a process killed while
  // saving leaves nothing behind; where the system has none, a named one that a failed save
  // removes.
  temp.fd = files.openUnnamed(folder, mode);
  const bool unnamed = temp.fd >= 0;
  if (!unnamed) {
    for (int attempt = 0; temp.fd < 0; ++attempt) {
      std::string candidate = tempName();
      temp.fd = files.openNew(candidate, mode);
      if (temp.fd >= 0)
        temp.path = candidate;
      else if (errno != EEXIST || attempt >= 100)
        failCreate(givenPath, folder, errno);
    }
  }
  // open() applied the umask; the replaced file's own bits must survive it. Its owner and group
  // too, where this process may set them (a file an administrator saves for a user stays the
  // user's); where it may not, the file becomes the saver's, as any new file would.
  if (keepMode) {
    files.setMode(temp.fd, mode);
    if (existing.owner >= 0) files.setOwner(temp.fd, existing.owner, existing.group);
  }

  const char* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    size_t chunk = left < kAtomicWriteChunk ? left : kAtomicWriteChunk;
    long written = files.writeSome(temp.fd, data, chunk);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) fail(givenPath, errno);
    // A write that makes no progress would loop for ever; the disk is full in all but name.
    if (written == 0) fail(givenPath, ENOSPC);
    data += written;
    left -= static_cast<size_t>(written);
  }
  if (files.syncFile(temp.fd) != 0) fail(givenPath, errno);

  // Committing: the complete file gets its name (unnamed case), is closed, and replaces the target.
  if (unnamed) {
    for (int attempt = 0; temp.path.empty(); ++attempt) {
      std::string candidate = tempName();
      if (files.linkUnnamed(temp.fd, candidate) == 0)
        temp.path = candidate;
      else if (errno != EEXIST || attempt >= 100)
        fail(givenPath, errno);
    }
  }
  // The descriptor is gone after close() whatever it reports; a failure may be the first report
  // of a failed write (NFS, quotas).
  int closed = files.closeFile(temp.fd);
  temp.fd = -1;
  if (closed != 0) fail(givenPath, errno);
  if (files.replaceFile(temp.path, path) != 0) fail(givenPath, errno);
  temp.path.clear();
  files.syncFolder(folder);
}

}  // namespace nx
