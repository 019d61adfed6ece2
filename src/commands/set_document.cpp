#include "commands/set_document.h"

#include <cstdint>

#include "model/template_reader.h"

namespace nx {

namespace {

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

}  // namespace nx
