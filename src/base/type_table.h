#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace nx {

// Type codes of Get_Parametertype.
enum TypeCode : int32_t {
  kTypeNone = 0,
  kTypeInteger = 1,
  kTypeFloat = 2,
  kTypeString = 3,
  kTypeBool = 4
};

// One TYPE text a template may give: its type code and the bytes it adds to the CRC buffer
// (0 for STRING, which adds none). Compared exactly: "int" or "INT " is no TYPE at all.
struct TypeInfo {
  std::string_view text;
  TypeCode code;
  int width;
};

// Every TYPE the program knows, in the order the messages list them.
std::span<const TypeInfo> knownTypes();

// The entry for `text`; nullptr for a text that is no TYPE.
const TypeInfo* findType(std::string_view text);

// Type code and width of `text`: kTypeNone and 0 for a text that is no TYPE.
TypeCode typeCodeOf(std::string_view text);
int typeWidthOf(std::string_view text);

}  // namespace nx
