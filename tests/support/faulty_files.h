#pragma once

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace nx::test {

// The calls of a save that a test can make fail, in the order the atomic writer makes them.
// Create opens the temporary file (without a name where the system allows it), Write is one call
// per chunk, Sync flushes the file to the disk, Link names an unnamed file once it is complete,
// Close closes it and Replace renames it over the target.
enum class FileStep { Create, Write, Sync, Link, Close, Replace };

// Asked before each step: 0 lets it run, an errno value (ENOSPC, EACCES, ...) makes it fail as
// the system would have.
using FaultInjector = std::function<int(FileStep step)>;

// The system's files with a fault injector asked before each step, so that a test makes any one
// call of a save fail, or records the steps in their order. Calls that are no step (status,
// reading, permissions, removing a temporary file) go to the system unasked.
class FaultyFiles final : public fs::FileSystem {
 public:
  explicit FaultyFiles(FaultInjector inject) : inject_(std::move(inject)) {}

  fs::PathStatus statusOf(const std::string& path) override { return real_.statusOf(path); }
  fs::SaveTarget saveTargetOf(const std::string& path) override { return real_.saveTargetOf(path); }
  bool sameFile(const std::string& a, const std::string& b) override {
    return real_.sameFile(a, b);
  }
  std::FILE* openForReading(const std::string& path) override { return real_.openForReading(path); }
  // Creating is one step, whichever kind of file the system gives: the named file the writer
  // falls back to after the unnamed one fails the same way.
  int openUnnamed(const std::string& folder, int mode) override {
    createFault_ = ask(FileStep::Create);
    return createFault_ != 0 ? failWith(createFault_) : real_.openUnnamed(folder, mode);
  }
  int openNew(const std::string& path, int mode) override {
    return createFault_ != 0 ? failWith(createFault_) : real_.openNew(path, mode);
  }
  long writeSome(int fd, const char* data, std::size_t size) override {
    int fault = ask(FileStep::Write);
    return fault != 0 ? failWith(fault) : real_.writeSome(fd, data, size);
  }
  int syncFile(int fd) override {
    int fault = ask(FileStep::Sync);
    return fault != 0 ? failWith(fault) : real_.syncFile(fd);
  }
  int linkUnnamed(int fd, const std::string& to) override {
    int fault = ask(FileStep::Link);
    return fault != 0 ? failWith(fault) : real_.linkUnnamed(fd, to);
  }
  // The descriptor is closed in any case, as the system closes it even when reporting a failure.
  int closeFile(int fd) override {
    int closed = real_.closeFile(fd);
    int fault = ask(FileStep::Close);
    return fault != 0 ? failWith(fault) : closed;
  }
  int replaceFile(const std::string& from, const std::string& to) override {
    int fault = ask(FileStep::Replace);
    return fault != 0 ? failWith(fault) : real_.replaceFile(from, to);
  }
  int setMode(int fd, int mode) override { return real_.setMode(fd, mode); }
  int setOwner(int fd, long long owner, long long group) override {
    return real_.setOwner(fd, owner, group);
  }
  int removeFile(const std::string& path) override { return real_.removeFile(path); }
  void syncFolder(const std::string& folder) override { real_.syncFolder(folder); }

 private:
  int ask(FileStep step) { return inject_ ? inject_(step) : 0; }
  static int failWith(int error) {
    errno = error;
    return -1;
  }

  FaultInjector inject_;
  fs::FileSystem& real_ = fs::systemFiles();
  int createFault_ = 0;
};

}  // namespace nx::test
