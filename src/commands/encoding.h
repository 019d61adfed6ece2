#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/program_state.h"
#include "model/value_grid.h"

namespace nx {

// Appends the bytes of grid row `iParameter` (from 1) to Buf at `Index` (== Buf.size()) and
// returns Index + the width of its TYPE. The deliberate oddities stay: the TYPE comes from the
// first entry of a shared name and the value from the last one's row; narrow types keep the low
// bytes; "FLOAT" is a 32-bit integer; "STRING" and unknown TYPE texts add nothing.
// Throws ConversionError for a value the integer text conversion rejects.
int32_t write_Data(ProgramState& state, const ValueGrid& grid, int32_t Index, int32_t iParameter);

// What one Generate CRC computed.
struct CrcResult {
  uint32_t crc = 0;            // as CRC32temp now holds it
  std::vector<uint8_t> bytes;  // the bytes the CRC ran over: Buf without its leading zero byte
  // Grid row r (from 1) wrote bytes[rowStarts[r - 1] … rowStarts[r]); the last entry is
  // bytes.size(). A STRING row or an unknown TYPE text writes nothing.
  std::vector<int32_t> rowStarts;
};

// The CRC of the grid's values: rebuilds Buf from every data row, runs the CRC over positions
// 1 … n-1, reverses the bytes unless the template is "BigEndian", and stores the CRC in
// CRC32temp; Buf and CRC32temp stay as the program keeps them. Showing it is the caller's.
// Expects an open template. On a conversion error CRC32temp keeps its value.
CrcResult generateCrc(ProgramState& state, const ValueGrid& grid);

// The text of Edit_CRC: unsigned decimal, or "0x" and at least four upper-case hex digits.
std::string crcText(uint32_t crc, bool hex);

}  // namespace nx
