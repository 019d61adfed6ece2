/*
 * Runs the command-line front end. run sends the first argument to a command from a fixed table,
 * passing the rest. Every escaping refusal, core error or allocation failure becomes one stderr
 * line and kFailed. parseArguments splits a command's arguments into positional ones and named
 * options. openTemplateAndSet and laySet go through the open commands with a view that is thrown
 * away. runWithOutput buffers both streams and writes them only after the command ends.
 */
#include "cli/cli.h"

#include <cerrno>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <system_error>

#include "base/errors.h"
#include "commands/commands.h"
#include "commands/open_commands.h"
#include "nx_version.h"

namespace nx::cli {

namespace {

// Printed to stderr when no command is given or the first argument names none.
constexpr const char* kUsage =
    "usage: nx-ipar crc TEMPLATE [--set SET] [--format dec|hex]\n"
    "       nx-ipar bytes TEMPLATE [--set SET]\n"
    "       nx-ipar check TEMPLATE [--format text|json]\n"
    "       nx-ipar save TEMPLATE OUT --comment TEXT [--set SET] [--value NAME=TEXT]...\n"
    "       nx-ipar verify SET --template TEMPLATE\n"
    "       nx-ipar report TEMPLATE [--set SET] [--output FILE]\n"
    "       nx-ipar diff TEMPLATE SET_A SET_B [--format text|json]\n"
    "       nx-ipar --help | --version\n";

// Printed to stdout for --help, -h or help.
constexpr const char* kHelp =
    "nx-ipar - the iParameter CRC of a PROFIsafe device, from the command line\n"
    "\n"
    "Commands:\n"
    "  crc TEMPLATE [--set SET] [--format dec|hex]\n"
    "      Opens TEMPLATE as \"Open XML template\" does, lays the parameter set SET over its\n"
    "      defaults when given, and prints the CRC exactly as the field F_iPar_CRC shows it.\n"
    "      Default format: dec. The set's findings (see verify) go to stderr.\n"
    "  bytes TEMPLATE [--set SET]\n"
    "      Prints the bytes the CRC runs over, as upper-case hex pairs separated by blanks.\n"
    "  check TEMPLATE [--format text|json]\n"
    "      For template authors: opens TEMPLATE as \"Open XML template\" does and reports where\n"
    "      it disagrees with itself, one line per finding, \"row N (NAME): error|warning: TEXT\"\n"
    "      or \"template: error|warning: TEXT\", then a line counting errors and warnings.\n"
    "      With --format json: one JSON array of objects {row, name, severity, text} (row 0\n"
    "      and name \"\" for the template as a whole) and no counting line. Exit status 0\n"
    "      without errors (warnings allowed), 1 with errors.\n"
    "  save TEMPLATE OUT --comment TEXT [--set SET] [--value NAME=TEXT]...\n"
    "      Writes the parameter set that \"Save parameter set\" writes, with the description\n"
    "      TEXT (2 to 255 characters): the template's defaults, overlaid by SET when given, then\n"
    "      by each --value in order. NAME is a parameter's element name (where names repeat,\n"
    "      the first row of that name); TEXT is checked as if typed into that row, a BOOL row\n"
    "      taking its MIN or MAX text. A refused value prints \"<title>: <text>\" and writes\n"
    "      nothing. OUT follows the program's file-name rules: its extension becomes \".xml\".\n"
    "      The CRC stored is computed from the values stored. Prints the path written. The file\n"
    "      is replaced only when complete; after a failure an earlier file is unchanged.\n"
    "  verify SET --template TEMPLATE\n"
    "      Lays SET over TEMPLATE's defaults, computes the CRC and compares it with the set's\n"
    "      CRC/VALUE, and looks for what the window shows without complaint: entries whose\n"
    "      name no row has, rows no entry reaches, a name the set repeats, a BOOL VALUE other\n"
    "      than \"0\" or \"1\", values the cell rules would refuse in their rows (a locked\n"
    "      row keeps its default). Prints \"OK <crc>\" (status 0) only when the CRCs match and\n"
    "      nothing is found. Otherwise (status 1) \"MISMATCH stored <a> computed <b>\" when the\n"
    "      CRCs differ, in decimal, then one line per finding, \"row N (NAME): TEXT\" or\n"
    "      \"set entry \"NAME\": TEXT\".\n"
    "  report TEMPLATE [--set SET] [--output FILE]\n"
    "      The validation record: one self-contained HTML page (printable on A4) with the\n"
    "      device, release and vendor, both files' names and SHA-256, the set's description,\n"
    "      its stored CRC beside the CRC computed now (DEC and HEX) and whether they match,\n"
    "      the date and time, and every row: name, caption, TYPE, value, bytes, MIN, MAX,\n"
    "      locked or editable, default, and marks where the value differs from the default,\n"
    "      the set did not reach the row or the row has a finding of verify; the verdict and a\n"
    "      list name the set's findings. Written to FILE (replaced only when complete) or to\n"
    "      stdout. A refused file or a value that cannot be encoded gives no page.\n"
    "  diff TEMPLATE SET_A SET_B [--format text|json]\n"
    "      Lays each set over TEMPLATE's defaults and prints one line per row whose value\n"
    "      differs, \"row N (NAME) CAPTION: A → B\", then \"N rows differ\" and the CRCs\n"
    "      computed from the values, \"CRC A: DEC (HEX)\" and \"CRC B: DEC (HEX)\". With\n"
    "      --format json: one object {rows: [{row, name, caption, a, b}], crcA, crcB}, the\n"
    "      CRCs as numbers. Exit status 0 when the values are the same, 1 when they differ.\n"
    "  --help     this text\n"
    "  --version  the program's file version\n"
    "\n"
    "Exit status: 0 done; 1 check found errors, verify a mismatch or findings; 2 the file\n"
    "was refused, could not be read, a value could not be encoded, or the command line was\n"
    "wrong. Messages go to stderr.\n";

using Command = std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)>;

// Built once on first use; lookups are exact and case-sensitive, so "CRC" is no command.
const std::map<std::string, Command>& commands() {
  static const std::map<std::string, Command> table = {
      {"crc", commandCrc},       {"bytes", commandBytes}, {"save", commandSave},
      {"verify", commandVerify}, {"check", commandCheck}, {"report", commandReport},
      {"diff", commandDiff},
  };
  return table;
}

}  // namespace

