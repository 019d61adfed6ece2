/*
 * Implements the report and diff commands, which leave the document work to collectReport and
 * diffSets and here only parse arguments, stamp the record and route output. report fills in the
 * creation time and producer that collectReport leaves empty, renders the HTML page, and either
 * writes it atomically to --output or prints it. diff reads one template and two sets, tagging
 * each set's non-ending messages with its path through SetMessages, and exits kMismatch whenever
 * any row differs.
 */
#include <ctime>
#include <ostream>
#include <string>

#include "cli/cli.h"
#include "cli/diff.h"
#include "cli/escape.h"
#include "cli/report.h"
#include "commands/atomic_file.h"
#include "nx_version.h"

namespace nx::cli {

namespace {

constexpr const char* kReportUsage = "usage: nx-ipar report TEMPLATE [--set SET] [--output FILE]\n";
constexpr const char* kDiffUsage =
    "usage: nx-ipar diff TEMPLATE SET_A SET_B [--format text|json]\n";

// Names the set in each non-ending message: two sets are read.
class SetMessages : public Messages {
 public:
  SetMessages(std::ostream& err, std::string set) : err_(err), set_(std::move(set)) {}
  void plain(const std::string& text) override {
    // The set path is escaped so that a control character in it cannot split the message across
    // lines.
    err_ << escapeControls(set_) << ": " << text << '\n';
  }

 private:
  std::ostream& err_;
  std::string set_;
};

}  // namespace

int commandReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto parsed = parseArguments(args, {"set", "output"});
  if (!parsed || parsed->positional.size() != 1) {
    err << kReportUsage;
    return kFailed;
  }
  StderrMessages messages(err);
  ReportFacts facts = collectReport(parsed->positional[0], parsed->option("set"), messages);
  // Stamped after the documents are read, so the time is when the record was made.
  facts.madeAt = isoLocalTime(std::time(nullptr));
  facts.producer = std::string("nx-ipar ") + kFileVersion;
  std::string page = reportPage(facts);
  if (std::optional<std::string> output = parsed->option("output")) {
    // With --output nothing goes to stdout, and the exit status alone tells success.
    writeFileAtomically(*output, page);
  } else {
    out << page;
  }
  return kOk;
}

int commandDiff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto parsed = parseArguments(args, {"format"});
  // A failed parse leaves format empty, which the test below rejects together with a wrong count
  // of positionals.
  std::string format = parsed ? parsed->option("format").value_or("text") : "";
  if (!parsed || parsed->positional.size() != 3 || (format != "text" && format != "json")) {
    err << kDiffUsage;
    return kFailed;
  }
  const std::vector<std::string>& p = parsed->positional;
  SetMessages messagesA(err, p[1]), messagesB(err, p[2]);
  SetsDiff diff = diffSets(p[0], p[1], p[2], messagesA, messagesB);
  out << (format == "json" ? diffJson(diff) : diffText(diff));
  // The CRCs are printed but not compared; the status follows the row list alone.
  return diff.rows.empty() ? kOk : kMismatch;
}

}  // namespace nx::cli
