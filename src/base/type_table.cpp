/*
 * Holds the fixed table of TYPE texts and answers lookups by a linear, exact comparison; the code
 * and width helpers fall back to kTypeNone and 0 when no entry matches.
 */
#include "base/type_table.h"

namespace nx {

namespace {

constexpr TypeInfo kTypes[] = {
    {"BYTE", kTypeInteger, 1},
    {"UBYTE", kTypeInteger, 1},
    {"INT", kTypeInteger, 2},
    {"UINT", kTypeInteger, 2},
    {"LONG", kTypeInteger, 4},
    {"ULONG", kTypeInteger, 4},
    {"DOUBLE", kTypeInteger, 8},
    {"UDOUBLE", kTypeInteger, 8},
    // FLOAT takes the integer text conversion too: its 4 bytes hold the integer value.
    {"FLOAT", kTypeFloat, 4},
    {"STRING", kTypeString, 0},
    {"BOOL", kTypeBool, 1},
};

}  // namespace

std::span<const TypeInfo> knownTypes() { return kTypes; }

const TypeInfo* findType(std::string_view text) {
  // The first exact match wins; every text in the table is distinct, so the order only shapes
  // knownTypes.
  for (const TypeInfo& t : kTypes)
    if (t.text == text) return &t;
  return nullptr;
}

TypeCode typeCodeOf(std::string_view text) {
  const TypeInfo* t = findType(text);
  return t ? t->code : kTypeNone;
}

int typeWidthOf(std::string_view text) {
  const TypeInfo* t = findType(text);
  return t ? t->width : 0;
}

}  // namespace nx
