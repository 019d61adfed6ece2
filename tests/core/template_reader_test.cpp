/*
 * Checks the template reader's free lookups and vendor matching against small XML documents loaded
 * from memory into the fixture's document. Each case reloads that document, so a query sees only
 * its own text. The tests pin down four rules. An unloaded document answers empty, kTypeNone or
 * false. TYPE and ENDIAN texts match exactly. Repeated names take the type and the value from
 * different rows. A comment node takes a parameter row of its own.
 */
#include "model/template_reader.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace nx {
namespace {

class TemplateReaderTest : public ::testing::Test {
 protected:
  // Each call replaces whatever the fixture's document held, so looped cases never see an earlier
  // case's entries.
  void load(std::string_view xml) { vorlage.loadFromBuffer(xml, "t.xml"); }
  XmlDocument vorlage;
};

// Nothing was loaded here: every lookup, whatever the index or name, answers empty, kTypeNone or
// false instead of throwing.
TEST_F(TemplateReaderTest, ClosedTemplateAnswersEmpty) {
  EXPECT_EQ(Read_Vorlagenparameter(vorlage, 0, "CAPTION"), "");
  EXPECT_EQ(Read_Vorlagen_CRC(vorlage, "DEVICE"), "");
  EXPECT_EQ(Get_ParaName(vorlage, 1), "");
  EXPECT_EQ(Get_Datatype(vorlage, "A"), "");
  EXPECT_EQ(Get_Parametertype(vorlage, "A"), kTypeNone);
  EXPECT_FALSE(Get_Endian(vorlage));
}

// The eight integer types share code 1, FLOAT is 2, STRING 3 and BOOL 4. Lower case, a blank on
// either side, an empty text or an unknown name all give 0.
TEST_F(TemplateReaderTest, TypeCodesAreExact) {
  struct Case {
    const char* type;
    int32_t code;
  } cases[] = {{"BYTE", 1},  {"UBYTE", 1},  {"INT", 1},    {"UINT", 1},
               {"LONG", 1},  {"ULONG", 1},  {"DOUBLE", 1}, {"UDOUBLE", 1},
               {"FLOAT", 2}, {"STRING", 3}, {"BOOL", 4},   {"int", 0},
               {" INT", 0},  {"INT ", 0},   {"", 0},       {"REAL", 0}};
  for (const Case& c : cases) {
    load(std::string("<T><PARAMETER><A><TYPE>") + c.type + "</TYPE></A></PARAMETER></T>");
    EXPECT_EQ(Get_Parametertype(vorlage, "A"), c.code) << "'" << c.type << "'";
  }
  load("<T><PARAMETER><A/></PARAMETER></T>");
  EXPECT_EQ(Get_Parametertype(vorlage, "A"), 0) << "missing TYPE";
}

TEST_F(TemplateReaderTest, EndianIsExactlyBigEndian) {
  struct Case {
    const char* header;
    bool big;
  } cases[] = {{"<ENDIAN>BigEndian</ENDIAN>", true},
               {"<ENDIAN>bigendian</ENDIAN>", false},
               {"<ENDIAN>BigEndian </ENDIAN>", false},
               {"<ENDIAN>LittleEndian</ENDIAN>", false},
               {"<ENDIAN/>", false},
               {"", false}};
  for (const Case& c : cases) {
    load(std::string("<T><CRC>") + c.header + "</CRC></T>");
    EXPECT_EQ(Get_Endian(vorlage), c.big) << c.header;
  }
}

// Rows are A, B, A. The TYPE comes from row 1 (INT), while Vorlagenindex sends row 1 to row 3, the
// last row named A. Row 2, whose name is unique, maps to itself.
TEST_F(TemplateReaderTest, SharedNamesTypeFromFirstRowFromLast) {
  load(
      "<T><PARAMETER><A><TYPE>INT</TYPE></A><B><TYPE>BYTE</TYPE></B><A><TYPE>LONG</TYPE></A>"
      "</PARAMETER></T>");
  EXPECT_EQ(Get_Datatype(vorlage, "A"), "INT");
  EXPECT_EQ(Vorlagenindex(vorlage, 1), 3);
  EXPECT_EQ(Vorlagenindex(vorlage, 2), 2);
  EXPECT_EQ(Vorlagenindex(vorlage, 3), 3);
  EXPECT_EQ(Get_ParaName(vorlage, 3), "A");
}

// Read_Vorlagenparameter counts rows from zero while Get_ParaName counts from one. Index 1 is the
// comment row, whose CAPTION lookup throws. Index 2 is B, whose missing TOOLTIP answers empty.
// Index 3 lies past the three rows.
TEST_F(TemplateReaderTest, CommentEntryTakesARowAndFailsOnCaption) {
  load("<T><PARAMETER><A><CAPTION>a</CAPTION></A><!-- x --><B/></PARAMETER></T>");
  EXPECT_EQ(entryCount(vorlage), 3);
  EXPECT_EQ(Get_ParaName(vorlage, 2), "#comment");
  EXPECT_EQ(Get_Parametertype(vorlage, "#comment"), kTypeNone);
  EXPECT_THROW(Read_Vorlagenparameter(vorlage, 1, "CAPTION"), ElementAccessError);
  EXPECT_EQ(Read_Vorlagenparameter(vorlage, 2, "TOOLTIP"), "");
  EXPECT_THROW(Read_Vorlagenparameter(vorlage, 3, "CAPTION"), ListIndexError);
}

// Only ASCII letters are folded to upper case, so a name ending in a non-ASCII letter fails, and
// blanks or a shorter name never match.
TEST(Vendor, OnlyLettersAToZAreUpperCased) {
  struct Case {
    const char* vendor;
    bool ok;
  } cases[] = {{"NORVEXA", true},   {"norvexa", true}, {"NorVexa", true}, {" NORVEXA", false},
               {"NORVEXA ", false}, {"NORVEX", false}, {"", false},       {"NORVEXÄ", false}};
  for (const Case& c : cases) EXPECT_EQ(vendorMatches(c.vendor), c.ok) << "'" << c.vendor << "'";
}

}  // namespace
}  // namespace nx
