/*
 * Tests the open and import commands against XML files written into a temporary folder. A template
 * is opened and refused or accepted by its header, then Import mode 1 lays its captions and
 * defaults into the grid. A parameter set opened afterwards is checked against that template, and
 * Import mode 2 overlays its values. The fixture's state, grid and message recorder live for the
 * whole test, so each later open replaces what an earlier one left, and a set can only be overlaid
 * after a template has been opened and imported.
 */
#include "commands/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "base/errors.h"
#include "commands/encoding.h"
#include "model/parameter_set.h"
#include "support/recording_messages.h"
#include "support/set_fixture.h"
#include "support/temp_folder.h"
#include "support/template_fixture.h"

namespace nx {
namespace {

using test::Entry;

// Each test gets a fresh ProgramState, MemoryGrid and RecordingMessages, which all the helper
// calls below share.
class CommandsTest : public nx::test::TempFolderTest {
 protected:
  std::string write(const std::string& name, const std::string& content) {
    // The loops below write every case under the same name, so they rely on put replacing the
    // earlier file's content.
    return put(name, content);
  }
  // Opens a template file the way the open command does; returns the outcome.
  OpenOutcome openTemplateFile(const std::string& xml) {
    OpenOutcome outcome = openTemplateDocument(state, write("template.xml", xml));
    // Import runs only after a successful open, so an exception a test expects from a broken entry
    // comes from this import and not from the open.
    if (outcome == OpenOutcome::Opened) Import(state, grid, messages, 1);
    return outcome;
  }
  // A set of the given vendor, described "my set"; `extra` goes into its header.
  static std::string setXml(const std::string& vendor, const std::vector<test::SetEntry>& entries,
                            const std::string& extra = "") {
    // A test passes a non-empty DEFAULT as `extra` to give a set the marker that makes it a
    // template.
    return test::parameterSetXml(
        entries, {.crc = "1", .vendor = vendor, .comment = "my set", .extra = extra});
  }

