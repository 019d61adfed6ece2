#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/memory_grid.h"
#include "model/program_state.h"

namespace nx {

// Something about a laid parameter set that the window shows without complaint but that makes
// the set no set the program would have saved as it stands.
struct SetFinding {
  enum class Kind {
    UnknownEntry,  // a set entry whose name no row has
    NotReached,    // a row no entry reaches
    Repeated,      // more entries of a name than rows of it
    BoolValue,     // a BOOL VALUE other than "0" and "1"
    Locked,        // a locked row away from its default
    Refused,       // a value the cell rules refuse
    Unreadable,    // an ENABLE or VALUE the access rules cannot read
  };
  Kind kind = Kind::UnknownEntry;
  int32_t row = 0;   // the grid row, from 1; 0 for a set entry that no row of the template has
  std::string name;  // the element name of the row or of the entry
  std::string text;  // what is wrong, without the row: "not in the set"
};

// The findings of the set open in XMLDocument_Parameter, as Import 2 laid it over `grid`: entries
// no row has, rows no entry reaches, a name the set repeats more often than the template, BOOL
// VALUE texts other than "0" and "1", and values the cell rules would refuse in their rows (a
// locked row away from its default; an integer or FLOAT value refused by validateCell with
// `decimalSeparator`). A row holding its default is not checked further: the grid validates only
// changed texts, and the template's own faults are `check`'s to find. Rows in grid order, then
// the unknown entries in set order. None without an open set. An ENABLE or VALUE that cannot be
// read is a finding of its own, so that a command that printed a CRC before still prints it; the
// other reads are those Import and Generate CRC made before on the same documents.
std::vector<SetFinding> setFindings(const ProgramState& state, const MemoryGrid& grid,
                                    std::string_view decimalSeparator);

// One finding on one line: "row 10 (Muting): not in the set", "set entry "X": ...". Texts from
// the documents are not escaped.
std::string findingLine(const SetFinding& finding);

}  // namespace nx
