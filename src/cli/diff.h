#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/values_record.h"
#include "model/value_grid.h"

namespace nx::cli {

// What changed between two parameter sets of one template.
struct SetsDiff {
  std::vector<RowChange> rows;  // rows whose value text differs, in grid order
  uint32_t crcA = 0;            // computed from each set's values as Generate CRC does
  uint32_t crcB = 0;
};

// Opens the template once and lays each set over its defaults as crc does (the same refusals and
// errors; each set's non-ending messages to its own `messages`). Throws Refusal or nx::Error.
SetsDiff diffSets(const std::string& templatePath, const std::string& setA, const std::string& setB,
                  Messages& messagesA, Messages& messagesB);

// "row N (NAME) CAPTION: A → B" per row (control characters escaped), "N rows differ", then
// "CRC A: DEC (HEX)" and "CRC B: DEC (HEX)".
std::string diffText(const SetsDiff& diff);

// {"rows": [{"row", "name", "caption", "a", "b"}...], "crcA": n, "crcB": n}.
std::string diffJson(const SetsDiff& diff);

}  // namespace nx::cli
