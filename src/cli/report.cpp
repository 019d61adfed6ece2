#include "cli/report.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "base/errors.h"
#include "cli/cli.h"
#include "commands/file_digest.h"
#include "commands/parameter_set_writer.h"
#include "model/memory_grid.h"
#include "model/parameter_set.h"

namespace nx::cli {

namespace {

// The hash of a file the program may still refuse to read: its own message comes first.
std::optional<std::string> hashIfReadable(const std::string& path) {
  try {
    return sha256HexOfFile(path);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

// Hashed before and after the document is read, so that the hash names the bytes the values came
// from: a file replaced in between fails the record instead of describing another file.
RecordedFile recordedFile(const std::string& path, const std::optional<std::string>& before) {
  std::string after = sha256HexOfFile(path);
  if (before && *before != after)
    throw Error("The file \"" + path + "\" changed while the record was made");
  return {std::string(fileNameOf(path)), after};
}

long long secondsOf(const std::tm& t) {
  using namespace std::chrono;
  auto date = sys_days(year(t.tm_year + 1900) / month(static_cast<unsigned>(t.tm_mon + 1)) /
                       day(static_cast<unsigned>(t.tm_mday)));
  return static_cast<long long>(date.time_since_epoch().count()) * 86400 + t.tm_hour * 3600 +
         t.tm_min * 60 + t.tm_sec;
}

}  // namespace

ReportFacts collectReport(const std::string& templatePath,
                          const std::optional<std::string>& setPath, Messages& messages) {
  std::optional<std::string> templateBefore = hashIfReadable(templatePath);
  std::optional<std::string> setBefore = setPath ? hashIfReadable(*setPath) : std::nullopt;

  ProgramState state;
  MemoryGrid grid(/*keepCaptions=*/true);
  openTemplateAndSet(state, grid, messages, templatePath, setPath);
  ReportFacts facts;
  facts.values = recordValues(state, grid);
  if (setPath) {
    facts.description = Read_Comment(state);
    facts.storedCrcText = storedCrcText(state);
    facts.findings = setFindings(state, grid, std::localeconv()->decimal_point);
  }
  facts.templateFile = recordedFile(templatePath, templateBefore);
  if (setPath) facts.setFile = recordedFile(*setPath, setBefore);
  return facts;
}

bool storedCrcMatches(const ReportFacts& facts) {
  if (!facts.setFile) return false;
  std::optional<uint32_t> stored = storedCrc(facts.storedCrcText);
  return stored && *stored == facts.values.crc;
}

std::string isoTime(const std::tm& local, long offsetSeconds) {
  long minutes = std::labs(offsetSeconds) / 60;
  char text[128];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, offsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

std::string isoLocalTime(std::time_t t) {
  // Copied at once: both calls hand out the same static storage.
  std::tm local = *std::localtime(&t);
  std::tm utc = *std::gmtime(&t);
  return isoTime(local, static_cast<long>(secondsOf(local) - secondsOf(utc)));
}

}  // namespace nx::cli
