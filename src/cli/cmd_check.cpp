/*
 * Implements the check command: it parses one template path and an optional format, opens the
 * template with no parameter set, and runs checkTemplate over it. The findings are counted by
 * severity and rendered either as a JSON array of objects or as one text line each followed by an
 * error and warning tally. The whole text is built before any of it is written. The exit status
 * follows the error count alone, so warnings alone still give kOk, while a template that does not
 * open leaves as a Refusal.
 */
#include <ostream>
#include <string>

#include "cli/cli.h"
#include "cli/escape.h"
#include "commands/commands.h"
#include "commands/template_check.h"

namespace nx::cli {

namespace {

constexpr const char* kCheckUsage = "usage: nx-ipar check TEMPLATE [--format text|json]\n";

// Example: plural(1, "error") gives "1 error", plural(0, "warning") gives "0 warnings".
std::string plural(size_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

int commandCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto parsed = parseArguments(args, {"format"});
  // A failed parse leaves format empty, which the test below rejects, so both faults print the
  // usage once.
  std::string format = parsed ? parsed->option("format").value_or("text") : "";
  if (!parsed || parsed->positional.size() != 1 || (format != "text" && format != "json")) {
    err << kCheckUsage;
    return kFailed;
  }
  ProgramState state;
  OpenOutcome outcome = openTemplateDocument(state, parsed->positional[0]);
  if (outcome != OpenOutcome::Opened) throw Refusal{refusalMessage(outcome)};

  std::vector<Finding> findings = checkTemplate(state.XMLDocument_Vorlage);
  size_t errors = 0;
  // Any severity other than Error counts as a warning in the tally below.
  for (const Finding& f : findings) errors += f.severity == Severity::Error ? 1 : 0;

  std::string text;
  if (format == "json") {
    text = "[";
    for (size_t i = 0; i < findings.size(); ++i) {
      const Finding& f = findings[i];
      // Each object starts on its own indented line, so two findings give "[\n  {...},\n
      // {...}\n]" and none gives "[]".
      text += i == 0 ? "\n  " : ",\n  ";
      text += "{\"row\": " + std::to_string(f.row) + ", \"name\": " + jsonString(f.name) +
              ", \"severity\": \"" + severityName(f.severity) +
              "\", \"text\": " + jsonString(f.text) + "}";
    }
    text += findings.empty() ? "]\n" : "\n]\n";
  } else {
    for (const Finding& f : findings) {
      // Row 0 stands for the template as a whole rather than a grid row.
      text += f.row == 0 ? std::string("template")
                         : "row " + std::to_string(f.row) + " (" + f.name + ")";
      text += std::string(": ") + severityName(f.severity) + ": " + f.text + "\n";
    }
    text += plural(errors, "error") + ", " + plural(findings.size() - errors, "warning") + "\n";
  }
  out << text;
  return errors > 0 ? kMismatch : kOk;
}

}  // namespace nx::cli
