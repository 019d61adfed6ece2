#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "commands/atomic_file.h"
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

// The parameter set as the writers build it; documentText() turns it into the file's text.
struct SetDocument {
  struct Element {
    std::string name;
    std::optional<std::string> text;  // an entry without VALUE has none
  };
  std::vector<Element> header;  // the children of CRC, in the order created
  bool hasParameter = false;
  std::vector<Element> entries;  // the children of PARAMETER and the text of their VALUE
};

// --- The writers. They build the set in memory; nothing touches the disk. -----------------------

// The skeleton: the declaration (version "1.0", encoding "UTF-8"), the comment
// " Actual XML file to set the parameters" and the empty root "IPAR_CRC". Replaces what `doc` held.
void create_xml(SetDocument& doc);

// CRC/VALUE := CRC32temp as unsigned decimal, then PARAMETER with one entry per template entry,
// in template order, each holding its grid row's value. A BOOL row stores "1" for its MAX text
// and "0" for its MIN text (MAX tested first); any other text shows "Tabular value False!" and its
// entry gets no VALUE. Expects an open template and checkSavable() passed.
void save_Parameter(SetDocument& doc, const ProgramState& state, const ValueGrid& grid,
                    Messages& messages);

// CRC/VERSION, DEVICE and VENDOR copied unchanged from the template's header. Nothing without an
// open template.
void save_Vendor(SetDocument& doc, const ProgramState& state);

// CRC/COMMENT := the description; it follows VALUE, VERSION, DEVICE and VENDOR.
void saveComment(SetDocument& doc, std::string_view description);

// The document as stored: UTF-8 without byte-order mark, indented by two blanks, LF line ends;
// "&", "<" and ">" escaped, a text of blanks only kept as a CDATA section.
std::string documentText(const SetDocument& doc);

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

// buildParameterSet, writeFileAtomically, rememberSavedSet. On any error nothing is written and
// an earlier file at `path` is unchanged. Expects an open template.
void saveParameterSet(ProgramState& state, const ValueGrid& grid, Messages& messages,
                      const std::string& path, std::string_view description,
                      const FaultInjector& inject = {});

// --- The rules of the save command, as the user meets them.
// ---------------------------------------

inline constexpr std::string_view kDescriptionTooShort =
    "You must enter at least more then one character for the description";
inline constexpr std::string_view kFileNameTooShort =
    "You must enter at least more then one character for the filename";
// The description dialog takes no more.
inline constexpr size_t kDescriptionMaxLength = 255;

// Characters (code points) of a UTF-8 text.
size_t characterCount(std::string_view text);

// At least 2 characters; blanks count.
bool descriptionAccepted(std::string_view description);

// The file name without its folder, less the 4 characters from its first "." on, keeps at least
// 2 characters: "ab.xml" passes, "a.xml" and "a" do not.
bool fileNameAccepted(std::string_view path);

// The path with the file name's extension (from its last "." on) replaced by ".xml" unless it is
// exactly ".xml"; a name without one gets ".xml". "Set.XML" becomes "Set.xml"; folders are never
// touched.
std::string withXmlExtension(std::string_view path);

// The save of `chosen` goes to withXmlExtension(chosen). When that rewrote a real extension
// ("Line_A_v1.5" to "Line_A_v1.xml") and another file than the chosen one already stands under the
// new name, that file is returned: the user never picked it, so it is not replaced unasked.
// Nothing for a name chosen with ".xml" or without extension, or where the system takes both
// names for one file (Set.XML and Set.xml on Windows).
std::optional<std::string> otherFileReplaced(std::string_view chosen);

// "<name> already exists. Replace it?" for the file of otherFileReplaced.
std::string replaceQuestion(std::string_view path);

// The file name of `path` without its folder.
std::string_view fileNameOf(std::string_view path);

// "Template: " + template file name + "  /  Parameter set: " + set file name, both without folder.
std::string statusText(std::string_view templatePath, std::string_view setPath);

}  // namespace nx
