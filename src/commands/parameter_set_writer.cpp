#include "commands/parameter_set_writer.h"

#include <cstdint>

#include "base/utf8.h"
#include "commands/encoding.h"
#include "commands/xml_text.h"
#include "model/template_reader.h"

namespace nx {

namespace {

[[noreturn]] void unsavable(const std::string& what) {
  throw UnsavableError(what + "; the parameter set was not saved");
}

// The message for the first row whose value the CRC cannot encode, found by encoding the rows
// once more, one by one.
std::string unencodableValue(ProgramState& state, const ValueGrid& grid,
                             const ConversionError& error) {
  const XmlDocument& vorlage = state.XMLDocument_Vorlage;
  state.Buf.assign(1, 0x00);
  int32_t index = 1;
  for (int32_t i = 1; i < grid.rowCount(); ++i) {
    try {
      index = write_Data(state, grid, index, i);
    } catch (const ConversionError& e) {
      // Where names repeat, the value comes from the last row of the name.
      int32_t row = Vorlagenindex(vorlage, i);
      return "The value in row " + std::to_string(row) + " (" +
             std::string(Get_ParaName(vorlage, row)) +
             ") cannot be encoded for the CRC: " + e.what();
    }
  }
  return error.what();
}

}  // namespace

void checkSavable(const ProgramState& state, const ValueGrid& grid, std::string_view description) {
  const XmlDocument& vorlage = state.XMLDocument_Vorlage;
  if (!vorlage.active()) throw Error("At first open the template!");
  XmlNode parameters = vorlage.root().child("PARAMETER");
  int32_t n = entryCount(vorlage);
  for (int32_t i = 1; i <= n; ++i) {
    XmlNode entry = parameters.childAt(i - 1);
    if (!entry.isElement() || !isXmlName(entry.name()))
      unsavable("The template's parameter entry " + std::to_string(i) + " \"" +
                std::string(entry.name()) + "\" is not an element with a valid XML name");
    // A prefix would need a namespace declaration on an element of the fixed format, and tools
    // that read namespaces reject the file without one.
    if (entry.name().find(':') != std::string_view::npos)
      unsavable("The template's parameter entry " + std::to_string(i) + " \"" +
                std::string(entry.name()) + "\" has a name with a namespace prefix (\":\")");
  }
  for (int32_t i = 1; i <= n; ++i) {
    std::string_view name = Get_ParaName(vorlage, i);
    if (Get_Parametertype(vorlage, name) == kTypeBool) continue;
    if (!isStorable(grid.cell(1, i)))
      unsavable("The value in row " + std::to_string(i) + " (" + std::string(name) +
                ") holds a character that the file cannot store unchanged");
  }
  for (const char* field : {"VERSION", "DEVICE", "VENDOR"}) {
    if (!isStorable(Read_Vorlagen_CRC(vorlage, field)))
      unsavable(std::string("The template's ") + field +
                " holds a character that the file cannot store unchanged");
  }
  if (!isStorable(description))
    unsavable("The description holds a character that the file cannot store unchanged");
}

std::string buildParameterSet(ProgramState& state, const ValueGrid& grid, Messages& messages,
                              std::string_view description) {
  checkSavable(state, grid, description);
  try {
    generateCrc(state, grid);
  } catch (const ConversionError& e) {
    // Generate CRC names no row; the user who has just chosen a description and a file learns
    // which value to mend and that nothing was written.
    unsavable(unencodableValue(state, grid, e));
  }
  SetDocument doc;
  create_xml(doc);
  save_Parameter(doc, state, grid, messages);
  save_Vendor(doc, state);
  saveComment(doc, description);
  return documentText(doc);
}

void rememberSavedSet(ProgramState& state, std::string_view text, const std::string& path) {
  state.XMLDocument_Parameter_speichern.loadFromBuffer(text, path);
}

void saveParameterSet(ProgramState& state, const ValueGrid& grid, Messages& messages,
                      const std::string& path, std::string_view description,
                      fs::FileSystem& files) {
  std::string text = buildParameterSet(state, grid, messages, description);
  writeFileAtomically(path, text, files);
  rememberSavedSet(state, text, path);
}

bool descriptionAccepted(std::string_view description) { return characterCount(description) >= 2; }

}  // namespace nx
