/*
 * Reads the parameter set opened last: entry texts, the CRC comment, and the mapping from a set
 * entry to the grid row of the template entry with the same name.
 */
#include "model/parameter_set.h"

#include <string>

namespace nx {

std::string_view Read_Eigeneparameter(const ProgramState& state, int32_t Parameter,
                                      std::string_view Wert) {
  const XmlDocument& set = state.XMLDocument_Parameter;
  if (!set.active()) return {};
  // Entries are addressed by position under PARAMETER, then by the child element named Wert.
  return set.root().child("PARAMETER").childTextAt(Parameter, Wert);
}

std::string_view Read_Comment(const ProgramState& state) {
  const XmlDocument& set = state.XMLDocument_Parameter;
  if (!set.active()) return {};
  return set.root().child("CRC").child("COMMENT").text();
}

int32_t Parameterindex(const ProgramState& state, int32_t Index, Messages& messages) {
  // Reads the set even when no set is active, unlike the readers above.
  std::string_view sName =
      state.XMLDocument_Parameter.root().child("PARAMETER").childAt(Index).name();
  // The last template entry of that name wins.
  int64_t iIndex = state.XMLDocument_Vorlage.root().child("PARAMETER").lastChildNamed(sName);
  // -1 means no template entry has that name; adding 1 below turns it into row 0, and a match at
  // position p into grid row p + 1.
  if (iIndex == -1) messages.plain("The Parameters " + std::string(sName) + " does not match");
  return static_cast<int32_t>(iIndex + 1);
}

}  // namespace nx
