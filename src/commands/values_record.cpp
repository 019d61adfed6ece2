/*
 * Builds a record of what a computed CRC stands for, and compares such records. recordValues runs
 * generateCrc over the grid, then copies for each row from 1 the template's name, type and limits
 * together with the grid's caption and value, slicing the row's bytes from the CRC buffer.
 * storedCrcText and storedCrc read and parse the CRC a parameter set already holds. changedRows
 * pairs the rows of two records by position.
 */
#include "commands/values_record.h"

#include "base/errors.h"
#include "commands/encoding.h"
#include "model/template_reader.h"

namespace nx {

ValuesRecord recordValues(ProgramState& state, const MemoryGrid& grid) {
  ValuesRecord record;
  const CrcResult computed = generateCrc(state, grid);
  record.crc = computed.crc;

  const XmlDocument& vorlage = state.XMLDocument_Vorlage;
  record.vendor = Read_Vorlagen_CRC(vorlage, "VENDOR");
  record.device = Read_Vorlagen_CRC(vorlage, "DEVICE");
  record.release = Read_Vorlagen_CRC(vorlage, "VERSION");
  const int32_t rows = grid.rowCount();
  // A grid of n rows yields n - 1 records; with 0 or 1 rows the reserve is 0 rather than a
  // negative size.
  record.rows.reserve(static_cast<size_t>(rows > 1 ? rows - 1 : 0));
  for (int32_t r = 1; r < rows; ++r) {
    RecordRow row;
    row.row = r;
    row.name = Get_ParaName(vorlage, r);
    row.caption = grid.cell(0, r);
    row.type = Get_DatatypeOf(vorlage, r);
    row.value = grid.cell(1, r);
    // rowStarts[r - 1] and rowStarts[r] bound row r's bytes: with rowStarts {0, 4, 5}, row 1 gets
    // bytes 0 to 3 and row 2 gets byte 4.
    row.bytes.assign(computed.bytes.begin() + computed.rowStarts[static_cast<size_t>(r - 1)],
                     computed.bytes.begin() + computed.rowStarts[static_cast<size_t>(r)]);
    // The encoding reads a BOOL row's own cell, every other type the cell of the last entry of
    // the same name.
    row.valueRow = row.type == "BOOL" ? r : Vorlagenindex(vorlage, r);
    // The parameter reader is given r - 1 where Get_ParaName and Get_DatatypeOf are given r.
    row.min = Read_Vorlagenparameter(vorlage, r - 1, "MIN");
    row.max = Read_Vorlagenparameter(vorlage, r - 1, "MAX");
    row.defaultValue = Read_Vorlagenparameter(vorlage, r - 1, "DEFAULT");
    row.editable = Read_Vorlagenparameter(vorlage, r - 1, "ENABLE") == "Yes";
    row.reached = grid.shade(1, r) != Shade::Red;
    record.rows.push_back(std::move(row));
  }
  return record;
}

std::string_view storedCrcText(const ProgramState& state) {
  return state.XMLDocument_Parameter.root().child("CRC").child("VALUE").text();
}

std::optional<uint32_t> storedCrc(std::string_view text) {
  // UINT32_MAX has ten digits, so longer texts are rejected at once, and ten digits cannot
  // overflow the 64-bit sum.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    // Signs, spaces and any other non-digit reject the whole text.
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  // A ten-digit text such as "4294967296" fits in 64 bits but not in 32, so it is rejected here.
  if (v > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(v);
}

std::vector<RowChange> changedRows(const ValuesRecord& a, const ValuesRecord& b) {
  // Rows are paired by position, so both records need the same number of rows.
  if (a.rows.size() != b.rows.size())
    throw Error("The two records have " + std::to_string(a.rows.size()) + " and " +
                std::to_string(b.rows.size()) + " rows");
  std::vector<RowChange> changes;
  for (size_t i = 0; i < a.rows.size(); ++i) {
    const RecordRow& x = a.rows[i];
    const RecordRow& y = b.rows[i];
    if (x.value != y.value) changes.push_back({x.row, x.name, x.caption, x.value, y.value});
  }
  return changes;
}

}  // namespace nx
