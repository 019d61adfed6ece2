#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/program_state.h"
#include "model/value_grid.h"

namespace nx {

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

}  // namespace nx
