#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "commands/set_findings.h"
#include "commands/values_record.h"
#include "model/value_grid.h"

namespace nx::cli {

// A document the record names.
struct RecordedFile {
  std::string name;    // the file name without its folder
  std::string sha256;  // of its bytes, 64 lower-case hex digits
};

// Everything a validation record shows.
struct ReportFacts {
  RecordedFile templateFile;
  std::optional<RecordedFile> setFile;
  // With a set only: its CRC/COMMENT and CRC/VALUE, as written.
  std::string description;
  std::string storedCrcText;
  ValuesRecord values;
  // With a set only: what makes it no set the program would have saved (see setFindings).
  std::vector<SetFinding> findings;
  std::string madeAt;    // local date and time, ISO 8601
  std::string producer;  // the program and version that made the record
};

// Opens the template and lays the set over it as crc and bytes do (the same calls, the same
// refusals and errors, non-ending messages to `messages`), records the values and the set's
// findings and hashes both files. Throws Refusal, nx::Error, and nx::Error when a file changed
// while it was read. madeAt and producer are left empty.
ReportFacts collectReport(const std::string& templatePath,
                          const std::optional<std::string>& setPath, Messages& messages);

// True when a set was given and its stored CRC is a CRC equal to the computed one; findings aside.
bool storedCrcMatches(const ReportFacts& facts);

// The record as one HTML page that is also well-formed XML: styles inline, nothing fetched,
// laid out for A4 paper. Every text from a document or the command line is escaped.
std::string reportPage(const ReportFacts& facts);

// `local` (broken-down local time) and its offset east of UTC, as "2024-05-17T14:03:09+02:00".
std::string isoTime(const std::tm& local, long offsetSeconds);
// isoTime of `t` in the system's time zone.
std::string isoLocalTime(std::time_t t);

}  // namespace nx::cli
