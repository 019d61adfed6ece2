#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  // The float text conversion follows the user's decimal separator.
  std::setlocale(LC_ALL, "");
  std::vector<std::string> args(argv + 1, argv + argc);
  return nx::cli::runWithOutput(args, stdout, stderr);
}
