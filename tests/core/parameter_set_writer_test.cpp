/*
 * Tests saveParameterSet and the rules around it. Covered: the exact document it writes, a round
 * trip that opens the saved set in a second ProgramState over the same template, how BOOL cells
 * are stored, repeated names, a template without entries, and saves refused before any byte is
 * written. Further tests cover a write that fails halfway and the checks for description length,
 * file-name length, the .xml extension and the status line. The fixture's openTemplate must run
 * first, because reopen opens the template at templatePath again.
 */
#include "commands/parameter_set_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "base/utf8.h"
#include "commands/commands.h"
#include "commands/encoding.h"
#include "model/parameter_set.h"
#include "support/faulty_files.h"
#include "support/recording_messages.h"
#include "support/temp_folder.h"
#include "support/template_fixture.h"

namespace nx {
namespace {

namespace fs = std::filesystem;
using test::Entry;

// templatePath is set by openTemplate and reused by reopen, so reopen is valid only after
// openTemplate.
class ParameterSetWriterTest : public test::TempFolderTest {
 protected:
  // Opens the template as "Open XML template" does.
  void openTemplate(const std::string& xml) {
    templatePath = put("template.xml", xml);
    ASSERT_EQ(openTemplateDocument(state, templatePath), OpenOutcome::Opened);
    // Import mode 1 fills the grid with defaults, which tests then edit before saving.
    Import(state, grid, messages, 1);
  }
  // A fresh program opens the same template and lays the set at `path` over it.
  struct Reopened {
    std::vector<std::string> values;
    std::vector<Shade> shades;
    std::string comment;
    std::vector<std::string> messages;
  };
  // The fresh state goes through the same sequence a user would: template, mode 1, set, mode 2.
  // Values and shades are collected from row 1 on, so index 0 is the first entry.
  Reopened reopen(const std::string& path) {
    ProgramState other;
    MemoryGrid otherGrid;
    test::RecordingMessages otherMessages;
    Reopened result;
    EXPECT_EQ(openTemplateDocument(other, templatePath), OpenOutcome::Opened);
    Import(other, otherGrid, otherMessages, 1);
    EXPECT_EQ(openParameterSetDocument(other, path), OpenOutcome::Opened);
    Import(other, otherGrid, otherMessages, 2);
    for (int r = 1; r < otherGrid.rowCount(); ++r) {
      result.values.push_back(otherGrid.cell(1, r));
      result.shades.push_back(otherGrid.shade(1, r));
    }
    result.comment = Read_Comment(other);
    result.messages = otherMessages.shown;
    return result;
  }
  // Column 1 from row 1 on: the values as they will be saved.
  std::vector<std::string> values() const {
    std::vector<std::string> result;
    for (int r = 1; r < grid.rowCount(); ++r) result.push_back(grid.cell(1, r));
    return result;
  }

