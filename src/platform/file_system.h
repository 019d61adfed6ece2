#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The one place where the core's UTF-8 paths meet the operating system. Every call that names a
// file goes through here, so that Windows gets wide-character paths (a name like "Prüfung.xml"
// is not representable in the ANSI code page) and the rest of the core holds no platform code.
// Calls report failure as the system does: -1 (or nullptr) with errno set.
namespace nx::fs {

struct PathStatus {
  int error = 0;  // errno of the failed query; 0 when the path exists
  bool regular = false;
  bool folder = false;
  int mode = 0;  // permission bits of an existing file
  unsigned long long size = 0;
  long long owner = -1;  // user and group where the system has them, else -1
  long long group = -1;
};

// What a save to a path would replace. A save writes only onto a regular file it may write, or
// onto a new name; everything else is refused before anything is written.
enum class TargetKind {
  Missing,   // nothing there yet: a new file
  Regular,   // a regular file the user may write
  ReadOnly,  // a regular file that is read-only for the user (or for everyone)
  Folder,
  Device,  // a character or block device, "NUL", "CON", ...
  Pipe,    // a FIFO or named pipe
  Socket,
  LinkLoop,  // symbolic links that never end in a file
};
struct SaveTarget {
  TargetKind kind = TargetKind::Missing;
  // The file to replace: where the path is a symbolic link, the file at the end of its chain
  // (which need not exist yet); otherwise the path itself.
  std::string path;
};

// Every call the core makes on files, as one object, so that tests put one in its place that
// fails any chosen call (the core takes a FileSystem where it writes). systemFiles() is the real
// one; each call is a thin wrapper over the system's own and fails as it does.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual PathStatus statusOf(const std::string& path) = 0;
  // What a save to `path` would replace, following its links.
  virtual SaveTarget saveTargetOf(const std::string& path) = 0;
  // True when both paths name one existing file: the same file reached by two names, or on
  // Windows two spellings that differ in case only ("Set.XML" and "Set.xml").
  virtual bool sameFile(const std::string& a, const std::string& b) = 0;
  // Opens an existing regular file (or a link to one) for binary reading. Anything else - a FIFO,
  // a device, a socket, a folder - is refused at once without blocking: nullptr with errno ENODEV
  // (EISDIR for a folder), decided on the opened file itself, not on an earlier look at its name.
  virtual std::FILE* openForReading(const std::string& path) = 0;

  // What a save does to put a new file in place.
  virtual int openNew(const std::string& path, int mode) = 0;  // must not exist yet
  virtual long writeSome(int fd, const char* data, std::size_t size) = 0;
  virtual int syncFile(int fd) = 0;
  virtual int closeFile(int fd) = 0;  // the descriptor is gone whatever it reports
  // Keeps a replaced file's permission bits despite the umask.
  virtual int setMode(int fd, int mode) = 0;
  virtual int setOwner(int fd, long long owner, long long group) = 0;
  virtual int removeFile(const std::string& path) = 0;
  virtual int replaceFile(const std::string& from, const std::string& to) = 0;
  virtual void syncFolder(const std::string& folder) = 0;
  // A file without a name in `folder`, reclaimed by the system if the process dies before
  // linkUnnamed gives it one. Fails with EOPNOTSUPP where the system has none.
  virtual int openUnnamed(const std::string& folder, int mode) = 0;
  virtual int linkUnnamed(int fd, const std::string& to) = 0;
};

// The operating system's files; lives for the whole run.
FileSystem& systemFiles();

int currentProcess();
bool isSeparator(char c);

}  // namespace nx::fs
