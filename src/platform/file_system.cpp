/*
 * Supplies the real FileSystem: a hidden class that forwards each call unchanged to the
 * system-specific functions in nx::fs::calls, so results and errno reach the core exactly as the
 * system gives them, and systemFiles() hands out its single shared instance.
 */
#include "platform/file_system.h"

#include "platform/file_system_calls.h"

namespace nx::fs {

namespace {

// Final and in an unnamed namespace, so code elsewhere reaches it only through systemFiles().
class SystemFiles final : public FileSystem {
 public:
  PathStatus statusOf(const std::string& path) override { return calls::statusOf(path); }
  SaveTarget saveTargetOf(const std::string& path) override { return calls::saveTargetOf(path); }
  bool sameFile(const std::string& a, const std::string& b) override {
    return calls::sameFile(a, b);
  }
  std::FILE* openForReading(const std::string& path) override {
    return calls::openForReading(path);
  }
  int openNew(const std::string& path, int mode) override { return calls::openNew(path, mode); }
  long writeSome(int fd, const char* data, std::size_t size) override {
    return calls::writeSome(fd, data, size);
  }
  int syncFile(int fd) override { return calls::syncFile(fd); }
  int closeFile(int fd) override { return calls::closeFile(fd); }
  int setMode(int fd, int mode) override { return calls::setMode(fd, mode); }
  int setOwner(int fd, long long owner, long long group) override {
    return calls::setOwner(fd, owner, group);
  }
  int removeFile(const std::string& path) override { return calls::removeFile(path); }
  int replaceFile(const std::string& from, const std::string& to) override {
    return calls::replaceFile(from, to);
  }
  // No result comes back: the POSIX call beneath passes over a folder it cannot open, and the
  // Windows one does nothing.
  void syncFolder(const std::string& folder) override { calls::syncFolder(folder); }
  int openUnnamed(const std::string& folder, int mode) override {
    return calls::openUnnamed(folder, mode);
  }
  int linkUnnamed(int fd, const std::string& to) override { return calls::linkUnnamed(fd, to); }
};

}  // namespace

FileSystem& systemFiles() {
  // Built on the first call, with thread-safe initialisation, and kept until the program ends, so
  // the returned reference stays valid.
  static SystemFiles files;
  return files;
}

}  // namespace nx::fs
