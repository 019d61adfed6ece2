#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/memory_grid.h"
#include "model/program_state.h"

namespace nx {

// One grid row as a validation record or a comparison shows it. Texts are copies: the record
// outlives the documents it was read from.
struct RecordRow {
  int32_t row = 0;      // grid row, from 1
  std::string name;     // the entry's element name
  std::string caption;  // the "Feature" column
  std::string type;     // the TYPE text the program works with: that of the first entry of the name
  std::string value;    // the "Value" column as the grid shows it
  // What the row adds to the CRC buffer; empty for "STRING" and unknown TYPE texts.
  std::vector<uint8_t> bytes;
  // The row whose value `bytes` encode. Differs from `row` only for a non-BOOL row whose name a
  // later entry repeats: the program then encodes the last such row's value, on purpose.
  int32_t valueRow = 0;
  std::string min;
  std::string max;
  std::string defaultValue;  // the template's DEFAULT
  bool editable = false;     // ENABLE reads "Yes"
  bool reached = true;       // false where a laid set did not reach the row (the program's red)

  bool differsFromDefault() const { return value != defaultValue; }
};

// The values a CRC stands for.
struct ValuesRecord {
  std::string vendor;   // the template's CRC/VENDOR,
  std::string device;   // CRC/DEVICE
  std::string release;  // and CRC/VERSION, as written
  uint32_t crc = 0;     // computed as Generate CRC computes it
  std::vector<RecordRow> rows;
};

// Runs Generate CRC over `grid` (CRC32temp and Buf change as they do there) and records every row.
// Expects an open template and a grid that Import filled. Throws what Generate CRC and the
// template readers throw (ConversionError, ElementAccessError, ListIndexError).
ValuesRecord recordValues(ProgramState& state, const MemoryGrid& grid);

// A parameter set's CRC/VALUE as the writer stores it, an unsigned 32-bit decimal; nullopt for
// any other text.
std::optional<uint32_t> storedCrc(std::string_view text);

// The CRC/VALUE text of the parameter set open in XMLDocument_Parameter, as it stands in the file.
std::string_view storedCrcText(const ProgramState& state);

// A row whose value text differs between two records of the same template.
struct RowChange {
  int32_t row;
  std::string name;
  std::string caption;
  std::string before;
  std::string after;
};

// The rows, in grid order, whose "Value" texts differ (compared exactly, as the program compares
// texts). Throws Error when the records do not have the same rows.
std::vector<RowChange> changedRows(const ValuesRecord& a, const ValuesRecord& b);

}  // namespace nx