  // Replaced by each open in the same test, so a refused file must also leave no earlier template
  // active.
  ProgramState state;
  MemoryGrid grid;
  test::RecordingMessages messages;
};

// Each Entry gives name, type, default and, for BOOL, the min and max texts; the STRING row has no
// limits.
const std::vector<Entry> kThree = {{"Speed", "INT", "10", "0", "100"},
                                   {"Mode", "BOOL", "Off", "Off", "On"},
                                   {"Name", "STRING", "abc"}};

// Vendor text is compared without regard to case but untrimmed, so a leading blank is refused. An
// empty DEFAULT in the header, or none at all, marks a parameter set rather than a template. A
// file with no CRC header fails the vendor check first, which shows the vendor test runs before
// the marker test.
TEST_F(CommandsTest, TemplateHeaderTests) {
  struct Case {
    std::string xml;
    OpenOutcome outcome;
  } cases[] = {
      {test::templateXml(kThree, "BigEndian"), OpenOutcome::Opened},
      {test::templateXml(kThree, "", "norvexa"), OpenOutcome::Opened},
      {test::templateXml(kThree, "", " NORVEXA"), OpenOutcome::VendorRefused},
      {test::templateXml(kThree, "", "OTHER"), OpenOutcome::VendorRefused},
      {"<T><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT></DEFAULT></CRC></T>", OpenOutcome::NotATemplate},
      {"<T><CRC><VENDOR>NORVEXA</VENDOR></CRC><PARAMETER><A/></PARAMETER></T>",
       OpenOutcome::NotATemplate},
      {"<T><PARAMETER/></T>", OpenOutcome::VendorRefused},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(openTemplateFile(c.xml), c.outcome) << c.xml;
    // Refused files must leave no template active, even though an earlier case in the same loop
    // had opened one.
    EXPECT_EQ(state.XMLDocument_Vorlage.active(), c.outcome == OpenOutcome::Opened) << c.xml;
  }
  EXPECT_STREQ(refusalMessage(OpenOutcome::VendorRefused), "This Template is not allowed!");
  EXPECT_STREQ(refusalMessage(OpenOutcome::NotATemplate), "This Template is a set of parameter!");
}

// Cells are addressed column first: column 0 holds captions and column 1 holds values. Row 0 is a
// header row, so three entries give four rows. The fixture derives each caption from the entry
// name.
TEST_F(CommandsTest, ImportFillsCaptionsDefaultsAndShading) {
  ASSERT_EQ(openTemplateFile(test::templateXml(kThree, "BigEndian")), OpenOutcome::Opened);
  EXPECT_EQ(state.VORLAGEKNOTEN, 3);
  ASSERT_EQ(grid.rowCount(), 4);
  EXPECT_EQ(grid.cell(0, 1), "Speed caption");
  EXPECT_EQ(grid.cell(1, 1), "10");
  EXPECT_EQ(grid.cell(1, 2), "Off");
  EXPECT_EQ(grid.cell(1, 3), "abc");
  EXPECT_EQ(grid.shade(0, 2), Shade::Silver);
  EXPECT_EQ(grid.shade(1, 2), Shade::White);

  // A shorter template shrinks the grid.
  ASSERT_EQ(openTemplateFile(test::templateXml({{"A", "BYTE", "1"}}, "")), OpenOutcome::Opened);
  // One entry gives two rows, so importing a shorter template resizes the grid and drops the old
  // rows.
  EXPECT_EQ(grid.rowCount(), 2);
}

// Both forms, with no PARAMETER element and with an empty one, leave only the header row. The CRC
// over zero bytes is the untouched start register 0xFFFFFFFF.
TEST_F(CommandsTest, TemplateWithoutParametersHasNoRowAndTheEmptyCrc) {
  for (const char* xml :
       {"<T><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT>1</DEFAULT></CRC></T>",
        "<T><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT>1</DEFAULT><ENDIAN>BigEndian</ENDIAN>"
        "</CRC><PARAMETER/></T>"}) {
    ASSERT_EQ(openTemplateFile(xml), OpenOutcome::Opened) << xml;
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(generateCrc(state, grid).crc, 4294967295u);
  }
}

TEST_F(CommandsTest, DefaultsAreTakenUnchecked) {
  // Import copies the default text verbatim, blanks included. Parsing it as a number happens only
  // when a CRC is computed.
  ASSERT_EQ(openTemplateFile(test::templateXml({{"A", "INT", " 0x10 "}}, "")), OpenOutcome::Opened);
  EXPECT_EQ(grid.cell(1, 1), " 0x10 ");
}

// The comment node ends the import with ElementAccessError. Rows filled before it stay filled, and
// the template stays open.
TEST_F(CommandsTest, CommentEntryStopsImportWhereItStands) {
  std::string xml =
      "<T><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT>1</DEFAULT></CRC><PARAMETER>"
      "<A><CAPTION>a</CAPTION><DEFAULT>1</DEFAULT></A><!-- note --><B/></PARAMETER></T>";
  EXPECT_THROW(openTemplateFile(xml), ElementAccessError);
  EXPECT_TRUE(state.XMLDocument_Vorlage.active());
  EXPECT_EQ(grid.cell(0, 1), "a");
}

// Checks run in the order vendor, entry count, then template marker. A set with fewer or more
// entries than the template's three is WrongParameterSet. The template itself has the same vendor
// and count, so only its non-empty DEFAULT marker refuses it.
TEST_F(CommandsTest, ParameterSetChecksInOrder) {
  ASSERT_EQ(openTemplateFile(test::templateXml(kThree, "BigEndian")), OpenOutcome::Opened);
  const std::vector<test::SetEntry> three = {{"Speed", "1"}, {"Mode", "1"}, {"Name", "x"}};
  std::vector<test::SetEntry> threeAndMore = three;
  // nullopt writes the entry without a VALUE element.
  threeAndMore.push_back({"X", std::nullopt});
  struct Case {
    std::string xml;
    OpenOutcome outcome;
  } cases[] = {
      {setXml("NORVEXA", three), OpenOutcome::Opened},
      {setXml("norvexa", three), OpenOutcome::Opened},
      {setXml("OTHER", three), OpenOutcome::VendorRefused},
      {setXml("NORVEXA", {{"Speed", std::nullopt}}), OpenOutcome::WrongParameterSet},
      {setXml("NORVEXA", threeAndMore), OpenOutcome::WrongParameterSet},
      {setXml("NORVEXA", three, "<DEFAULT>1</DEFAULT>"), OpenOutcome::IsATemplate},
      {setXml("NORVEXA", three, "<DEFAULT/>"), OpenOutcome::Opened},
      // A template chosen as a set: vendor and count pass, the marker refuses it.
      {test::templateXml(kThree, ""), OpenOutcome::IsATemplate},
  };
  // Opening a set only checks and loads it; nothing reaches the grid until Import mode 2.
  for (const Case& c : cases)
    EXPECT_EQ(openParameterSetDocument(state, write("set.xml", c.xml)), c.outcome) << c.xml;
}

// A BOOL set value of "1" becomes the row's max text and "0" its min text. Any other text, or no
// VALUE at all, also gives the min text, whatever the template default was. Non-BOOL values are
// copied verbatim. An unknown entry name produces one message. Column 1 is first shaded red,
// header row included, and each matched row turns to Window, so the STRING row that no set entry
// named stays red.
TEST_F(CommandsTest, OverlayBoolValuesAndUnknownEntries) {
  ASSERT_EQ(openTemplateFile(test::templateXml({{"B1", "BOOL", "Off", "Off", "On"},
                                                {"B2", "BOOL", "On", "Off", "On"},
                                                {"B3", "BOOL", "On", "Off", "On"},
                                                {"B4", "BOOL", "On", "Off", "On"},
                                                {"I", "INT", "5"},
                                                {"S", "STRING", "keep"}},
                                               "")),
            OpenOutcome::Opened);
  const std::vector<test::SetEntry> entries = {{"B1", "1"},   {"B2", "0"},
                                               {"B3", "yes"}, {"B4", std::nullopt},
                                               {"I", "0x20"}, {"Unknown", "zz"}};
  ASSERT_EQ(openParameterSetDocument(state, write("set.xml", setXml("NORVEXA", entries))),
            OpenOutcome::Opened);
  Import(state, grid, messages, 2);
  EXPECT_EQ(grid.cell(1, 1), "On");
  EXPECT_EQ(grid.cell(1, 2), "Off");
  EXPECT_EQ(grid.cell(1, 3), "Off");
  EXPECT_EQ(grid.cell(1, 4), "Off");
  EXPECT_EQ(grid.cell(1, 5), "0x20");
  EXPECT_EQ(grid.cell(1, 6), "keep");
  EXPECT_EQ(grid.shade(1, 0), Shade::Red);
  EXPECT_EQ(grid.shade(1, 5), Shade::Window);
  EXPECT_EQ(grid.shade(1, 6), Shade::Red) << "a row no entry reached stays red";
  EXPECT_EQ(messages.shown, std::vector<std::string>{"The Parameters Unknown does not match"});
  // Read_Comment returns the COMMENT text from the open set's header.
  EXPECT_EQ(Read_Comment(state), "my set");
}

// Set entries are matched to template rows by name, not by position: B, written first, lands in
// row 2.
TEST_F(CommandsTest, OverlayInAnotherOrderUsesTheMatchedRow) {
  ASSERT_EQ(openTemplateFile(
                test::templateXml({{"I", "INT", "5"}, {"B", "BOOL", "Off", "Off", "On"}}, "")),
            OpenOutcome::Opened);
  ASSERT_EQ(openParameterSetDocument(state,
                                     write("set.xml", setXml("NORVEXA", {{"B", "1"}, {"I", "7"}}))),
            OpenOutcome::Opened);
  Import(state, grid, messages, 2);
  EXPECT_EQ(grid.cell(1, 1), "7");
  EXPECT_EQ(grid.cell(1, 2), "On");
  EXPECT_TRUE(messages.shown.empty());
}

// Both set entries named A resolve to row 2, the last template entry called A, so the first
// template row is never overwritten. The index counts rows from 1.
TEST_F(CommandsTest, ParameterindexTakesTheLastTemplateEntryOfAName) {
  ASSERT_EQ(openTemplateFile(test::templateXml({{"A", "INT", "1"}, {"A", "INT", "2"}}, "")),
            OpenOutcome::Opened);
  ASSERT_EQ(openParameterSetDocument(state,
                                     write("set.xml", setXml("NORVEXA", {{"A", "8"}, {"A", "9"}}))),
            OpenOutcome::Opened);
  EXPECT_EQ(Parameterindex(state, 0, messages), 2);
}

// A set whose root has no second child passes every open check, yet mode 2 changes no cell and
// shows no message.
TEST_F(CommandsTest, SetWithoutSecondRootChildOverlaysNothing) {
  ASSERT_EQ(openTemplateFile("<T><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT>1</DEFAULT></CRC></T>"),
            OpenOutcome::Opened);
  ASSERT_EQ(openParameterSetDocument(
                state, write("set.xml", "<S><CRC><VENDOR>NORVEXA</VENDOR></CRC></S>")),
            OpenOutcome::Opened);
  Import(state, grid, messages, 1);
  std::vector<std::string> before;
  for (int row = 0; row < grid.rowCount(); ++row) before.push_back(grid.cell(1, row));
  Import(state, grid, messages, 2);
  std::vector<std::string> after;
  for (int row = 0; row < grid.rowCount(); ++row) after.push_back(grid.cell(1, row));
  EXPECT_EQ(after, before);
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace nx
