#include "commands/parameter_set_writer.h"

#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/utf8.h"
#include "commands/encoding.h"
#include "model/template_reader.h"
#include "platform/file_system.h"

namespace nx {

namespace {

constexpr bool kBackslashSeparates = std::filesystem::path::preferred_separator == '\\';

bool isSeparator(char c) { return c == '/' || (kBackslashSeparates && c == '\\'); }

bool isXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isNameStart(char32_t c) {
  return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c) {
  return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

bool isXmlText(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    std::optional<char32_t> c = nextCodePoint(text, pos);
    if (!c || !isXmlChar(*c)) return false;
  }
  return true;
}

bool isXmlName(std::string_view name) {
  if (name.empty()) return false;
  for (size_t pos = 0; pos < name.size();) {
    bool first = pos == 0;
    std::optional<char32_t> c = nextCodePoint(name, pos);
    if (!c || !(first ? isNameStart(*c) : isNameChar(*c))) return false;
  }
  return true;
}

// Advances `pos` over one UTF-8 character, malformed bytes counting one each.
void skipCharacter(std::string_view text, size_t& pos) {
  size_t start = pos;
  if (!nextCodePoint(text, pos)) pos = start + 1;
}

// A text of blanks only is stored as a CDATA section: as plain text, readers drop it like the
// white space between elements, and the value would come back empty.
void appendText(std::string& out, std::string_view text) {
  if (!text.empty() && text.find_first_not_of(" \t\n") == std::string_view::npos) {
    out += "<![CDATA[";
    out += text;
    out += "]]>";
    return;
  }
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':  // a parser would read a raw one as a line feed
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
}

void appendElement(std::string& out, std::string_view indent, std::string_view name,
                   std::string_view text) {
  out += indent;
  out += '<';
  out += name;
  out += '>';
  appendText(out, text);
  out += "</";
  out += name;
  out += ">\n";
}

void setChildText(std::vector<SetDocument::Element>& children, std::string_view name,
                  std::string_view text) {
  for (SetDocument::Element& e : children) {
    if (e.name == name) {
      e.text = std::string(text);
      return;
    }
  }
  children.push_back({std::string(name), std::string(text)});
}

// Readers turn a carriage return into a line feed, so such a text would not come back as stored.
bool isStorable(std::string_view text) {
  return isXmlText(text) && text.find('\r') == std::string_view::npos;
}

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

void create_xml(SetDocument& doc) { doc = SetDocument(); }

void save_Parameter(SetDocument& doc, const ProgramState& state, const ValueGrid& grid,
                    Messages& messages) {
  const XmlDocument& vorlage = state.XMLDocument_Vorlage;
  setChildText(doc.header, "VALUE", std::to_string(state.CRC32temp));
  doc.hasParameter = true;
  int32_t n = entryCount(vorlage);
  for (int32_t i = 1; i <= n; ++i) {
    std::string_view name = Get_ParaName(vorlage, i);
    // Each entry takes its own row's value, also where names repeat: looking the entry up by
    // name would give an earlier namesake the later value and leave this one empty.
    SetDocument::Element& entry = doc.entries.emplace_back();
    entry.name = name;
    std::string cell = grid.cell(1, i);
    if (Get_Parametertype(vorlage, name) == kTypeBool) {
      if (cell == Read_Vorlagenparameter(vorlage, i - 1, "MAX")) {
        entry.text.emplace(1, '1');
      } else if (cell == Read_Vorlagenparameter(vorlage, i - 1, "MIN")) {
        entry.text.emplace(1, '0');
      } else {
        messages.plain("Tabular value False!");
      }
    } else {
      entry.text = std::move(cell);
    }
  }
}

void save_Vendor(SetDocument& doc, const ProgramState& state) {
  const XmlDocument& vorlage = state.XMLDocument_Vorlage;
  if (!vorlage.active()) return;
  for (const char* name : {"VERSION", "DEVICE", "VENDOR"})
    setChildText(doc.header, name, Read_Vorlagen_CRC(vorlage, name));
}

void saveComment(SetDocument& doc, std::string_view description) {
  setChildText(doc.header, "COMMENT", description);
}

std::string documentText(const SetDocument& doc) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- Actual XML file to set the parameters-->\n";
  if (doc.header.empty() && !doc.hasParameter) return out + "<IPAR_CRC />\n";
  out += "<IPAR_CRC>\n";
  if (!doc.header.empty()) {
    out += "  <CRC>\n";
    for (const SetDocument::Element& e : doc.header) appendElement(out, "    ", e.name, *e.text);
    out += "  </CRC>\n";
  }
  if (doc.hasParameter && doc.entries.empty()) out += "  <PARAMETER />\n";
  if (doc.hasParameter && !doc.entries.empty()) {
    out += "  <PARAMETER>\n";
    for (const SetDocument::Element& e : doc.entries) {
      out += "    <";
      out += e.name;
      if (!e.text) {
        out += " />\n";
        continue;
      }
      out += ">\n";
      appendElement(out, "      ", "VALUE", *e.text);
      out += "    </";
      out += e.name;
      out += ">\n";
    }
    out += "  </PARAMETER>\n";
  }
  out += "</IPAR_CRC>\n";
  return out;
}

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
                      const FaultInjector& inject) {
  std::string text = buildParameterSet(state, grid, messages, description);
  writeFileAtomically(path, text, inject);
  rememberSavedSet(state, text, path);
}

size_t characterCount(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); ++count) skipCharacter(text, pos);
  return count;
}

bool descriptionAccepted(std::string_view description) { return characterCount(description) >= 2; }

std::string_view fileNameOf(std::string_view path) {
  size_t cut = path.size();
  while (cut > 0 && !isSeparator(path[cut - 1])) --cut;
  return path.substr(cut);
}

bool fileNameAccepted(std::string_view path) {
  std::string name(fileNameOf(path));
  if (size_t dot = name.find('.'); dot != std::string::npos) {
    size_t end = dot;
    for (int k = 0; k < 4 && end < name.size(); ++k) skipCharacter(name, end);
    name.erase(dot, end - dot);
  }
  return characterCount(name) >= 2;
}

std::string withXmlExtension(std::string_view path) {
  std::string_view name = fileNameOf(path);
  size_t dot = name.rfind('.');
  size_t nameStart = path.size() - name.size();
  if (dot == std::string_view::npos) return std::string(path) + ".xml";
  if (name.substr(dot) == ".xml") return std::string(path);
  return std::string(path.substr(0, nameStart + dot)) + ".xml";
}

std::optional<std::string> otherFileReplaced(std::string_view chosen) {
  std::string_view name = fileNameOf(chosen);
  if (name.find('.') == std::string_view::npos) return std::nullopt;
  std::string target = withXmlExtension(chosen);
  if (target == chosen) return std::nullopt;
  const std::string given(chosen);
  if (fs::saveTargetOf(target).kind == fs::TargetKind::Missing) return std::nullopt;
  if (fs::sameFile(given, target)) return std::nullopt;
  return target;
}

std::string replaceQuestion(std::string_view path) {
  return std::string(fileNameOf(path)) + " already exists. Replace it?";
}

std::string statusText(std::string_view templatePath, std::string_view setPath) {
  return "Template: " + std::string(fileNameOf(templatePath)) +
         "  /  Parameter set: " + std::string(fileNameOf(setPath));
}

}  // namespace nx
