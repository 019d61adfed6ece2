#include "commands/set_findings.h"

#include <unordered_map>

#include "base/errors.h"
#include "commands/cell_rules.h"
#include "model/parameter_set.h"
#include "model/template_reader.h"

namespace nx {

namespace {

using Kind = SetFinding::Kind;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::vector<SetFinding> setFindings(const ProgramState& state, const MemoryGrid& grid,
                                    std::string_view decimalSeparator) {
  std::vector<SetFinding> findings;
  const XmlDocument& set = state.XMLDocument_Parameter;
  const XmlDocument& vorlage = state.XMLDocument_Vorlage;
  if (!set.active() || !vorlage.active()) return findings;
  const XmlNode templateEntries = vorlage.root().child("PARAMETER");
  const XmlNode setEntries = set.root().child("PARAMETER");
  const int32_t rows = grid.rowCount() - 1;

  // Where names repeat in the template, the writer repeats them in the set as well; only more
  // entries of a name than rows of it are a fault of the set.
  std::unordered_map<std::string_view, int64_t> rowsNamed, entriesNamed;
  for (int32_t r = 1; r <= rows; ++r) ++rowsNamed[Get_ParaName(vorlage, r)];

  // The set's entries by the row they reach, as Parameterindex matches them: the last row of the
  // name. Texts, comments and the like are no entries.
  std::vector<std::vector<int64_t>> entriesOfRow(static_cast<size_t>(rows > 0 ? rows + 1 : 1));
  std::vector<int64_t> unknown;
  const int64_t count = setEntries.childCount();
  for (int64_t i = 0; i < count; ++i) {
    XmlNode entry = setEntries.childAt(i);
    if (!entry.isElement()) continue;
    std::string_view name = entry.name();
    int64_t row = templateEntries.lastChildNamed(name) + 1;
    if (row >= 1 && row <= rows) {
      entriesOfRow[static_cast<size_t>(row)].push_back(i);
    } else if (entriesNamed[name] == 0) {
      unknown.push_back(i);
    }
    ++entriesNamed[name];
  }

  for (int32_t r = 1; r <= rows; ++r) {
    std::string_view name = Get_ParaName(vorlage, r);
    auto add = [&](SetFinding::Kind kind, std::string text) {
      findings.push_back({kind, r, std::string(name), std::move(text)});
    };
    if (grid.shade(1, r) == Shade::Red) add(Kind::NotReached, "not in the set");
    const std::vector<int64_t>& reaching = entriesOfRow[static_cast<size_t>(r)];
    if (!reaching.empty() && entriesNamed[name] > rowsNamed[name])
      add(Kind::Repeated,
          "entry appears " + std::to_string(entriesNamed[name]) + " times in the set");
    // Import reads only "1" as the MAX text; any other VALUE quietly becomes the MIN text.
    if (Get_Parametertype(vorlage, name) == kTypeBool) {
      for (int64_t i : reaching) {
        std::string_view value;
        try {
          value = Read_Eigeneparameter(state, static_cast<int32_t>(i), "VALUE");
        } catch (const Error& e) {
          add(Kind::Unreadable, "the entry's VALUE cannot be read: " + std::string(e.what()));
          continue;
        }
        if (value != "0" && value != "1")
          add(Kind::BoolValue, "VALUE " + quoted(value) + " is neither \"0\" nor \"1\"");
      }
    }

    const std::string value = grid.cell(1, r);
    std::string_view defaultValue = Read_Vorlagenparameter(vorlage, r - 1, "DEFAULT");
    if (value == defaultValue) continue;
    std::string_view enable;
    try {
      enable = Read_Vorlagenparameter(vorlage, r - 1, "ENABLE");
    } catch (const Error& e) {
      add(Kind::Unreadable, "the template's ENABLE cannot be read: " + std::string(e.what()));
      continue;
    }
    // Locked is anything but exactly "Yes", as the cell rules read ENABLE, and for every TYPE:
    // a set is to keep such a row at the template's default.
    if (enable != "Yes") {
      add(Kind::Locked,
          "locked: value " + quoted(value) + " differs from the default " + quoted(defaultValue));
      continue;
    }
    CellVerdict verdict = validateCell(state, r, value, decimalSeparator);
    if (!verdict.valid)
      add(Kind::Refused,
          "value " + quoted(value) + " is refused by the cell rules: " + verdict.text);
  }

  for (int64_t i : unknown) {
    std::string name(setEntries.childAt(i).name());
    findings.push_back({Kind::UnknownEntry, 0, name, "no row of the template has this name"});
    if (int64_t n = entriesNamed[name]; n > 1)
      findings.push_back(
          {Kind::Repeated, 0, name, "entry appears " + std::to_string(n) + " times in the set"});
  }
  return findings;
}

std::string findingLine(const SetFinding& finding) {
  if (finding.row == 0) return "set entry " + quoted(finding.name) + ": " + finding.text;
  return "row " + std::to_string(finding.row) + " (" + finding.name + "): " + finding.text;
}

}  // namespace nx
