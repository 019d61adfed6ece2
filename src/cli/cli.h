#pragma once

#include <cstdio>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "model/memory_grid.h"
#include "model/program_state.h"
#include "model/value_grid.h"

namespace nx::cli {

// Exit statuses of nx-ipar.
inline constexpr int kOk = 0;
// verify: the CRCs differ or the set has findings; check: errors; diff: the values differ.
inline constexpr int kMismatch = 1;
inline constexpr int kFailed = 2;  // a refusal, an error, or a usage error

// Runs nx-ipar with its arguments (argv[0] excluded). Never throws.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// run() for a process: its output goes to `out` only once the command has finished, and a failed
// or short write (a full disk, a closed pipe) turns the status into kFailed with the system's
// reason on `err`, so that no script takes a truncated CRC for a result.
int runWithOutput(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// A refusal of the program: its message goes to stderr and the command exits with kFailed.
struct Refusal {
  std::string message;
};

// Plain messages that do not end a command go to stderr, one per line.
class StderrMessages : public Messages {
 public:
  explicit StderrMessages(std::ostream& err) : err_(err) {}
  void plain(const std::string& text) override;

 private:
  std::ostream& err_;
};

// Options shared by the commands, parsed from "--name value" pairs and positionals.
struct Arguments {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;          // in the order given
  std::optional<std::string> option(const std::string& name) const;  // the last one given
};

// Splits `args` into positionals, the options in `valued` (each takes one value) and the options
// in `flags` (which take none; they appear with the value ""). Returns nullopt on an unknown
// option, a missing value, or a value given to a flag.
std::optional<Arguments> parseArguments(const std::vector<std::string>& args,
                                        const std::vector<std::string>& valued,
                                        const std::vector<std::string>& flags = {});

// Opens `templatePath` as "Open XML template" does and fills `grid` with the defaults; then, when
// `setPath` is given, overlays it as "Open parameter set" does. Throws Refusal or nx::Error.
void openTemplateAndSet(ProgramState& state, MemoryGrid& grid, Messages& messages,
                        const std::string& templatePath, const std::optional<std::string>& setPath);

// The second half of openTemplateAndSet, for a template already open: fills `grid` with the
// defaults afresh (unless `refill` is false, for a grid just filled), then overlays `setPath` when
// given. One template then takes several sets, each over the defaults, as in a program started
// anew for each. Throws Refusal or nx::Error.
void laySet(ProgramState& state, MemoryGrid& grid, Messages& messages,
            const std::optional<std::string>& setPath, bool refill = true);

// The commands. Each returns the exit status; refusals and errors propagate as exceptions.
int commandCrc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int commandBytes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// save TEMPLATE OUT --comment TEXT [--set SET] [--value NAME=TEXT]... [--replace]
int commandSave(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// verify SET --template TEMPLATE: kOk when the stored CRC is the computed one and the set has no
// findings, else kMismatch.
int commandVerify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// check: exits kOk without errors, kMismatch with errors, kFailed when the template is refused.
int commandCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// report TEMPLATE [--set SET] [--output FILE]: one self-contained HTML page, the validation record.
int commandReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// diff TEMPLATE SET_A SET_B [--format text|json]: kOk when the values are the same, else kMismatch.
int commandDiff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace nx::cli
