#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "model/program_state.h"
#include "model/value_grid.h"

namespace nx {

// What a front end shows while a template or a parameter set is opened. The window puts it into
// its widgets; the defaults are nx-ipar's, which shows nothing but must fail where the window
// fails.
class OpenView {
 public:
  virtual ~OpenView() = default;
  // Runs `fill`, which changes every row; the window holds its repainting meanwhile.
  virtual void fillGrid(const std::function<void()>& fill) { fill(); }
  virtual void showComment(std::string_view) {}
  virtual void showStatus(std::string_view) {}
  virtual void showCaption(std::string_view /*device*/, std::string_view /*version*/) {}
  // Makes the first "Value" cell current. The window's grid runs its selection rule when that
  // moves the cell. Here that rule's reads are made once for a grid filled from a template (a
  // set leaves the first cell current as it was).
  virtual void selectFirstValue(const ProgramState& state, const ValueGrid& grid, bool refilled);
};

// "Open XML template" once the file is chosen. A refusal is returned with the refused file closed
// and nothing else changed. Otherwise, in this order: the description shows "-", the grid holds
// the template's captions and defaults, any parameter set is closed, the status names the file,
// the caption its DEVICE and VERSION, and the first value is selected. An error of the file or of
// the template's readers ends it where it arises (the grid then may be filled already).
OpenOutcome openTemplate(ProgramState& state, ValueGrid& grid, Messages& messages,
                         const std::string& path, OpenView& view);

// The part of openTemplate after the file has passed its checks: for a template already open,
// the grid is filled with its defaults afresh, as if it had just been opened.
void showTemplate(ProgramState& state, ValueGrid& grid, Messages& messages, OpenView& view);

// "Open parameter set" once the file is chosen, over the open template. A refusal is returned with
// the grid as it was (the refused file stays loaded). Otherwise the set's values are laid over the
// grid, the status names both files, the description shows the set's COMMENT and the first value
// is selected.
OpenOutcome openParameterSet(ProgramState& state, ValueGrid& grid, Messages& messages,
                             const std::string& path, OpenView& view);

}  // namespace nx
