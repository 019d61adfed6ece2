/*
 * Implements save, which builds a parameter set from a template, an optional existing set and
 * NAME=TEXT values and writes it, and verify, which recomputes a set's CRC and compares it with
 * the stored one. save checks everything it can from the arguments alone (usage, value syntax,
 * description length, file name and replacement) before it opens any document. It then types each
 * value into the grid through the same cell rules an edit by hand would meet. saveParameterSet is
 * called only after that, so a refused value returns before any file is written. verify prints OK
 * only when the CRCs agree and the set has no findings, and otherwise lists each difference on
 * stdout.
 */
#include <clocale>
#include <cstdint>
#include <ostream>
#include <string>

#include "base/utf8.h"
#include "cli/cli.h"
#include "cli/escape.h"
#include "commands/cell_rules.h"
#include "commands/encoding.h"
#include "commands/parameter_set_writer.h"
#include "commands/set_findings.h"
#include "commands/values_record.h"
#include "model/template_reader.h"

namespace nx::cli {

namespace {

constexpr const char* kSaveUsage =
    "usage: nx-ipar save TEMPLATE OUT --comment TEXT [--set SET] [--value NAME=TEXT]... "
    "[--replace]\n";
constexpr const char* kVerifyUsage = "usage: nx-ipar verify SET --template TEMPLATE\n";

// The first row whose entry is named `name`, or 0.
int32_t rowNamed(const XmlDocument& vorlage, std::string_view name) {
  int32_t n = entryCount(vorlage);
  for (int32_t r = 1; r <= n; ++r)
    if (Get_ParaName(vorlage, r) == name) return r;
  return 0;
}

// Puts `text` into the row of `name` as if the user had typed it there: the cell rules decide.
// Returns the exit status when the value is refused, after its message.
std::optional<int> typeValue(ProgramState& state, MemoryGrid& grid, std::string_view name,
                             const std::string& text, std::ostream& err) {
  const XmlDocument& vorlage = state.XMLDocument_Vorlage;
  int32_t row = rowNamed(vorlage, name);
  // An unknown name is a usage fault, so the usage text follows the message.
  if (row == 0) {
    err << "nx-ipar save: the template has no parameter named \"" << name << "\"\n" << kSaveUsage;
    return kFailed;
  }
  // The grid validates only a changed text.
  if (grid.cell(1, row) == text) return std::nullopt;
  // The decimal point comes from the C locale that main sets from the environment, so numbers are
  // judged with the user's separator.
  CellVerdict verdict = validateCell(state, row, text, std::localeconv()->decimal_point);
  if (!verdict.valid) {
    err << verdict.title << ": " << verdict.text << '\n';
    return kFailed;
  }
  // The drop-down list of a BOOL row offers its two texts and nothing else.
  if (Get_Parametertype(vorlage, name) == kTypeBool) {
    // The template entry is read at row - 1, while Get_ParaName above takes the row itself; MAX
    // and MIN give the BOOL row's two allowed texts.
    std::string_view max = Read_Vorlagenparameter(vorlage, row - 1, "MAX");
    std::string_view min = Read_Vorlagenparameter(vorlage, row - 1, "MIN");
    if (text != max && text != min) {
      err << "nx-ipar save: " << name << " takes \"" << max << "\" or \"" << min << "\"\n";
      return kFailed;
    }
  }
  // Column 1 holds the value text; only a value that passed both checks reaches it.
  grid.setCell(1, row, text);
  return std::nullopt;
}

}  // namespace

int commandSave(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto parsed = parseArguments(args, {"comment", "set", "value"}, {"replace"});
  // --comment is required, so its absence is reported as a usage error together with the other
  // parse faults.
  std::optional<std::string> comment = parsed ? parsed->option("comment") : std::nullopt;
  if (!parsed || parsed->positional.size() != 2 || !comment) {
    err << kSaveUsage;
    return kFailed;
  }
  // Every --value is checked for an '=' before any document is opened, so a malformed one fails
  // without reading files.
  for (const auto& [key, value] : parsed->options) {
    if (key == "value" && value.find('=') == std::string::npos) {
      err << "nx-ipar save: --value takes NAME=TEXT\n" << kSaveUsage;
      return kFailed;
    }
  }
  // Both end in kFailed, but a too-short description leaves as a Refusal carrying the shared
  // message, while a too-long one is reported here.
  if (!descriptionAccepted(*comment)) throw Refusal{std::string(kDescriptionTooShort)};
  if (characterCount(*comment) > kDescriptionMaxLength) {
    err << "nx-ipar save: the description holds more than " << kDescriptionMaxLength
        << " characters\n";
    return kFailed;
  }
  const std::string& target = parsed->positional[1];
  if (!fileNameAccepted(target)) throw Refusal{std::string(kFileNameTooShort)};
  // The file is written under this extended name, which can name a different existing file than
  // the one typed; the next step catches that case.
  std::string path = withXmlExtension(target);
  // The window asks before it replaces a file the new extension names; a script says so up front.
  if (std::optional<std::string> other = otherFileReplaced(target);
      other && !parsed->option("replace"))
    throw Refusal{"nx-ipar save: \"" + escapeControls(target) + "\" would be saved as \"" +
                  escapeControls(*other) +
                  "\", which already exists and is another file; nothing was changed (--replace "
                  "replaces it)"};

  ProgramState state;
  MemoryGrid grid(/*keepCaptions=*/false);
  StderrMessages messages(err);
  openTemplateAndSet(state, grid, messages, parsed->positional[0], parsed->option("set"));
  // Values are typed in command-line order over the defaults and the optional set, so a later
  // valid --value for the same name overrides an earlier one.
  for (const auto& [key, value] : parsed->options) {
    if (key != "value") continue;
    // Only the first '=' splits, so TEXT may hold '=' itself: "A=x=1" types "x=1" into the row
    // named A.
    size_t eq = value.find('=');
    if (auto status = typeValue(state, grid, std::string_view(value).substr(0, eq),
                                value.substr(eq + 1), err))
      return *status;
  }
  saveParameterSet(state, grid, messages, path, *comment);
  // The path actually written, extension included, is the one line on stdout.
  out << escapeControls(path) << '\n';
  return kOk;
}

int commandVerify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto parsed = parseArguments(args, {"template"});
  std::optional<std::string> templatePath = parsed ? parsed->option("template") : std::nullopt;
  if (!parsed || parsed->positional.size() != 1 || !templatePath) {
    err << kVerifyUsage;
    return kFailed;
  }
  ProgramState state;
  MemoryGrid grid(/*keepCaptions=*/false);
  StderrMessages messages(err);
  // Here the set is the positional and the template comes from --template, the reverse of the
  // other commands.
  openTemplateAndSet(state, grid, messages, *templatePath, parsed->positional[0]);
  std::string_view text = storedCrcText(state);
  std::optional<uint32_t> stored = storedCrc(text);
  // A CRC/VALUE that does not parse is a failure of its own (kFailed), distinct from a mismatch.
  if (!stored) {
    err << "nx-ipar verify: the set's CRC/VALUE \"" << text << "\" is not a CRC\n";
    return kFailed;
  }
  uint32_t computed = generateCrc(state, grid).crc;
  std::vector<SetFinding> findings = setFindings(state, grid, std::localeconv()->decimal_point);
  if (computed == *stored && findings.empty()) {
    out << "OK " << computed << '\n';
    return kOk;
  }
  // The MISMATCH line appears only for a CRC difference; findings alone print just their own lines
  // and still give kMismatch.
  if (computed != *stored) out << "MISMATCH stored " << *stored << " computed " << computed << '\n';
  for (const SetFinding& finding : findings) out << escapeControls(findingLine(finding)) << '\n';
  return kMismatch;
}

}  // namespace nx::cli
