#include <windows.h>

#include "platform/help_viewer.h"
#include "platform/wide_text.h"

namespace nx::platform {

namespace {
// The wide entry point: an install path outside the ANSI code page still finds its help.
using HtmlHelpWFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
constexpr UINT kDisplayTopic = 0;  // HH_DISPLAY_TOPIC
}  // namespace

bool displayHelpTopic(const std::string& chmPath) {
  // Loaded on first use and kept until the program ends.
  static const HtmlHelpWFunction htmlHelp = [] {
    HMODULE library = LoadLibraryW(L"hhctrl.ocx");
    return library ? reinterpret_cast<HtmlHelpWFunction>(
                         reinterpret_cast<void*>(GetProcAddress(library, "HtmlHelpW")))
                   : nullptr;
  }();
  if (!htmlHelp) return false;
  return htmlHelp(nullptr, widen(chmPath).c_str(), kDisplayTopic, 0) != nullptr;
}

}  // namespace nx::platform
