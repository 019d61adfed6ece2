#include "commands/encoding.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "base/crc32.h"
#include "base/number_text.h"
#include "model/template_reader.h"

namespace nx {

namespace {

// write_Data that asks for the byte order once per command, not once per row (the template
// cannot change while the command runs), and only where write_Data asks: after the row's value
// converted, so that a bad value is reported before a bad ENDIAN.
int32_t writeRow(ProgramState& state, const ValueGrid& grid, int32_t Index, int32_t iParameter,
                 std::optional<bool>& endian) {
  const XmlDocument& vorlage = state.XMLDocument_Vorlage;
  std::string_view type = Get_DatatypeOf(vorlage, iParameter);  // Get_Datatype(Get_ParaName(i))
  int width = typeWidthOf(type);
  if (width == 0) return Index;
  std::vector<uint8_t>& Buf = state.Buf;
  Buf.resize(static_cast<size_t>(Index) + static_cast<size_t>(width), 0);
  uint8_t* out = Buf.data() + Index;

  if (type == "BOOL") {
    std::string cell = grid.cell(1, iParameter);
    // MIN is tested after MAX, so equal texts always give 0x00.
    if (cell == Read_Vorlagenparameter(vorlage, iParameter - 1, "MAX")) out[0] = 0x01;
    if (cell == Read_Vorlagenparameter(vorlage, iParameter - 1, "MIN")) out[0] = 0x00;
    return Index + width;
  }

  int32_t v = StrToInt(grid.cell(1, Vorlagenindex(vorlage, iParameter)));
  // Sign extension gives the 8-byte types FF upper bytes for negative values.
  uint64_t bits = static_cast<uint64_t>(static_cast<int64_t>(v));
  if (width > 1 && !endian) endian = Get_Endian(vorlage);
  bool bigEndian = width > 1 && *endian;
  for (int k = 0; k < width; ++k) {
    int shift = 8 * (bigEndian ? width - 1 - k : k);
    out[k] = static_cast<uint8_t>(bits >> shift);
  }
  return Index + width;
}

}  // namespace

int32_t write_Data(ProgramState& state, const ValueGrid& grid, int32_t Index, int32_t iParameter) {
  std::optional<bool> endian;
  return writeRow(state, grid, Index, iParameter, endian);
}

CrcResult generateCrc(ProgramState& state, const ValueGrid& grid) {
  CrcResult result;
  state.Buf.assign(1, 0x00);
  int32_t index = 1;
  int rows = grid.rowCount();
  // Asked by the first row that has a value to encode: a bad value is reported before a bad
  // byte order, as row by row the program meets them.
  std::optional<bool> endian;
  result.rowStarts.assign(1, 0);
  for (int32_t i = 1; i < rows; ++i) {
    index = writeRow(state, grid, index, i, endian);
    result.rowStarts.push_back(index - 1);
  }

  uint32_t reg = 0xFFFFFFFF;
  const std::vector<uint8_t>& Buf = state.Buf;
  for (size_t p = 1; p < Buf.size(); ++p) reg = CRC_Calc32(Buf[p], reg);
  if (!endian) endian = Get_Endian(state.XMLDocument_Vorlage);
  if (!*endian) {
    reg = (reg >> 24) | ((reg >> 8) & 0xFF00) | ((reg << 8) & 0xFF0000) | (reg << 24);
  }
  state.CRC32temp = reg;
  result.crc = reg;
  result.bytes.assign(Buf.begin() + 1, Buf.end());
  return result;
}

std::string crcText(uint32_t crc, bool hex) {
  char text[16];
  if (hex)
    std::snprintf(text, sizeof text, "0x%04X", crc);
  else
    std::snprintf(text, sizeof text, "%u", crc);
  return text;
}

}  // namespace nx
