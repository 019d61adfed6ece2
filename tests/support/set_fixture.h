#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nx::test {

// One entry of a parameter set written for a test: its element name and the raw XML of its VALUE
// text; no value leaves the entry without VALUE. The name "!--" puts a comment where an entry
// would be.
struct SetEntry {
  std::string name;
  std::optional<std::string> value;
};

// The header of such a set. `extra` is raw XML at the end of the header, a template's marker
// for instance.
struct SetHeader {
  std::string crc = "0";
  std::string vendor = "NORVEXA";
  std::string comment = "hand-written";
  std::string extra = "";
};

// A parameter set document laid out as the program saves one, on a single line.
inline std::string parameterSetXml(const std::vector<SetEntry>& entries,
                                   const SetHeader& header = {}) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><IPAR_CRC><CRC><VALUE>" +
                    header.crc + "</VALUE><VERSION>1.0</VERSION><DEVICE>Dev</DEVICE><VENDOR>" +
                    header.vendor + "</VENDOR><COMMENT>" + header.comment + "</COMMENT>" +
                    header.extra + "</CRC><PARAMETER>";
  for (const SetEntry& e : entries) {
    if (e.name == "!--") {
      xml += "<!-- an entry left out -->";
      continue;
    }
    xml += "<" + e.name + ">";
    if (e.value) xml += "<VALUE>" + *e.value + "</VALUE>";
    xml += "</" + e.name + ">";
  }
  return xml + "</PARAMETER></IPAR_CRC>";
}

}  // namespace nx::test
