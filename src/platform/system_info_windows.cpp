#include <windows.h>

#include "platform/system_info.h"

namespace nx::platform {

bool IsWin7() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;  // the 276-byte UTF-16 record
  // Deprecated in favour of the version helpers, which cannot tell the platform id the rule asks.
  if (!GetVersionExW(&info)) return false;
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion == 6 &&
         info.dwMinorVersion == 1;
}

bool IsWow64() {
  if (!IsWin7()) return false;
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  HMODULE kernel = GetModuleHandleW(L"kernel32");
  // Through void*: the loader hands out every function as FARPROC.
  auto fn = kernel ? reinterpret_cast<IsWow64ProcessFn>(
                         reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
                   : nullptr;
  if (!fn) return false;
  BOOL wow64 = FALSE;
  // The call's own result is not looked at: a failed call leaves the flag false.
  fn(GetCurrentProcess(), &wow64);
  return wow64 != FALSE;
}

}  // namespace nx::platform
