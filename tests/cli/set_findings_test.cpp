#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/escape.h"
#include "support/cli_runner.h"
#include "support/set_fixture.h"
#include "support/temp_folder.h"
#include "support/template_fixture.h"

namespace nx::cli {
namespace {

using nx::test::CliResult;
using nx::test::Entry;
using nx::test::runCli;
using nx::test::SetEntry;
using nx::test::templateXml;

const std::string kSensor = std::string(NX_EXAMPLES) + "/Sensor_LittleEndian.xml";
const std::string kGate = std::string(NX_EXAMPLES) + "/sets/Entry_gate.xml";

// A set laid out as the program saves one, with the stored CRC `crc`.
std::string setXml(const std::string& crc, const std::vector<SetEntry>& entries) {
  return nx::test::parameterSetXml(entries, {.crc = crc, .comment = "c"});
}

std::string chomp(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class SetFindingsTest : public nx::test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    tpl = put("device.xml", templateXml({
                                {"Gain", "BYTE", "3", "-128", "127"},
                                {"Muting", "BOOL", "Off", "Off", "On"},
                                {"Ratio", "FLOAT", "10", "0", "100"},
                                {"Locked", "INT", "3", "0", "10", "No"},
                                {"Label", "STRING", "abc"},
                                {"Fixed", "STRING", "x", "", "", "no"},
                            }));
  }

  // Writes the set with the CRC nx-ipar computes for it, so that only the findings can fail it;
  // returns the CRC line crc printed.
  std::string putMatchingSet(const std::vector<SetEntry>& entries) {
    put("set.xml", setXml("0", entries));
    CliResult crc = runCli({"crc", tpl, "--set", path("set.xml")});
    EXPECT_EQ(crc.status, kOk) << crc.err;
    put("set.xml", setXml(chomp(crc.out), entries));
    return crc.out;
  }

