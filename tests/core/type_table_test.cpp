// The one TYPE table: the type code Get_Parametertype answers, the bytes a row adds to the CRC
// buffer and the types check knows all come from it.

#include "base/type_table.h"

#include <gtest/gtest.h>

#include "commands/encoding.h"
#include "model/template_reader.h"
#include "support/template_fixture.h"

namespace nx {
namespace {

TEST(TypeTable, EveryTypeWithItsCodeAndWidth) {
  const struct {
    const char* text;
    TypeCode code;
    int width;
  } cases[] = {
      {"BYTE", kTypeInteger, 1},
      {"UBYTE", kTypeInteger, 1},
      {"INT", kTypeInteger, 2},
      {"UINT", kTypeInteger, 2},
      {"LONG", kTypeInteger, 4},
      {"ULONG", kTypeInteger, 4},
      {"DOUBLE", kTypeInteger, 8},
      {"UDOUBLE", kTypeInteger, 8},
      {"FLOAT", kTypeFloat, 4},
      {"STRING", kTypeString, 0},
      {"BOOL", kTypeBool, 1},
      // Compared exactly: letter case and blanks count.
      {"int", kTypeNone, 0},
      {"INT ", kTypeNone, 0},
      {"", kTypeNone, 0},
      {"WORD", kTypeNone, 0},
  };
  size_t known = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(typeCodeOf(c.text), c.code) << c.text;
    EXPECT_EQ(typeWidthOf(c.text), c.width) << c.text;
    if (c.code != kTypeNone) ++known;
  }
  EXPECT_EQ(knownTypes().size(), known);
}

// Get_Parametertype and the CRC buffer answer from the same table: one row of each type adds
// exactly its width, and the reader gives its code.
TEST(TypeTable, ReaderAndEncodingFollowTheTable) {
  for (const TypeInfo& type : knownTypes()) {
    const std::string value = type.code == kTypeBool ? "On" : type.code == kTypeString ? "s" : "1";
    ProgramState state;
    MemoryGrid grid;
    test::openTemplate(state, grid,
                       test::templateXml({{"P", std::string(type.text), value, "Off", "On"}}, ""));
    EXPECT_EQ(Get_Parametertype(state.XMLDocument_Vorlage, "P"), type.code) << type.text;
    generateCrc(state, grid);
    EXPECT_EQ(state.Buf.size(), 1u + static_cast<size_t>(type.width)) << type.text;
  }
}

}  // namespace
}  // namespace nx
