#include "platform/help_viewer.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_text.h"
#else
#include <QPointer>
#include <memory>

#include "platform/chm_archive.h"
#include "platform/help_window.h"
#endif

namespace nx::platform {

#ifdef _WIN32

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

#else

bool displayHelpTopic(const std::string& chmPath) {
  std::shared_ptr<const ChmArchive> archive = ChmArchive::open(chmPath);
  if (!archive) return false;
  const std::string topic = archive->defaultTopic();
  if (topic.empty()) return false;

  // One viewer for the whole run; it deletes itself when the user closes it.
  static QPointer<HelpWindow> viewer;
  if (!viewer) {
    viewer = new HelpWindow;
    viewer->setAttribute(Qt::WA_DeleteOnClose);
  }
  viewer->showTopic(std::move(archive), topic);
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return true;
}

#endif

}  // namespace nx::platform