  std::string tpl;
};

// A set the window opens without complaint, with one fault each, through the three commands
// that must not call it fine.
TEST_F(SetFindingsTest, EachFindingFailsVerifyGoesToStderrOfCrcAndIsMarkedInTheReport) {
  const std::vector<SetEntry> clean = {{"Gain", "100"}, {"Muting", "1"},    {"Ratio", "50"},
                                       {"Locked", "3"}, {"Label", "hello"}, {"Fixed", "x"}};
  auto with = [&](size_t at, SetEntry entry) {
    std::vector<SetEntry> entries = clean;
    entries[at] = std::move(entry);
    return entries;
  };
  struct Case {
    std::string label;
    std::vector<SetEntry> entries;
    std::vector<std::string> lines;  // what verify prints, one finding a line
    int markedRow;                   // the row marked with a finding in the report; 0 for none
    std::string mark;                // the mark's text there, as the page escapes it
  } cases[] = {
      {"clean", clean, {}, 0, ""},
      {"entries in another order",
       {clean[5], clean[4], clean[3], clean[2], clean[1], clean[0]},
       {},
       0,
       ""},
      {"unknown name",
       with(0, {"Bogus", "100"}),
       {"row 1 (Gain): not in the set",
        "set entry \"Bogus\": no row of the template has this name"},
       0,
       ""},
      {"unknown name twice",
       {{"Bogus", "1"}, {"Bogus", "2"}, clean[2], clean[3], clean[4], clean[5]},
       {"row 1 (Gain): not in the set", "row 2 (Muting): not in the set",
        "set entry \"Bogus\": no row of the template has this name",
        "set entry \"Bogus\": entry appears 2 times in the set"},
       0,
       ""},
      {"entry left out", with(2, {"!--", ""}), {"row 3 (Ratio): not in the set"}, 0, ""},
      {"repeated name",
       with(1, {"Gain", "7"}),
       {"row 1 (Gain): entry appears 2 times in the set", "row 2 (Muting): not in the set"},
       1,
       "entry appears 2 times in the set"},
      {"BOOL 2",
       with(1, {"Muting", "2"}),
       {"row 2 (Muting): VALUE \"2\" is neither \"0\" nor \"1\""},
       2,
       "VALUE &quot;2&quot; is neither &quot;0&quot; nor &quot;1&quot;"},
      {"BOOL empty",
       with(1, {"Muting", ""}),
       {"row 2 (Muting): VALUE \"\" is neither \"0\" nor \"1\""},
       2,
       "VALUE &quot;&quot; is neither"},
      // One finding stays one line, whatever the set's text holds.
      {"BOOL with a control character",
       with(1, {"Muting", "&#x9;1&#xA;"}),
       {"row 2 (Muting): VALUE \"\\t1\\n\" is neither \"0\" nor \"1\""},
       2,
       "VALUE &quot;\\t1\\n&quot; is neither"},
      {"BYTE above MAX",
       with(0, {"Gain", "300"}),
       {"row 1 (Gain): value \"300\" is refused by the cell rules: Value is not in valid range. "
        "Min: -128 Max: 127"},
       1,
       "value &quot;300&quot; is refused by the cell rules: Value is not in valid range. Min: "
       "-128 Max: 127"},
      {"FLOAT in hex",
       with(2, {"Ratio", "$10"}),
       {"row 3 (Ratio): value \"$10\" is refused by the cell rules: Only integer are allowed"},
       3,
       "value &quot;$10&quot; is refused"},
      {"locked INT",
       with(3, {"Locked", "5"}),
       {"row 4 (Locked): locked: value \"5\" differs from the default \"3\""},
       4,
       "locked: value &quot;5&quot; differs from the default &quot;3&quot;"},
      // Within MIN..MAX, but the row is locked all the same.
      {"locked INT in range",
       with(3, {"Locked", "0x3"}),
       {"row 4 (Locked): locked: value \"0x3\" differs from the default \"3\""},
       4,
       "locked: value &quot;0x3&quot;"},
      {"locked STRING, ENABLE not exactly Yes",
       with(5, {"Fixed", "y"}),
       {"row 6 (Fixed): locked: value \"y\" differs from the default \"x\""},
       6,
       "locked: value &quot;y&quot; differs from the default &quot;x&quot;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string crcLine = putMatchingSet(c.entries);
    const std::string set = path("set.xml");

    CliResult verified = runCli({"verify", set, "--template", tpl});
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    if (c.lines.empty()) {
      EXPECT_EQ(verified.status, kOk) << verified.err;
      EXPECT_EQ(verified.out, "OK " + crcLine);
    } else {
      EXPECT_EQ(verified.status, kMismatch) << verified.err;
      EXPECT_EQ(verified.out, expected);
    }

    CliResult crc = runCli({"crc", tpl, "--set", set});
    EXPECT_EQ(crc.status, kOk);
    EXPECT_EQ(crc.out, crcLine);
    // After the program's own messages for names it cannot match.
    std::string crcErr = crc.err;
    while (crcErr.rfind("The Parameters ", 0) == 0) crcErr.erase(0, crcErr.find('\n') + 1);
    EXPECT_EQ(crcErr, expected);

    CliResult report = runCli({"report", tpl, "--set", set});
    ASSERT_EQ(report.status, kOk) << report.err;
    const std::string& page = report.out;
    if (c.lines.empty()) {
      EXPECT_TRUE(has(page, "class=\"verdict matches\""));
      EXPECT_FALSE(has(page, "id=\"findings\""));
      EXPECT_FALSE(has(page, "class=\"verdict findings\""));
    } else {
      EXPECT_TRUE(has(page,
                      "<p class=\"verdict findings\" id=\"verdict\">The stored CRC "
                      "matches the CRC computed now, but the parameter set has " +
                          std::to_string(c.lines.size()) +
                          (c.lines.size() == 1 ? " finding:" : " findings:")));
      for (const std::string& line : c.lines)
        EXPECT_TRUE(has(page, "<li class=\"text\">" + htmlText(line) + "</li>")) << line;
    }
    if (c.markedRow > 0) {
      EXPECT_TRUE(has(page, "<tr class=\"finding\"><td>" + std::to_string(c.markedRow) + "</td>"))
          << page;
      EXPECT_TRUE(has(page, "<span class=\"mark finding\">" + c.mark)) << page;
    } else {
      EXPECT_FALSE(has(page, "class=\"finding\"")) << page;
      EXPECT_FALSE(has(page, "mark finding")) << page;
    }
  }
}

// The encoding writes the low byte of a BYTE: the CRC stands for 2C while the set says 300.
TEST_F(SetFindingsTest, ReportShowsTheLowByteBesideTheMark) {
  putMatchingSet({{"Gain", "300"},
                  {"Muting", "0"},
                  {"Ratio", "10"},
                  {"Locked", "3"},
                  {"Label", "abc"},
                  {"Fixed", "x"}});
  CliResult report = runCli({"report", tpl, "--set", path("set.xml")});
  ASSERT_EQ(report.status, kOk) << report.err;
  EXPECT_TRUE(has(report.out,
                  "<td class=\"text value\">300<br/><span class=\"mark finding\">value "
                  "&quot;300&quot; is refused by the cell rules: Value is not in valid range. "
                  "Min: -128 Max: 127</span></td><td class=\"mono bytes\">2C</td>"))
      << report.out;
  EXPECT_TRUE(has(report.out, "; 1 row marked with findings."));
}

// Findings and a CRC mismatch: the mismatch line stays first, the findings follow it.
TEST_F(SetFindingsTest, MismatchLineComesFirstThenTheFindings) {
  std::vector<SetEntry> entries = {{"Gain", "3"},   {"Muting", "yes"}, {"Ratio", "10"},
                                   {"Locked", "3"}, {"Label", "abc"},  {"Fixed", "x"}};
  std::string crc = chomp(putMatchingSet(entries));
  put("set.xml", setXml("12345", entries));
  CliResult verified = runCli({"verify", path("set.xml"), "--template", tpl});
  EXPECT_EQ(verified.status, kMismatch);
  EXPECT_EQ(verified.out, "MISMATCH stored 12345 computed " + crc +
                              "\nrow 2 (Muting): VALUE \"yes\" is neither \"0\" nor \"1\"\n");
  CliResult report = runCli({"report", tpl, "--set", path("set.xml")});
  ASSERT_EQ(report.status, kOk) << report.err;
  EXPECT_TRUE(has(report.out,
                  "<p class=\"verdict mismatch\" id=\"verdict\">The stored CRC does NOT match the "
                  "CRC computed now from the values below. The parameter set also has 1 "
                  "finding.</p>"));
}

// Where the template repeats a name, its own saved set repeats it too: that is no repeated entry.
// Only the earlier row, which no entry of that name can reach, is a finding.
TEST_F(SetFindingsTest, SetSavedOverATemplateThatRepeatsANameIsNotARepeat) {
  std::string shared =
      put("shared.xml", templateXml({{"P", "INT", "1", "0", "9"}, {"P", "INT", "2", "0", "9"}}));
  CliResult saved = runCli({"save", shared, path("saved.xml"), "--comment", "shared"});
  ASSERT_EQ(saved.status, kOk) << saved.err;
  CliResult verified = runCli({"verify", path("saved.xml"), "--template", shared});
  EXPECT_EQ(verified.status, kMismatch);
  EXPECT_EQ(verified.out, "row 1 (P): not in the set\n");
}

// A field the access rules cannot read ends no command that printed a CRC before: it is a finding.
TEST_F(SetFindingsTest, UnreadableEnableIsAFindingAndCrcStillPrints) {
  std::string odd =
      put("odd.xml",
          templateXml({{"A", "INT", "1", "0", "9"}, {"B", "INT", "1", "0", "9", "<x>Yes</x>"}}));
  put("set.xml", setXml("0", {{"A", "1"}, {"B", "2"}}));
  CliResult crc = runCli({"crc", odd, "--set", path("set.xml")});
  EXPECT_EQ(crc.status, kOk) << crc.err;
  EXPECT_TRUE(std::regex_match(crc.out, std::regex("[0-9]+\n"))) << crc.out;
  EXPECT_EQ(crc.err.rfind("row 2 (B): the template's ENABLE cannot be read: ", 0), 0u) << crc.err;
  EXPECT_EQ(std::count(crc.err.begin(), crc.err.end(), '\n'), 1) << crc.err;
}

// The examples are clean: whoever follows the README sees OK.
TEST_F(SetFindingsTest, ExampleSetHasNoFindings) {
  CliResult verified = runCli({"verify", kGate, "--template", kSensor});
  EXPECT_EQ(verified.status, kOk) << verified.out;
  EXPECT_EQ(verified.out.rfind("OK ", 0), 0u) << verified.out;
  CliResult crc = runCli({"crc", kSensor, "--set", kGate});
  EXPECT_EQ(crc.err, "");
}

}  // namespace
}  // namespace nx::cli