void StderrMessages::plain(const std::string& text) { err_ << text << '\n'; }

// Scans every pair, so an option given twice yields its last value. The result is nullopt when the
// option was never given and "" for a flag.
std::optional<std::string> Arguments::option(const std::string& name) const {
  std::optional<std::string> value;
  for (const auto& [key, v] : options)
    if (key == name) value = v;
  return value;
}

// Accepts "--name=value" or "--name value" for valued names and a bare "--name" for flags. Any
// other "--" text longer than two characters refuses the whole line. Options keep their order.
std::optional<Arguments> parseArguments(const std::vector<std::string>& args,
                                        const std::vector<std::string>& valued,
                                        const std::vector<std::string>& flags) {
  Arguments parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A bare "--" or a single-dash text such as "-h" is positional.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      std::string name = a.substr(2);
      std::optional<std::string> value;
      if (size_t eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
      }
      bool flag = false;
      // Flags are matched before valued names, so a name in both lists counts as a flag.
      for (const auto& f : flags) flag = flag || f == name;
      if (flag) {
        // "--flag=x" is refused, not ignored.
        if (value) return std::nullopt;
        parsed.options.emplace_back(name, "");
        continue;
      }
      bool known = false;
      for (const auto& v : valued) known = known || v == name;
      if (!known) return std::nullopt;
      if (!value) {
        if (i + 1 >= args.size()) return std::nullopt;
        // The next argument is taken as the value even when it starts with "--": "--comment --x"
        // gives the comment "--x".
        value = args[++i];
      }
      parsed.options.emplace_back(name, *value);
    } else {
      parsed.positional.push_back(a);
    }
  }
  return parsed;
}

void openTemplateAndSet(ProgramState& state, MemoryGrid& grid, Messages& messages,
                        const std::string& templatePath,
                        const std::optional<std::string>& setPath) {
  // A local view dropped on return, so nothing the open commands put into it goes anywhere.
  OpenView nothingShown;
  OpenOutcome outcome = openTemplate(state, grid, messages, templatePath, nothingShown);
  // Any outcome but Opened becomes a Refusal carrying refusalMessage's text.
  if (outcome != OpenOutcome::Opened) throw Refusal{refusalMessage(outcome)};
  // The grid is not refilled here; it keeps what openTemplate left in it.
  laySet(state, grid, messages, setPath, /*refill=*/false);
}

void laySet(ProgramState& state, MemoryGrid& grid, Messages& messages,
            const std::optional<std::string>& setPath, bool refill) {
  OpenView nothingShown;
  // With refill, showTemplate runs over the grid before any set is laid; without a set, that is
  // all that happens.
  if (refill) showTemplate(state, grid, messages, nothingShown);
  if (!setPath) return;
  OpenOutcome outcome = openParameterSet(state, grid, messages, *setPath, nothingShown);
  if (outcome != OpenOutcome::Opened) throw Refusal{refusalMessage(outcome)};
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // No arguments: the usage text and kFailed.
  if (args.empty()) {
    err << kUsage;
    return kFailed;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << kHelp;
    return kOk;
  }
  if (args[0] == "--version") {
    out << "nx-ipar " << kFileVersion << '\n';
    return kOk;
  }
  auto it = commands().find(args[0]);
  if (it == commands().end()) {
    err << kUsage;
    return kFailed;
  }
  try {
    // The command receives its arguments without its own name.
    return it->second(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  } catch (const Refusal& refusal) {
    // A Refusal's message is printed as it stands, with no full stop added.
    err << refusal.message << '\n';
  } catch (const Error& e) {
    err << withFullStop(e.what()) << '\n';
  } catch (const std::bad_alloc&) {
    err << withFullStop("Nicht genügend Speicher") << '\n';
  } catch (const std::exception& e) {
    err << withFullStop(e.what()) << '\n';
  }
  // Reached only after a caught exception.
  return kFailed;
}

int runWithOutput(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  // Both streams are buffered, so nothing reaches the file handles until the command has finished,
  // and the messages follow the output.
  std::ostringstream output, messages;
  int status = run(args, output, messages);
  const std::string text = output.str();
  // Cleared so that a stale errno is not reported for this write.
  errno = 0;
  bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // The flush runs even when fwrite came up short, and ferror also catches an error the stream
  // recorded earlier.
  written = std::fflush(out) == 0 && written && !std::ferror(out);
  if (!written) {
    // When the library set no errno, the reason reported is EIO.
    const int reason = errno != 0 ? errno : EIO;
    messages << "nx-ipar: the output could not be written: "
             << std::generic_category().message(reason) << '\n';
    // A failed output write fails the run even when the command itself succeeded.
    status = kFailed;
  }
  const std::string said = messages.str();
  // The messages, including any output failure, are written to err after the output.
  std::fwrite(said.data(), 1, said.size(), err);
  std::fflush(err);
  return status;
}

}  // namespace nx::cli
