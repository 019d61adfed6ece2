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

// The CRC of the grid's values: rebuilds Buf from every data row, runs the CRC over positions
// 1 … n-1, reverses the bytes unless the template is "BigEndian", stores and returns CRC32temp.
// Showing it is the caller's.
// Expects an open template. On a conversion error CRC32temp keeps its value.
uint32_t generateCrc(ProgramState& state, const ValueGrid& grid);

// generateCrc that also says where each row's bytes lie in Buf: grid row r (from 1) wrote
// Buf[rowStarts[r - 1] … rowStarts[r]), the last entry being Buf.size(). Empty for STRING rows and
// unknown TYPE texts.
uint32_t generateCrc(ProgramState& state, const ValueGrid& grid, std::vector<int32_t>& rowStarts);

// The text of Edit_CRC: unsigned decimal, or "0x" and at least four upper-case hex digits.
std::string crcText(uint32_t crc, bool hex);

}  // namespace nx
