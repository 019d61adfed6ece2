#include "support/template_fixture.h"

#include "commands/commands.h"
#include "support/recording_messages.h"

namespace nx::test {

void openTemplate(ProgramState& state, MemoryGrid& grid, const std::string& xml) {
  state.XMLDocument_Vorlage.loadFromBuffer(xml, "t.xml");
  test::RecordingMessages messages;
  Import(state, grid, messages, 1);
}

}  // namespace nx::test
