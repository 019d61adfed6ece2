/*
 * Each helper puts a template into the state, from a buffer or through the file opener, then runs
 * Import with a RecordingMessages sink whose messages are dropped; only the file helper then
 * computes the CRC.
 */
#include "support/template_fixture.h"

#include <gtest/gtest.h>

#include "commands/commands.h"
#include "commands/encoding.h"
#include "support/recording_messages.h"

namespace nx::test {

void openTemplate(ProgramState& state, MemoryGrid& grid, const std::string& xml) {
  state.XMLDocument_Vorlage.loadFromBuffer(xml, "t.xml");
  test::RecordingMessages messages;
  Import(state, grid, messages, 1);
}

uint32_t crcOfTemplateFile(ProgramState& state, MemoryGrid& grid, const std::string& path) {
  EXPECT_EQ(openTemplateDocument(state, path), OpenOutcome::Opened) << path;
  test::RecordingMessages messages;
  Import(state, grid, messages, 1);
  return generateCrc(state, grid).crc;
}

}  // namespace nx::test
