// nx-ipar on Windows. The narrow main() would receive the arguments in the ANSI code page, where a
// description like "Prüfstand Größe µs €" or a path like 試験.xml is lost; wmain gets them as
// UTF-16 and they become UTF-8, the core's encoding, here and nowhere else.

#include <windows.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/wide_text.h"

int wmain(int argc, wchar_t** argv) {
  // The float text conversion follows the user's decimal separator.
  std::setlocale(LC_ALL, "");
  // Everything printed is UTF-8: a console shows German captions and messages right, and a
  // redirected output is the same bytes as on Linux.
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(nx::platform::narrow(argv[i]));
  return nx::cli::runWithOutput(args, stdout, stderr);
}
