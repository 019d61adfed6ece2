/*
 * Converts between UTF-8 and UTF-16 with the Win32 calls in two passes: the first measures the
 * output, the second fills a buffer of exactly that size. Both widen overloads share convert; the
 * only difference is the flag that makes invalid input fail instead of becoming U+FFFD.
 */
#include <windows.h>

#include "platform/wide_text.h"

namespace nx::platform {

namespace {

std::wstring convert(std::string_view utf8, DWORD flags, bool& valid) {
  valid = true;
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // A null buffer asks only for the count of UTF-16 units. Under MB_ERR_INVALID_CHARS an invalid
  // sequence makes that count 0, which is how the strict widen reports failure.
  const int n = MultiByteToWideChar(CP_UTF8, flags, utf8.data(), size, nullptr, 0);
  if (n <= 0) {
    valid = false;
    return {};
  }
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, flags, utf8.data(), size, out.data(), n);
  return out;
}

}  // namespace

bool widen(std::string_view utf8, std::wstring& wide) {
  bool valid = true;
  wide = convert(utf8, MB_ERR_INVALID_CHARS, valid);
  return valid;
}

std::wstring widen(std::string_view utf8) {
  bool valid = true;
  return convert(utf8, 0, valid);
}

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace nx::platform
