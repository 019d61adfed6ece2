#pragma once

#include <string>

#include "model/program_state.h"
#include "model/value_grid.h"

namespace nx {

// How the document checks of the two open commands end.
enum class OpenOutcome {
  Opened,
  VendorRefused,      // "This Template is not allowed!"
  NotATemplate,       // "This Template is a set of parameter!"
  WrongParameterSet,  // "Wrong parameter set"
  IsATemplate,        // "This XML file is a Template!"
};

// The plain message of a refusal; "" for Opened.
const char* refusalMessage(OpenOutcome outcome);

// Opens `path` as the template: closes any open template, loads the file (XmlLoadError passes
// through), tests its vendor and its template marker and sets VORLAGEKNOTEN. A refused file is
// closed again. The grid, the caption and the status bar are the caller's to fill.
OpenOutcome openTemplateDocument(ProgramState& state, const std::string& path);

// Opens `path` as the parameter set: loads it into XMLDocument_Parameter, then tests its vendor,
// its entry count against the open template and that it is no template. A refused file stays
// loaded. Expects an open template; laying the values over the grid is Import 2's.
OpenOutcome openParameterSetDocument(ProgramState& state, const std::string& path);

// Option 1 fills the grid from the template; option 2 lays the open parameter set over it;
// any other option does nothing.
void Import(ProgramState& state, ValueGrid& grid, Messages& messages, int Option);

}  // namespace nx
