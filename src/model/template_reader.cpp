/*
 * Reads a template's PARAMETER entries and CRC settings on each call, answering empty, 0, false or
 * kTypeNone when the template is not active. Entry indexes from callers count from 1 and are
 * turned into 0-based positions in 64 bits before reaching the access rules.
 */
#include "model/template_reader.h"

#include "base/ascii.h"

namespace nx {

namespace {

XmlNode entries(const XmlDocument& vorlage) { return vorlage.root().child("PARAMETER"); }

}  // namespace

bool vendorMatches(std::string_view vendor) {
  // A length mismatch fails at once; otherwise each character is upper-cased and compared, so
  // "norvexa" matches.
  if (vendor.size() != PROGRAMMTYP.size()) return false;
  for (size_t i = 0; i < vendor.size(); ++i)
    if (asciiUpper(vendor[i]) != PROGRAMMTYP[i]) return false;
  return true;
}

std::string_view Read_Vorlagenparameter(const XmlDocument& vorlage, int32_t Parameter,
                                        std::string_view Wert) {
  if (!vorlage.active()) return {};
  return entries(vorlage).childTextAt(Parameter, Wert);
}

std::string_view Read_Vorlagen_CRC(const XmlDocument& vorlage, std::string_view Parameter) {
  if (!vorlage.active()) return {};
  return vorlage.root().child("CRC").child(Parameter).text();
}

std::string_view Get_ParaName(const XmlDocument& vorlage, int32_t Index) {
  if (!vorlage.active()) return {};
  // The subtraction is done in 64 bits, so Index 0 asks for position -1 without int32 overflow.
  return entries(vorlage).childNameAt(static_cast<int64_t>(Index) - 1);
}

std::string_view Get_Datatype(const XmlDocument& vorlage, std::string_view Parameter) {
  if (!vorlage.active()) return {};
  // Finds the first entry named Parameter and returns the text of its TYPE child.
  return entries(vorlage).childTextByName(Parameter, "TYPE");
}

int32_t Get_Parametertype(const XmlDocument& vorlage, std::string_view Parameter) {
  if (!vorlage.active()) return kTypeNone;
  // The TYPE text is looked up afresh and mapped to a numeric code with typeCodeOf.
  return typeCodeOf(Get_Datatype(vorlage, Parameter));
}

bool Get_Endian(const XmlDocument& vorlage) {
  if (!vorlage.active()) return false;
  // Only the exact text "BigEndian" gives true; a missing entry or any other spelling means little
  // endian.
  return Read_Vorlagen_CRC(vorlage, "ENDIAN") == "BigEndian";
}

std::string_view Get_DatatypeOf(const XmlDocument& vorlage, int32_t Index) {
  if (!vorlage.active()) return {};
  // Reads TYPE from the first entry with the same name as the entry at that position, matching
  // Get_Datatype(Get_ParaName(Index)).
  return entries(vorlage).sameNamedChildTextAt(static_cast<int64_t>(Index) - 1, "TYPE");
}

int32_t Vorlagenindex(const XmlDocument& vorlage, int32_t Index) {
  // No active check here. Example: if entry 3 shares its name with entries at positions 2 and 5
  // (from 0), lastSameNamedAt(2) gives 5 and the result is 6.
  return static_cast<int32_t>(entries(vorlage).lastSameNamedAt(static_cast<int64_t>(Index) - 1) +
                              1);
}

int32_t entryCount(const XmlDocument& doc) {
  if (!doc.active()) return 0;
  // Counts every child node of PARAMETER; works on any document passed in, not only the template.
  return static_cast<int32_t>(doc.root().child("PARAMETER").childCount());
}

}  // namespace nx
