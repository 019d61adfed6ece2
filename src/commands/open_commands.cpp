/*
 * Runs the open commands once a file is chosen. The document is opened first, and only an Opened
 * outcome drives the view through the grid, status, description and caption. The template path
 * closes any parameter set, and the set path lays values over the grid the template filled.
 * OpenView's default selectFirstValue repeats, for row 1, the reads the window's selection rule
 * makes.
 */
#include "commands/open_commands.h"

#include "commands/cell_rules.h"
#include "commands/parameter_set_writer.h"
#include "model/parameter_set.h"
#include "model/template_reader.h"

namespace nx {

void OpenView::selectFirstValue(const ProgramState& state, const ValueGrid& grid, bool refilled) {
  // There is nothing to read for a set laid over the grid, or for a grid with only its header row
  // (rowCount below 2).
  if (!refilled || grid.rowCount() < 2) return;
  tooltipFor(state, 1);
  editingAfterClick(state, 1);
}

OpenOutcome openTemplate(ProgramState& state, ValueGrid& grid, Messages& messages,
                         const std::string& path, OpenView& view) {
  const OpenOutcome outcome = openTemplateDocument(state, path);
  if (outcome == OpenOutcome::Opened) showTemplate(state, grid, messages, view);
  return outcome;
}

void showTemplate(ProgramState& state, ValueGrid& grid, Messages& messages, OpenView& view) {
  view.showComment("-");
  view.fillGrid([&] { Import(state, grid, messages, 1); });
  // The set is closed only after Import 1 has filled the grid, and before the status is built from
  // both documents' file names.
  state.XMLDocument_Parameter.close();
  view.showStatus(
      statusText(state.XMLDocument_Vorlage.fileName(), state.XMLDocument_Parameter.fileName()));
  const std::string_view device = Read_Vorlagen_CRC(state.XMLDocument_Vorlage, "DEVICE");
  const std::string_view version = Read_Vorlagen_CRC(state.XMLDocument_Vorlage, "VERSION");
  view.showCaption(device, version);
  view.selectFirstValue(state, grid, true);
}

OpenOutcome openParameterSet(ProgramState& state, ValueGrid& grid, Messages& messages,
                             const std::string& path, OpenView& view) {
  const OpenOutcome outcome = openParameterSetDocument(state, path);
  if (outcome != OpenOutcome::Opened) return outcome;
  view.fillGrid([&] { Import(state, grid, messages, 2); });
  view.showStatus(
      statusText(state.XMLDocument_Vorlage.fileName(), state.XMLDocument_Parameter.fileName()));
  view.showComment(Read_Comment(state));
  // false: a set keeps the cell that was current, so the default selectFirstValue returns without
  // reading.
  view.selectFirstValue(state, grid, false);
  return outcome;
}

}  // namespace nx
