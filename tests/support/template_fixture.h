#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/memory_grid.h"
#include "model/program_state.h"

namespace nx::test {

// One parameter entry of a template written for a test.
struct Entry {
  std::string name;
  std::string type;
  std::string value;  // DEFAULT
  std::string min = "";
  std::string max = "";
  std::string enable = "Yes";
  std::string caption = "";  // empty: the name and " caption"
  std::string tooltip = "";
};

// A template document with the given header values and entries; `marker` is the header's
// template marker.
inline std::string templateXml(const std::vector<Entry>& entries, const std::string& endian = "",
                               const std::string& vendor = "NORVEXA",
                               const std::string& marker = "<DEFAULT>0</DEFAULT>") {
  std::string xml =
      "<T><CRC><VENDOR>" + vendor + "</VENDOR><DEVICE>Dev</DEVICE><VERSION>1.0</VERSION>";
  if (!endian.empty()) xml += "<ENDIAN>" + endian + "</ENDIAN>";
  xml += marker + "</CRC><PARAMETER>";
  for (const Entry& e : entries) {
    xml += "<" + e.name + "><CAPTION>" + (e.caption.empty() ? e.name + " caption" : e.caption) +
           "</CAPTION><DEFAULT>" + e.value + "</DEFAULT><TYPE>" + e.type + "</TYPE><MIN>" + e.min +
           "</MIN><MAX>" + e.max + "</MAX><ENABLE>" + e.enable + "</ENABLE><TOOLTIP>" + e.tooltip +
           "</TOOLTIP></" + e.name + ">";
  }
  return xml + "</PARAMETER></T>";
}

// The four-row worked example: BOOL On (MIN Off, MAX On), BYTE 5, INT 1000, LONG 100000, named
// B, Y, I and L. Its bytes are 01 05 03 E8 00 01 86 A0 big-endian (CRC kWorkedCrc, 0x20B2070D)
// and 01 05 E8 03 A0 86 01 00 little-endian (CRC 3869454344, 0xE6A33008).
inline std::vector<Entry> workedEntries() {
  return {{"B", "BOOL", "On", "Off", "On"},
          {"Y", "BYTE", "5"},
          {"I", "INT", "1000"},
          {"L", "LONG", "100000"}};
}
inline constexpr uint32_t kWorkedCrc = 548538125;

// Loads a template into the state and fills the grid with its defaults, as opening it does.
void openTemplate(ProgramState& state, MemoryGrid& grid, const std::string& xml);

// Opens the template file at `path` as "Open XML template" does (a refusal fails the test),
// fills the grid and computes the CRC as Generate CRC does.
uint32_t crcOfTemplateFile(ProgramState& state, MemoryGrid& grid, const std::string& path);

}  // namespace nx::test
