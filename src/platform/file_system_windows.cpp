#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/file_system.h"
#include "platform/file_system_calls.h"
#include "platform/wide_text.h"

namespace nx::fs {

namespace {

using nx::platform::widen;

int errnoFromLastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    default:
      return EIO;
  }
}

}  // namespace

namespace calls {

PathStatus statusOf(const std::string& path) {
  PathStatus status;
  std::wstring wide;
  struct _stat64 st {};
  if (!widen(path, wide)) {
    status.error = ENOENT;
    return status;
  }
  if (_wstat64(wide.c_str(), &st) != 0) {
    status.error = errno;
    return status;
  }
  status.regular = (st.st_mode & _S_IFMT) == _S_IFREG;
  status.folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
  status.mode = static_cast<int>(st.st_mode & 0777);
  status.size = static_cast<unsigned long long>(st.st_size);
  return status;
}

namespace {

// A handle that only asks about a file, whatever it is: a folder, a device, a pipe.
HANDLE openToAsk(const std::wstring& wide) {
  return CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

// Links are rare on Windows and the rename replaces the path itself; a link to a folder or a
// device is still refused, since the questions below follow it.
SaveTarget saveTargetOf(const std::string& path) {
  SaveTarget target;
  target.path = path;
  std::wstring wide;
  if (!widen(path, wide)) return target;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // Links that lead back to themselves resolve to nothing; the rename would replace the link.
  if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_CANT_RESOLVE_FILENAME) {
    target.kind = TargetKind::LinkLoop;
    return target;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    target.kind = TargetKind::Folder;
    return target;
  }
  // "NUL", "CON", "COM1" and "\\.\pipe\..." answer the attribute query as files, or not at
  // all; what they are shows on a handle.
  HANDLE handle = openToAsk(wide);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_CANT_RESOLVE_FILENAME) {
    target.kind = TargetKind::LinkLoop;  // a link whose own attributes were read
    return target;
  }
  if (handle != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    if (type == FILE_TYPE_CHAR) target.kind = TargetKind::Device;
    if (type == FILE_TYPE_PIPE) target.kind = TargetKind::Pipe;
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) return target;
  }
  if (attributes == INVALID_FILE_ATTRIBUTES) return target;
  target.kind = (attributes & FILE_ATTRIBUTE_READONLY) ? TargetKind::ReadOnly : TargetKind::Regular;
  return target;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::wstring wideA, wideB;
  if (!widen(a, wideA) || !widen(b, wideB)) return false;
  auto identity = [](const std::wstring& wide, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE handle = openToAsk(wide);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return known;
  };
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  if (!identity(wideA, ia) || !identity(wideB, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::FILE* openForReading(const std::string& path) {
  std::wstring wide;
  if (!widen(path, wide)) {
    errno = ENOENT;
    return nullptr;
  }
  std::FILE* file = _wfopen(wide.c_str(), L"rb");
  if (file == nullptr) return nullptr;
  // A device name ("CON", "NUL", "\\.\pipe\...") opens too; only disk files are documents.
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) {
    std::fclose(file);
    errno = ENODEV;
    return nullptr;
  }
  return file;
}

int openNew(const std::string& path, int) {
  std::wstring wide;
  if (!widen(path, wide)) {
    errno = EINVAL;
    return -1;
  }
  // Always created writable: a temporary file that copied a read-only target's attribute could
  // not be removed again when the replace fails.
  return _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}
long writeSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size));
}
int syncFile(int fd) { return _commit(fd); }
int closeFile(int fd) { return _close(fd); }
// Windows knows only the read-only attribute, which the replace must not copy (see openNew).
int setMode(int, int) { return 0; }
// Owners are kept by the folder's inheritance rules, not by the saving program.
int setOwner(int, long long, long long) { return 0; }
int removeFile(const std::string& path) {
  std::wstring wide;
  if (!widen(path, wide)) {
    errno = EINVAL;
    return -1;
  }
  _wchmod(wide.c_str(), _S_IREAD | _S_IWRITE);
  return _wunlink(wide.c_str());
}
int replaceFile(const std::string& from, const std::string& to) {
  std::wstring wideFrom, wideTo;
  if (!widen(from, wideFrom) || !widen(to, wideTo)) {
    errno = EINVAL;
    return -1;
  }
  if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  errno = errnoFromLastError();
  return -1;
}
void syncFolder(const std::string&) {}
int openUnnamed(const std::string&, int) {
  errno = EOPNOTSUPP;
  return -1;
}
int linkUnnamed(int, const std::string&) {
  errno = EOPNOTSUPP;
  return -1;
}
}  // namespace calls

int currentProcess() { return _getpid(); }
bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace nx::fs
