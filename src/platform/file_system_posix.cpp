#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"
#include "platform/file_system_calls.h"

namespace nx::fs {

namespace calls {

PathStatus statusOf(const std::string& path) {
  PathStatus status;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    status.error = errno;
    return status;
  }
  status.regular = S_ISREG(st.st_mode);
  status.folder = S_ISDIR(st.st_mode);
  status.mode = static_cast<int>(st.st_mode & 0777);
  status.size = static_cast<unsigned long long>(st.st_size);
  status.owner = st.st_uid;
  status.group = st.st_gid;
  return status;
}

SaveTarget saveTargetOf(const std::string& path) {
  SaveTarget target;
  target.path = path;
  // The system's own limit on a chain; a chain still going after it never ends in a file.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(target.path.c_str(), &st) != 0) {
      // Nothing there (or a folder on the way that the create then reports).
      target.kind = TargetKind::Missing;
      return target;
    }
    if (!S_ISLNK(st.st_mode)) {
      if (S_ISDIR(st.st_mode))
        target.kind = TargetKind::Folder;
      else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        target.kind = TargetKind::Device;
      else if (S_ISFIFO(st.st_mode))
        target.kind = TargetKind::Pipe;
      else if (S_ISSOCK(st.st_mode))
        target.kind = TargetKind::Socket;
      // No write bit at all is a read-only file even for root, as the attribute is on Windows.
      else if ((st.st_mode & 0222) == 0 || ::access(target.path.c_str(), W_OK) != 0)
        target.kind = TargetKind::ReadOnly;
      else
        target.kind = TargetKind::Regular;
      return target;
    }
    std::string next(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = ::readlink(target.path.c_str(), next.data(), next.size());
    if (n <= 0 || static_cast<size_t>(n) >= next.size()) break;
    next.resize(static_cast<size_t>(n));
    if (next.front() != '/') {
      // A relative target counts from the link's own folder.
      size_t cut = target.path.rfind('/');
      if (cut != std::string::npos) next = target.path.substr(0, cut + 1) + next;
    }
    target.path = next;
  }
  target.kind = TargetKind::LinkLoop;
  return target;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::FILE* openForReading(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) ::close(fd);
  return file;
}

int openNew(const std::string& path, int mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}
long writeSome(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int syncFile(int fd) { return ::fsync(fd); }
int closeFile(int fd) { return ::close(fd); }
int setMode(int fd, int mode) { return ::fchmod(fd, static_cast<mode_t>(mode)); }
int setOwner(int fd, long long owner, long long group) {
  return ::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group));
}
int removeFile(const std::string& path) { return ::unlink(path.c_str()); }
int replaceFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str());
}

// The rename itself lives in the folder; without this a power cut may still lose it.
void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

int openUnnamed(const std::string& folder, int mode) {
#ifdef O_TMPFILE
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
  (void)folder;
  (void)mode;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

int linkUnnamed(int fd, const std::string& to) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
#ifdef AT_EMPTY_PATH
  return ::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH);
#else
  return -1;
#endif
}

}  // namespace calls

int currentProcess() { return static_cast<int>(::getpid()); }
bool isSeparator(char c) { return c == '/'; }

}  // namespace nx::fs