  std::string templatePath;
  ProgramState state;
  MemoryGrid grid;
  test::RecordingMessages messages;
};

// The four-row worked example and a STRING row, which adds no byte.
std::vector<Entry> workedAndText() {
  // The STRING row adds no byte to the CRC, so the saved CRC equals the plain worked example's.
  std::vector<Entry> entries = test::workedEntries();
  entries.push_back({"S", "STRING", "text"});
  return entries;
}
const std::vector<Entry> kWorked = workedAndText();

// The vendor is copied as the template spells it, here in lower case. VALUE is the decimal CRC of
// the current cells, 548538125, the same big-endian worked value the encoding tests give.
// Less-than, greater-than and ampersand are escaped; double quotes are not. Each level indents by
// two spaces.
TEST_F(ParameterSetWriterTest, WritesTheWholeDocument) {
  openTemplate(test::templateXml(kWorked, "BigEndian", "norvexa"));
  grid.setCell(1, 5, "a<b & \"c\" Grüße");
  // Set to a different value so that the check on CRC32temp afterwards can tell the save's own CRC
  // from this one.
  state.CRC32temp = 7;  // an earlier Generate CRC; the save computes its own
  std::string path = (dir / "set.xml").string();
  saveParameterSet(state, grid, messages, path, "Größe <1> & more");

  EXPECT_EQ(read(path),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!-- Actual XML file to set the parameters-->\n"
            "<IPAR_CRC>\n"
            "  <CRC>\n"
            "    <VALUE>548538125</VALUE>\n"
            "    <VERSION>1.0</VERSION>\n"
            "    <DEVICE>Dev</DEVICE>\n"
            "    <VENDOR>norvexa</VENDOR>\n"
            "    <COMMENT>Größe &lt;1&gt; &amp; more</COMMENT>\n"
            "  </CRC>\n"
            "  <PARAMETER>\n"
            "    <B>\n"
            "      <VALUE>1</VALUE>\n"
            "    </B>\n"
            "    <Y>\n"
            "      <VALUE>5</VALUE>\n"
            "    </Y>\n"
            "    <I>\n"
            "      <VALUE>1000</VALUE>\n"
            "    </I>\n"
            "    <L>\n"
            "      <VALUE>100000</VALUE>\n"
            "    </L>\n"
            "    <S>\n"
            "      <VALUE>a&lt;b &amp; \"c\" Grüße</VALUE>\n"
            "    </S>\n"
            "  </PARAMETER>\n"
            "</IPAR_CRC>\n");
  // After a successful save, CRC32temp holds the CRC that was written. The written document stays
  // active with its path, and its COMMENT reads back unescaped.
  EXPECT_EQ(state.CRC32temp, test::kWorkedCrc);
  EXPECT_TRUE(messages.shown.empty());
  ASSERT_TRUE(state.XMLDocument_Parameter_speichern.active());
  EXPECT_EQ(state.XMLDocument_Parameter_speichern.fileName(), path);
  EXPECT_EQ(state.XMLDocument_Parameter_speichern.root().child("CRC").child("COMMENT").text(),
            "Größe <1> & more");
}

// Values with a leading blank, markup characters, non-ASCII text and blanks only all return byte
// for byte. Every row comes back shaded Window, so every entry was matched.
TEST_F(ParameterSetWriterTest, RoundTripGivesTheSameGridAndTheCrcOfTheStoredValues) {
  openTemplate(test::templateXml({{"Speed", "INT", "10", "0", "100"},
                                  {"Ratio", "FLOAT", "15", "0", "100"},
                                  {"Mode", "BOOL", "Off", "Off", "On"},
                                  {"Name", "STRING", "abc"},
                                  {"Empty", "STRING", ""},
                                  {"Mask", "UINT", "0x10"},
                                  {"Blanks", "STRING", "x"}},
                                 ""));
  uint32_t before = generateCrc(state, grid).crc;
  // Edited after Generate CRC: the stored CRC must be that of these values, not `before`.
  grid.setCell(1, 1, " 42");
  grid.setCell(1, 3, "On");
  grid.setCell(1, 4, "<tag> & \xE2\x9C\x93 \xC3\xA4\xC3\xB6\xC3\xBC");
  // Blanks only: as plain text a reader would drop them like the space between elements.
  grid.setCell(1, 7, "   ");
  std::vector<std::string> saved = values();
  std::string path = (dir / "set.xml").string();
  saveParameterSet(state, grid, messages, path, "Zwei & <drei> \xE2\x82\xAC");

  Reopened back = reopen(path);
  EXPECT_EQ(back.values, saved);
  EXPECT_EQ(back.shades, std::vector<Shade>(saved.size(), Shade::Window));
  EXPECT_EQ(back.comment, "Zwei & <drei> \xE2\x82\xAC");
  EXPECT_TRUE(back.messages.empty());

  // The same grid's CRC must equal the stored VALUE, which shows the save used the edited cells.
  uint32_t now = generateCrc(state, grid).crc;
  EXPECT_NE(now, before);
  XmlDocument doc;
  doc.load(path);
  EXPECT_EQ(doc.root().child("CRC").child("VALUE").text(), std::to_string(now));
}

// The two files are byte-identical, and the folder holds only the template and the set, so no side
// file is left behind.
TEST_F(ParameterSetWriterTest, SavingTwiceToOneFileGivesIdenticalFiles) {
  openTemplate(test::templateXml(kWorked, "BigEndian"));
  std::string path = (dir / "set.xml").string();
  saveParameterSet(state, grid, messages, path, "same");
  std::string first = read(path);
  saveParameterSet(state, grid, messages, path, "same");
  EXPECT_EQ(read(path), first);
  EXPECT_EQ(names(), (std::set<std::string>{"set.xml", "template.xml"}));
}

// A cell equal to the max text stores "1" and one equal to the min text stores "0", compared
// without trimming or case folding. When both limits are the same text it stores "1". Any other
// cell stores no VALUE and adds one "Tabular value False!" message, three here, and reopening
// turns the missing VALUE into the min text.
TEST_F(ParameterSetWriterTest, BoolRowsStoreOneZeroOrNoValue) {
  struct Case {
    Entry entry;
    std::string cell;
    const char* stored;  // nullptr: no VALUE and the message
    std::string reopened;
  } cases[] = {
      {{"MaxText", "BOOL", "", "Off", "On"}, "On", "1", "On"},
      {{"MinText", "BOOL", "", "Off", "On"}, "Off", "0", "Off"},
      {{"BothEqual", "BOOL", "", "Same", "Same"}, "Same", "1", "Same"},
      {{"WrongCase", "BOOL", "", "Off", "On"}, "on", nullptr, "Off"},
      {{"Blank", "BOOL", "", "Off", "On"}, "", nullptr, "Off"},
      {{"Padded", "BOOL", "", "Off", "On"}, "On ", nullptr, "Off"},
  };
  std::vector<Entry> entries;
  for (const Case& c : cases) entries.push_back(c.entry);
  openTemplate(test::templateXml(entries, ""));
  // Cells are set after import, case i going to row i + 1.
  for (size_t i = 0; i < std::size(cases); ++i)
    grid.setCell(1, static_cast<int>(i) + 1, cases[i].cell);

  std::string path = (dir / "set.xml").string();
  saveParameterSet(state, grid, messages, path, "bools");
  EXPECT_EQ(messages.shown, std::vector<std::string>(3, "Tabular value False!"));

  XmlDocument doc;
  doc.load(path);
  XmlNode parameters = doc.root().child("PARAMETER");
  Reopened back = reopen(path);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    XmlNode value = parameters.child(c.entry.name).child("VALUE");
    if (c.stored) {
      EXPECT_EQ(value.text(), c.stored) << c.entry.name;
    } else {
      EXPECT_FALSE(value.exists()) << c.entry.name;
    }
    EXPECT_EQ(back.values[i], c.reopened) << c.entry.name;
  }
}

// Unlike the CRC encoding, which uses the last row's value for a shared name, the saved file keeps
// each row's own value in template order.
TEST_F(ParameterSetWriterTest, RepeatedNamesEachKeepTheirOwnRowsValue) {
  openTemplate(test::templateXml({{"A", "INT", "1"}, {"A", "INT", "2"}, {"B", "STRING", "x"}}, ""));
  std::string path = (dir / "set.xml").string();
  saveParameterSet(state, grid, messages, path, "twins");
  XmlDocument doc;
  doc.load(path);
  XmlNode parameters = doc.root().child("PARAMETER");
  std::vector<std::string> stored;
  for (int64_t i = 0; i < parameters.childCount(); ++i) {
    XmlNode e = parameters.childAt(i);
    stored.push_back(std::string(e.name()) + "=" + std::string(e.child("VALUE").text()));
  }
  EXPECT_EQ(stored, (std::vector<std::string>{"A=1", "A=2", "B=x"}));
}

// No bytes give the CRC 4294967295, the PARAMETER element is written self-closed, and reopening
// gives no rows.
TEST_F(ParameterSetWriterTest, TemplateWithoutParametersGivesAnEmptyParameterElement) {
  openTemplate("<T><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT>1</DEFAULT></CRC></T>");
  std::string path = (dir / "set.xml").string();
  saveParameterSet(state, grid, messages, path, "none");
  EXPECT_NE(read(path).find("<VALUE>4294967295</VALUE>"), std::string::npos);
  EXPECT_NE(read(path).find("<PARAMETER />"), std::string::npos);
  EXPECT_EQ(reopen(path).values, std::vector<std::string>{});
}

// Each of these must stop the save before anything is written, the earlier file kept.
TEST_F(ParameterSetWriterTest, SavesThatCannotSucceedWriteNothing) {
  const std::string earlier = "earlier content\n";
  // One template entry with CAPTION, DEFAULT and TYPE children, all built from the arguments.
  auto row = [](const std::string& name, const std::string& type, const std::string& value) {
    return "<" + name + "><CAPTION>" + name + "</CAPTION><DEFAULT>" + value + "</DEFAULT><TYPE>" +
           type + "</TYPE></" + name + ">";
  };
  auto tpl = [](const std::string& entries) {
    return "<T><CRC><VENDOR>NORVEXA</VENDOR><VERSION>1</VERSION><DEFAULT>1</DEFAULT></CRC>"
           "<PARAMETER>" +
           entries + "</PARAMETER></T>";
  };
  struct Case {
    std::string label;
    std::string templateXml;
    std::vector<std::string> cells;  // rows 1…; the template's entries need not be importable
    std::string description;
    std::string error;  // a part of the message
  } cases[] = {
      {"comment among the entries",
       tpl(row("A", "INT", "1") + "<!-- note -->" + row("B", "INT", "2")),
       {"1", "", "2"},
       "ok",
       "entry 2 \"#comment\""},
      {"processing instruction among the entries",
       tpl(row("A", "INT", "1") + "<?pi data?>"),
       {"1", ""},
       "ok",
       "entry 2 \"pi\""},
      {"CDATA among the entries",
       tpl("<![CDATA[x]]>" + row("A", "INT", "1")),
       {"", "1"},
       "ok",
       "entry 1 \"#cdata-section\""},
      {"value that is not integer text",
       tpl(row("A", "BYTE", "1") + row("B", "INT", "2")),
       {"1", "12abc"},
       "ok",
       "row 2 (B) cannot be encoded for the CRC: ''12abc'' ist kein gültiger Integer-Wert; the "
       "parameter set was not saved"},
      // The cell rules accept it, the encoding cannot: no set whose CRC cannot be computed.
      {"fractional FLOAT value",
       tpl(row("F", "FLOAT", "1")),
       {"1.5"},
       "ok",
       "row 1 (F) cannot be encoded for the CRC: ''1.5'' ist kein gültiger Integer-Wert; the "
       "parameter set was not saved"},
      {"control character in a value",
       tpl(row("S", "STRING", "x")),
       {"a\x01"
        "b"},
       "ok",
       "row 1 (S)"},
      // A reader turns CR into LF: the value would not come back as stored.
      {"carriage return in a value", tpl(row("S", "STRING", "x")), {"a\rb"}, "ok", "row 1 (S)"},
      {"carriage return in the description",
       tpl(row("S", "STRING", "x")),
       {"x"},
       "two\r\nlines",
       "description"},
      {"bytes that are not UTF-8 in a value",
       tpl(row("S", "STRING", "x")),
       {"\xC3("},
       "ok",
       "row 1 (S)"},
      {"control character in the description",
       tpl(row("S", "STRING", "x")),
       {"x"},
       "bad\x1F",
       "description"},
      {"surrogate encoded in the description",
       tpl(row("S", "STRING", "x")),
       {"x"},
       "\xED\xA0\x80",
       "description"},
  };
  for (const Case& c : cases) {
    std::string path = put("set.xml", earlier);
    ProgramState s;
    // A marker value: the refused save must leave it unchanged.
    s.CRC32temp = 99;
    // The template is loaded straight from text without Import, and the grid is sized and filled
    // by hand. Row count is cells plus one for the header row. Entries that Import would reject
    // therefore still reach the save's own checks.
    s.XMLDocument_Vorlage.loadFromBuffer(c.templateXml, "t.xml");
    MemoryGrid g;
    g.setRowCount(static_cast<int>(c.cells.size()) + 1);
    for (size_t i = 0; i < c.cells.size(); ++i) g.setCell(1, static_cast<int>(i) + 1, c.cells[i]);
    test::RecordingMessages m;
    // Each refusal must throw an Error naming the place: the entry position and node name, the row
    // and its name, or "description". Afterwards the earlier file is unchanged, no other file
    // exists, CRC32temp is still 99, no save document is active and no message was shown.
    try {
      saveParameterSet(s, g, m, path, c.description);
      ADD_FAILURE() << c.label << ": saved";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
          << c.label << ": " << e.what();
    }
    EXPECT_EQ(read(path), earlier) << c.label;
    EXPECT_EQ(names(), std::set<std::string>{"set.xml"}) << c.label;
    EXPECT_EQ(s.CRC32temp, 99u) << c.label;
    EXPECT_FALSE(s.XMLDocument_Parameter_speichern.active()) << c.label;
    EXPECT_TRUE(m.shown.empty()) << c.label;
  }
}

// FaultyFiles reports ENOSPC at the write step, so the save throws FileError. The first file's
// content survives with no leftover file, and the kept save document still holds the first save's
// comment.
TEST_F(ParameterSetWriterTest, FailedWriteKeepsTheEarlierFileAndTheSetSavedLast) {
  openTemplate(test::templateXml(kWorked, "BigEndian"));
  std::string path = (dir / "set.xml").string();
  saveParameterSet(state, grid, messages, path, "first");
  std::string first = read(path);

  grid.setCell(1, 2, "6");
  test::FaultyFiles diskFull(
      [](test::FileStep s) { return s == test::FileStep::Write ? ENOSPC : 0; });
  EXPECT_THROW(saveParameterSet(state, grid, messages, path, "second", diskFull), FileError);
  EXPECT_EQ(read(path), first);
  EXPECT_EQ(names(), (std::set<std::string>{"set.xml", "template.xml"}));
  EXPECT_EQ(state.XMLDocument_Parameter_speichern.root().child("CRC").child("COMMENT").text(),
            "first");
}

// A description needs at least two characters, counted as UTF-8 code points, and blanks count. One
// two-byte letter is refused, while "Größe" counts 5.
TEST(SaveRules, Description) {
  struct Case {
    std::string text;
    bool accepted;
  } cases[] = {{"", false},  {"a", false}, {"\xC3\xA4", false},
               {"ab", true}, {"  ", true}, {"\xC3\xA4\xC3\xB6", true}};
  for (const Case& c : cases) EXPECT_EQ(descriptionAccepted(c.text), c.accepted) << c.text;
  EXPECT_EQ(characterCount("Gr\xC3\xBC\xC3\x9F"
                           "e"),
            5u);
}

// Folders are dropped from the path. Then the first dot and up to three characters after it are
// removed, and at least two characters must remain. "a.bcdefg" leaves "aefg" and passes; "a.bcd"
// leaves "a" and fails. "ab.c" keeps "ab" because only one character follows the dot. Characters
// are counted as code points, so "é.xml" fails.
TEST(SaveRules, FileName) {
  struct Case {
    std::string path;
    bool accepted;
  } cases[] = {
      {"a.xml", false},
      {"a", false},
      {"ab.xml", true},
      {"ab", true},
      {".xml", false},
      {"/tmp/long.name/a.xml", false},
      {"/tmp/x/ab.XML", true},
      {"a.b.xml", true},  // ".b.x" goes, "aml" stays
      {"a.bcd", false},
      {"a.bcdefg", true},
      {"ab.c", true},
      {"\xC3\xA9.xml", false},
      {"\xC3\xA9\xC3\xA9.xml", true},
  };
  for (const Case& c : cases) EXPECT_EQ(fileNameAccepted(c.path), c.accepted) << c.path;
}

// Only the file name's last extension is replaced, with lower-case ".xml". A trailing dot or no
// extension just gains ".xml", and a dot inside a folder name is left alone.
TEST(SaveRules, XmlExtension) {
  struct Case {
    std::string path;
    std::string expected;
  } cases[] = {
      {"Set.XML", "Set.xml"},
      {"Set.txt", "Set.xml"},
      {"set.xml", "set.xml"},
      {"set", "set.xml"},
      {"set.", "set.xml"},
      {"set.tar.gz", "set.tar.xml"},
      {"/data/old.txt/set", "/data/old.txt/set.xml"},
      {"/data/old.txt/set.txt", "/data/old.txt/set.xml"},
      {"/data/old.xml/Set.Xml", "/data/old.xml/Set.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(withXmlExtension(c.path), c.expected) << c.path;
}

// Only the base names appear, joined by two spaces, a slash and two spaces.
TEST(SaveRules, StatusTextNamesBothFilesWithoutFolders) {
  EXPECT_EQ(statusText("/x/y/Drive.xml", "/z/My set.xml"),
            "Template: Drive.xml  /  Parameter set: My set.xml");
  EXPECT_EQ(statusText("Drive.xml", "set.xml"), "Template: Drive.xml  /  Parameter set: set.xml");
}

}  // namespace
}  // namespace nx
