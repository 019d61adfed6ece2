/*
 * Implements the crc and bytes commands. Both open a template, lay an optional parameter set over
 * its defaults in a grid made without captions, and run generateCrc on the result. crc prints the
 * checksum in decimal or hexadecimal and sends the set's findings to stderr; bytes prints the
 * encoded bytes as one hex line. Usage errors return kFailed before any file is opened, while
 * refusals and errors from opening propagate to the caller.
 */
#include <clocale>
#include <ostream>
#include <string>

#include "base/ascii.h"
#include "cli/cli.h"
#include "cli/escape.h"
#include "commands/encoding.h"
#include "commands/set_findings.h"

namespace nx::cli {

namespace {

constexpr const char* kCrcUsage = "usage: nx-ipar crc TEMPLATE [--set SET] [--format dec|hex]\n";
constexpr const char* kBytesUsage = "usage: nx-ipar bytes TEMPLATE [--set SET]\n";

}  // namespace

int commandCrc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto parsed = parseArguments(args, {"set", "format"});
  // Defaults to decimal; a failed parse yields an empty format, so one usage branch handles both
  // faults.
  std::string format = parsed ? parsed->option("format").value_or("dec") : "";
  if (!parsed || parsed->positional.size() != 1 || (format != "dec" && format != "hex")) {
    err << kCrcUsage;
    return kFailed;
  }
  ProgramState state;
  // The command prints no captions, so the grid is made without them.
  MemoryGrid grid(/*keepCaptions=*/false);
  StderrMessages messages(err);
  openTemplateAndSet(state, grid, messages, parsed->positional[0], parsed->option("set"));
  uint32_t crc = generateCrc(state, grid).crc;
  // The CRC stays the one line on stdout that scripts read; what is wrong with the set goes with
  // the other messages.
  for (const SetFinding& finding : setFindings(state, grid, std::localeconv()->decimal_point))
    err << escapeControls(findingLine(finding)) << '\n';
  // Written only after every finding line, so a script reading stdout gets the CRC alone.
  out << crcText(crc, format == "hex") << '\n';
  return kOk;
}

int commandBytes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto parsed = parseArguments(args, {"set"});
  if (!parsed || parsed->positional.size() != 1) {
    err << kBytesUsage;
    return kFailed;
  }
  ProgramState state;
  MemoryGrid grid(/*keepCaptions=*/false);
  StderrMessages messages(err);
  openTemplateAndSet(state, grid, messages, parsed->positional[0], parsed->option("set"));
  // bytes computes no findings: its one line on stdout holds only the encoded bytes.
  const CrcResult computed = generateCrc(state, grid);
  std::string line = hexBytes(computed.bytes.data(), computed.bytes.size());
  line += '\n';
  out << line;
  return kOk;
}

}  // namespace nx::cli
