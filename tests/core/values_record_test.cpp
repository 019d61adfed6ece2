/*
 * Checks recordValues, which describes an opened template and grid row by row. Each RecordRow
 * carries the entry's texts, the bytes it adds to the CRC buffer and the row those bytes were
 * encoded from. The record also holds the header texts and the CRC. A set opened and imported
 * after the template marks which rows it reached. changedRows compares two records row by row, and
 * storedCrc parses a stored CRC text.
 */
#include "commands/values_record.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "commands/commands.h"
#include "commands/encoding.h"
#include "support/byte_text.h"
#include "support/recording_messages.h"
#include "support/temp_folder.h"
#include "support/template_fixture.h"

namespace nx {
namespace {

using test::Entry;

using test::hex;

TEST(ValuesRecord, EachRowHoldsItsOwnSliceOfTheBufferTheCrcRanOver) {
  ProgramState state;
  MemoryGrid grid;
  // Big-endian worked bytes: Yes against min No and max Yes encodes 01; BYTE -1 is FF; INT 1000 is
  // 0x03E8; DOUBLE -2 is eight two's-complement bytes ending in FE. STRING and the unknown type
  // int add nothing.
  const std::string xml = test::templateXml({{"On", "BOOL", "Yes", "No", "Yes", "No", "Switch"},
                                             {"Small", "BYTE", "-1", "-5", "5"},
                                             {"Text", "STRING", "a &lt; b"},
                                             {"Word", "INT", "1000", "0", "2000"},
                                             {"Odd", "int", "7"},
                                             {"Wide", "DOUBLE", "-2"}},
                                            "BigEndian");
  test::openTemplate(state, grid, xml);
  ValuesRecord record = recordValues(state, grid);
  struct Case {
    const char* type;
    const char* bytes;
  } expected[] = {{"BOOL", "01"},   {"BYTE", "FF"}, {"STRING", ""},
                  {"INT", "03 E8"}, {"int", ""},    {"DOUBLE", "FF FF FF FF FF FF FF FE"}};
  ASSERT_EQ(record.rows.size(), std::size(expected));
  std::vector<uint8_t> joined;
  for (size_t i = 0; i < record.rows.size(); ++i) {
    const RecordRow& row = record.rows[i];
    EXPECT_EQ(row.row, static_cast<int32_t>(i + 1));
    EXPECT_EQ(row.type, expected[i].type) << "row " << row.row;
    EXPECT_EQ(hex(row.bytes), expected[i].bytes) << "row " << row.row;
    EXPECT_EQ(row.valueRow, row.row);
    EXPECT_TRUE(row.reached);
    EXPECT_FALSE(row.differsFromDefault());
    joined.insert(joined.end(), row.bytes.begin(), row.bytes.end());
  }
  // The row slices joined give the whole CRC buffer except its first byte, which belongs to no
  // row.
  EXPECT_EQ(joined, std::vector<uint8_t>(state.Buf.begin() + 1, state.Buf.end()));
  ProgramState again;
  MemoryGrid same;
  test::openTemplate(again, same, xml);
  // A second, independent open must give the same CRC, so the record's CRC is the one Generate CRC
  // computes.
  EXPECT_EQ(record.crc, generateCrc(again, same).crc);

  const RecordRow& first = record.rows[0];
  EXPECT_EQ(first.name, "On");
  EXPECT_EQ(first.caption, "Switch");
  EXPECT_EQ(first.value, "Yes");
  EXPECT_EQ(first.min, "No");
  EXPECT_EQ(first.max, "Yes");
  EXPECT_EQ(first.defaultValue, "Yes");
  // The sixth Entry field, No, makes row 1 read-only; row 2 gives no such field and stays
  // editable.
  EXPECT_FALSE(first.editable) << "ENABLE No";
  EXPECT_TRUE(record.rows[1].editable);
  // The template's escaped text is stored as read, with the entity expanded.
  EXPECT_EQ(record.rows[2].value, "a < b");
  EXPECT_EQ(record.device, "Dev");
  EXPECT_EQ(record.release, "1.0");
  EXPECT_EQ(record.vendor, "NORVEXA");
}

// Where names repeat, the program takes the TYPE of the first entry and a non-BOOL value from the
// row of the last; the record says so instead of pairing a value with bytes of another.
TEST(ValuesRecord, RepeatedNamesShowWhichRowTheBytesEncode) {
  ProgramState state;
  MemoryGrid grid;
  test::openTemplate(state, grid,
                     test::templateXml({{"A", "INT", "1"},
                                        {"F", "BOOL", "On", "Off", "On"},
                                        {"A", "LONG", "2"},
                                        {"F", "BOOL", "Off", "Off", "On"}},
                                       "BigEndian"));
  // Rows are A INT 1, F On, A LONG 2, F Off. Both A rows report INT and encode the value 2 in two
  // bytes taken from row 3.
  ValuesRecord record = recordValues(state, grid);
  ASSERT_EQ(record.rows.size(), 4u);
  EXPECT_EQ(record.rows[0].type, "INT");
  EXPECT_EQ(record.rows[0].value, "1");
  EXPECT_EQ(record.rows[0].valueRow, 3);
  EXPECT_EQ(hex(record.rows[0].bytes), "00 02");
  EXPECT_EQ(record.rows[2].type, "INT");
  EXPECT_EQ(record.rows[2].valueRow, 3);
  EXPECT_EQ(hex(record.rows[2].bytes), "00 02");
  // A BOOL row encodes its own cell.
  EXPECT_EQ(record.rows[1].valueRow, 2);
  EXPECT_EQ(hex(record.rows[1].bytes), "01");
  EXPECT_EQ(record.rows[3].valueRow, 4);
  EXPECT_EQ(hex(record.rows[3].bytes), "00");
}

TEST(ValuesRecord, AValueThatCannotBeEncodedGivesNoRecord) {
  ProgramState state;
  MemoryGrid grid;
  test::openTemplate(state, grid, test::templateXml({{"P", "LONG", "1.5"}}, ""));
  // A LONG cannot take 1.5, so the whole call throws instead of returning the rows before the
  // failing one.
  EXPECT_THROW(recordValues(state, grid), ConversionError);
}

class ValuesRecordSet : public nx::test::TempFolderTest {};

TEST_F(ValuesRecordSet, RowsTheSetDidNotReachAndChangedRows) {
  std::string tpl = put("t.xml", test::templateXml({{"Speed", "INT", "10", "0", "100"},
                                                    {"Mode", "BOOL", "Off", "Off", "On"},
                                                    {"Name", "STRING", "abc"}},
                                                   ""));
  // Each call starts from a fresh state. The template is opened and imported as step 1 before the
  // set is opened and imported as step 2.
  auto record = [&](const std::string& entries) {
    ProgramState state;
    MemoryGrid grid;
    test::RecordingMessages messages;
    EXPECT_EQ(openTemplateDocument(state, tpl), OpenOutcome::Opened);
    Import(state, grid, messages, 1);
    std::string set = put("s.xml", "<IPAR_CRC><CRC><VENDOR>NORVEXA</VENDOR></CRC><PARAMETER>" +
                                       entries + "</PARAMETER></IPAR_CRC>");
    EXPECT_EQ(openParameterSetDocument(state, set), OpenOutcome::Opened);
    Import(state, grid, messages, 2);
    return recordValues(state, grid);
  };
  // Name is not reached: the set names an entry the template lacks.
  ValuesRecord a = record("<Speed><VALUE>10</VALUE></Speed><Mode><VALUE>1</VALUE></Mode><X/>");
  EXPECT_TRUE(a.rows[0].reached);
  EXPECT_TRUE(a.rows[1].reached);
  EXPECT_FALSE(a.rows[2].reached);
  EXPECT_EQ(a.rows[2].value, "abc");
  EXPECT_FALSE(a.rows[0].differsFromDefault());
  EXPECT_TRUE(a.rows[1].differsFromDefault());

  ValuesRecord b = record(
      "<Speed><VALUE>0x0A</VALUE></Speed><Mode><VALUE>1</VALUE></Mode><Name><VALUE>abc</VALUE>"
      "</Name>");
  // Compared as texts, as the program compares them: 0x0A is not 10, though the bytes agree.
  std::vector<RowChange> changes = changedRows(a, b);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].row, 1);
  EXPECT_EQ(changes[0].name, "Speed");
  EXPECT_EQ(changes[0].before, "10");
  EXPECT_EQ(changes[0].after, "0x0A");
  // Both 0x0A and 10 encode the same two bytes, so the CRCs agree although changedRows reports row
  // 1.
  EXPECT_EQ(a.crc, b.crc);
  EXPECT_TRUE(changedRows(b, b).empty());

  ValuesRecord shorter = b;
  shorter.rows.pop_back();
  // Records with different row counts cannot be paired, so the call throws.
  EXPECT_THROW(changedRows(a, shorter), Error);
}

TEST(ValuesRecord, StoredCrcTakesOnlyWhatTheWriterWrites) {
  struct Case {
    const char* text;
    std::optional<uint32_t> value;
  } cases[] = {
      {"0", 0u},
      {"3356800714", 3356800714u},
      {"4294967295", 4294967295u},
      {"0000000012", 12u},
      {"4294967296", std::nullopt},
      {"00000000012", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"0x10", std::nullopt},
  };
  // Only one to ten decimal digits within 32 bits pass. Ten-digit 0000000012 gives 12, while
  // eleven digits fail even though the value fits. 4294967296 overflows, and signs, blanks, hex or
  // empty text fail.
  for (const Case& c : cases) EXPECT_EQ(storedCrc(c.text), c.value) << "\"" << c.text << "\"";
}

}  // namespace
}  // namespace nx
