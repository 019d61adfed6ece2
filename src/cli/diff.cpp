/*
 * Compares two parameter sets of one template. The template is opened once, each set is laid over
 * fresh defaults in its own caption-keeping grid, and recordValues captures each grid's rows and
 * CRC. diffText and diffJson then render the same SetsDiff, one for people and one for scripts.
 */
#include "cli/diff.h"

#include "cli/cli.h"
#include "cli/escape.h"
#include "commands/commands.h"
#include "commands/encoding.h"
#include "model/memory_grid.h"

namespace nx::cli {

SetsDiff diffSets(const std::string& templatePath, const std::string& setA, const std::string& setB,
                  Messages& messagesA, Messages& messagesB) {
  ProgramState state;
  MemoryGrid gridA(/*keepCaptions=*/true);
  openTemplateAndSet(state, gridA, messagesA, templatePath, setA);
  ValuesRecord a = recordValues(state, gridA);
  MemoryGrid gridB(/*keepCaptions=*/true);
  // Only the first set opens the template; laySet reuses that state and fills gridB with the
  // defaults first, so B is compared against defaults and never against A's values.
  laySet(state, gridB, messagesB, setB);
  ValuesRecord b = recordValues(state, gridB);
  // The CRCs are carried whether or not any row differs.
  return {changedRows(a, b), a.crc, b.crc};
}

std::string diffText(const SetsDiff& diff) {
  std::string text;
  for (const RowChange& c : diff.rows) {
    // Every text is escaped so each change stays on one line: row 3 named P with caption Gain
    // going from 1 to 2 prints "row 3 (P) Gain: 1 → 2".
    text += "row " + std::to_string(c.row) + " (" + escapeControls(c.name) + ") " +
            escapeControls(c.caption) + ": " + escapeControls(c.before) + " → " +
            escapeControls(c.after) + "\n";
  }
  // Example: 1 gives "1 row differs", 0 gives "0 rows differ".
  text += std::to_string(diff.rows.size()) +
          (diff.rows.size() == 1 ? " row differs\n" : " rows differ\n");
  text += "CRC A: " + crcText(diff.crcA, false) + " (" + crcText(diff.crcA, true) + ")\n";
  text += "CRC B: " + crcText(diff.crcB, false) + " (" + crcText(diff.crcB, true) + ")\n";
  return text;
}

std::string diffJson(const SetsDiff& diff) {
  std::string text = "{\"rows\": [";
  for (size_t i = 0; i < diff.rows.size(); ++i) {
    const RowChange& c = diff.rows[i];
    text += i == 0 ? "\n  " : ",\n  ";
    text += "{\"row\": " + std::to_string(c.row) + ", \"name\": " + jsonString(c.name) +
            ", \"caption\": " + jsonString(c.caption) + ", \"a\": " + jsonString(c.before) +
            ", \"b\": " + jsonString(c.after) + "}";
  }
  // An empty list closes on the same line, giving {"rows": [], ...}.
  text += diff.rows.empty() ? "]" : "\n]";
  // The CRCs are plain decimal JSON numbers here, while the text form shows both bases.
  text += ", \"crcA\": " + std::to_string(diff.crcA) + ", \"crcB\": " + std::to_string(diff.crcB) +
          "}\n";
  return text;
}

}  // namespace nx::cli
