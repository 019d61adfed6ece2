#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "commands/atomic_file.h"
#include "commands/file_names.h"
#include "commands/set_document.h"
#include "model/program_state.h"
#include "model/value_grid.h"

namespace nx {

// A set that would not be well-formed XML, or not namespace-well-formed: a template entry that is
// no element with a valid name (a comment or a text among the entries, a name with a namespace
// prefix such as "n:P"), or a text XML cannot hold (a control character, bytes that are not
// UTF-8). Thrown before anything is written.
class UnsavableError : public Error {
 public:
  using Error::Error;
};

// --- The save command's core. -------------------------------------------------------------------

// Throws UnsavableError naming the entry (position from 1 and name) or the text at fault, and
// the access errors of the template readers. Changes nothing.
void checkSavable(const ProgramState& state, const ValueGrid& grid, std::string_view description);

// The complete document text of the grid's current values: checkSavable, then the CRC computed
// exactly as Generate CRC computes it (kept in CRC32temp, so the stored CRC always belongs to the
// stored values), then the writers and the description. A value the CRC cannot encode ends it
// with UnsavableError naming the row, CRC32temp unchanged. "Tabular value False!" goes to
// `messages` and does not end it.
std::string buildParameterSet(ProgramState& state, const ValueGrid& grid, Messages& messages,
                              std::string_view description);

// After the text is on disk as `path`: XMLDocument_Parameter_speichern holds the set saved last.
void rememberSavedSet(ProgramState& state, std::string_view text, const std::string& path);

// buildParameterSet, writeFileAtomically onto `files`, rememberSavedSet. On any error nothing is
// written and an earlier file at `path` is unchanged. Expects an open template.
void saveParameterSet(ProgramState& state, const ValueGrid& grid, Messages& messages,
                      const std::string& path, std::string_view description,
                      fs::FileSystem& files = fs::systemFiles());

// --- The rules of the save command, as the user meets them.
// ---------------------------------------

inline constexpr std::string_view kDescriptionTooShort =
    "You must enter at least more then one character for the description";
// The description dialog takes no more.
inline constexpr size_t kDescriptionMaxLength = 255;

// At least 2 characters; blanks count.
bool descriptionAccepted(std::string_view description);

}  // namespace nx
