#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"

namespace nx::fs {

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

std::string linkTarget(const std::string& path) {
  std::string current = path;
  // The system's own limit on a chain; a loop ends here and the save then fails on the link.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return current;
    target.resize(static_cast<size_t>(n));
    if (target.front() != '/') {
      // A relative target counts from the link's own folder.
      size_t cut = current.rfind('/');
      if (cut != std::string::npos) target = current.substr(0, cut + 1) + target;
    }
    current = target;
  }
  return current;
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

int currentProcess() { return static_cast<int>(::getpid()); }
bool isSeparator(char c) { return c == '/'; }

}  // namespace nx::fs
