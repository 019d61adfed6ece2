#include "commands/set_findings.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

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

  // The set's entries by the row they reach, as Parameterindex matches them: the last row of the
  // name. Texts, comments and the like are no entries. Sets list their entries in grid order, so
  // the sort rarely moves anything.
  std::vector<std::pair<int32_t, int64_t>> reach;  // row, entry position
  std::vector<int64_t> unknown;
  const int64_t count = setEntries.childCount();
  reach.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    XmlNode entry = setEntries.childAt(i);
    if (!entry.isElement()) continue;
    int64_t row = templateEntries.lastChildNamed(entry.name()) + 1;
    if (row >= 1 && row <= rows) {
      reach.emplace_back(static_cast<int32_t>(row), i);
    } else {
      unknown.push_back(i);
    }
  }
  if (!std::is_sorted(reach.begin(), reach.end()))
    std::stable_sort(reach.begin(), reach.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

  // Where names repeat in the template, the writer repeats them in the set as well; only more
  // entries of a name than rows of it are a fault of the set. Counted only when some row is
  // reached more than once.
  std::unordered_map<std::string_view, int64_t> rowsNamed;
  auto rowsNamedLike = [&](std::string_view name) {
    if (rowsNamed.empty())
      for (int32_t r = 1; r <= rows; ++r) ++rowsNamed[Get_ParaName(vorlage, r)];
    return rowsNamed[name];
  };

  size_t next = 0;  // the first entry of `reach` not yet at its row
  for (int32_t r = 1; r <= rows; ++r) {
    std::string_view name = Get_ParaName(vorlage, r);
    auto add = [&](SetFinding::Kind kind, std::string text) {
      findings.push_back({kind, r, std::string(name), std::move(text)});
    };
    if (grid.shade(1, r) == Shade::Red) add(Kind::NotReached, "not in the set");
    const size_t first = next;
    while (next < reach.size() && reach[next].first == r) ++next;
    const int64_t reaching = static_cast<int64_t>(next - first);
    if (reaching > 1 && reaching > rowsNamedLike(name))
      add(Kind::Repeated, "entry appears " + std::to_string(reaching) + " times in the set");
    // Import reads only "1" as the MAX text; any other VALUE quietly becomes the MIN text.
    if (reaching > 0 && Get_Parametertype(vorlage, name) == kTypeBool) {
      for (size_t k = first; k < next; ++k) {
        const int64_t i = reach[k].second;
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

  std::unordered_map<std::string_view, int64_t> unknownNamed;
  for (int64_t i : unknown) ++unknownNamed[setEntries.childAt(i).name()];
  for (int64_t i : unknown) {
    std::string_view name = setEntries.childAt(i).name();
    int64_t& n = unknownNamed[name];
    if (n == 0) continue;  // named already, at its first entry
    findings.push_back(
        {Kind::UnknownEntry, 0, std::string(name), "no row of the template has this name"});
    if (n > 1)
      findings.push_back({Kind::Repeated, 0, std::string(name),
                          "entry appears " + std::to_string(n) + " times in the set"});
    n = 0;
  }
  return findings;
}

std::string findingLine(const SetFinding& finding) {
  if (finding.row == 0) return "set entry " + quoted(finding.name) + ": " + finding.text;
  return "row " + std::to_string(finding.row) + " (" + finding.name + "): " + finding.text;
}

}  // namespace nx
