/*
 * Tests for the escaping helpers, the report's time stamps and the report and diff commands, all
 * driven through runCli and judged on exact exit status, stdout and stderr. ReportTest builds
 * parameter sets by running the program's own save command over the sensor example, then edits
 * their XML text with regular expressions to make one fault at a time. Report checks look for
 * fragments of the HTML page rather than the whole page, since it carries a time stamp and file
 * digests. Diff checks compare the whole output, whose CRC lines are taken from separate crc runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "cli/cli.h"
#include "cli/escape.h"
#include "cli/report.h"
#include "commands/file_digest.h"
#include "support/cli_runner.h"
#include "support/temp_folder.h"

namespace nx::cli {
namespace {

using Result = nx::test::CliResult;
using nx::test::runCli;

// The sensor template and a set saved for it; the page shows 3356800714 as that set's stored CRC.
const std::string kSensor = std::string(NX_EXAMPLES) + "/Sensor_LittleEndian.xml";
const std::string kGate = std::string(NX_EXAMPLES) + "/sets/Entry_gate.xml";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Strips at most one trailing newline, enough for the single line crc prints.
std::string chomp(std::string s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Markup characters become entities, so an already escaped entity is escaped again. Tab, LF and CR
// pass unchanged, other control bytes become \xNN text, and each invalid UTF-8 byte (a Latin-1
// byte, each byte of a cut sequence) or noncharacter becomes EF BF BD, the UTF-8 replacement
// character.
TEST(Escape, HtmlTextIsSafeInContentAndAttributesAndWellFormedXml) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain text 1.3", "plain text 1.3"},
      {"a & b <c> \"d\" 'e'", "a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39;"},
      {"&amp;", "&amp;amp;"},
      {"</td><script>", "&lt;/td&gt;&lt;script&gt;"},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {std::string("nul\0bell\x07"
                   "del\x7F",
                   13),
       "nul\\x00bell\\x07del\\x7F"},
      {"T\xC3\xBCr \xE2\x86\x92 \xF0\x9F\x94\x92", "T\xC3\xBCr \xE2\x86\x92 \xF0\x9F\x94\x92"},
      {"latin1 \xFC", "latin1 \xEF\xBF\xBD"},
      {"cut \xE2\x86", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"non-char \xEF\xBF\xBF \xEF\xBF\xBE", "non-char \xEF\xBF\xBD \xEF\xBF\xBD"},
  };
  // The input is streamed on failure, so a broken case names itself.
  for (const Case& c : cases) EXPECT_EQ(htmlText(c.in), c.out) << c.in;
}

TEST(Escape, JsonStringQuotesAnyBytes) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"1\n2\t3\x01", "\"1\\n2\\t3\\u0001\""},
      {"T\xC3\xBCr \xFC", "\"T\xC3\xBCr \\ufffd\""},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonString(c.in), c.out) << c.in;
}

// tm_year counts from 1900 and tm_mon from 0, so these fields mean 2024-05-07 09:03:05.
TEST(ReportTime, IsoLocalTimeWithItsOffset) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 4;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 3;
  t.tm_sec = 5;
  struct Case {
    long offset;
    const char* text;
  } cases[] = {
      {0, "2024-05-07T09:03:05+00:00"},      {7200, "2024-05-07T09:03:05+02:00"},
      {-12600, "2024-05-07T09:03:05-03:30"}, {20700, "2024-05-07T09:03:05+05:45"},
      {-43200, "2024-05-07T09:03:05-12:00"},
  };
  // The offset is in seconds east of UTC: -12600 is 3 h 30 min behind, written -03:30, and 20700
  // is 5 h 45 min ahead, written +05:45.
  for (const Case& c : cases) EXPECT_EQ(isoTime(t, c.offset), c.text) << c.offset;

  // Whatever the zone: the local fields less the offset give back the moment.
  const std::time_t moment = 1700000000;  // 2023-11-14T22:13:20Z
  // Uses whatever zone the machine has, so only the round trip back to UTC can be checked.
  std::string local = isoLocalTime(moment);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      local, m, std::regex(R"((\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)([+-])(\d\d):(\d\d))")))
      << local;
  auto n = [&](int i) { return std::stol(m[i].str()); };
  // Groups 8 and 9 are the offset's hours and minutes; group 7 gives its sign.
  long offset = (m[7].str() == "-" ? -1 : 1) * (n(8) * 3600 + n(9) * 60);
  // Any zone within a day of UTC leaves the date on the 13th, 14th or 15th, so year and month stay
  // 2023-11.
  long dayOfMonth = n(3) - 14;  // the moment's day in UTC is the 14th; a zone moves it by one
  // Seconds from midnight UTC of the 14th. At +02:00 the local time is 00:13:20 on the 15th: 86400
  // + 800 - 7200 = 80000, which is 22:13:20.
  long seconds = dayOfMonth * 86400 + n(4) * 3600 + n(5) * 60 + n(6) - offset;
  EXPECT_EQ(n(1), 2023) << local;
  EXPECT_EQ(n(2), 11) << local;
  EXPECT_EQ(seconds, 22 * 3600 + 13 * 60 + 20) << local;
}

// Adds a helper that makes sets through the program itself, so their layout and stored CRC are the
// ones save writes.
class ReportTest : public nx::test::TempFolderTest {
 protected:
  // A set of the sensor saved by nx-ipar itself, with the values given.
  std::string sensorSet(const std::string& name, const std::vector<std::string>& values,
                        const std::string& comment = "test set") {
    // Each value is passed as NAME=VALUE after its own --value flag.
    std::vector<std::string> args = {"save", kSensor, path(name), "--comment", comment};
    for (const std::string& v : values) {
      args.push_back("--value");
      args.push_back(v);
    }
    Result saved = runCli(args);
    // A failed save is reported but does not stop the test; the path is returned either way.
    EXPECT_EQ(saved.status, 0) << saved.err;
    return path(name);
  }
};

TEST_F(ReportTest, ExampleSetMatchesAndNamesItsFiles) {
  Result r = runCli({"report", kSensor, "--set", kGate});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string& page = r.out;
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  // The page must show the same CRC that the crc command prints, in decimal and in hex.
  std::string crc = chomp(runCli({"crc", kSensor, "--set", kGate}).out);
  std::string hex = chomp(runCli({"crc", kSensor, "--set", kGate, "--format", "hex"}).out);
  EXPECT_TRUE(has(page, "id=\"crc-computed-dec\">" + crc + "<")) << crc;
  EXPECT_TRUE(has(page, "id=\"crc-computed-hex\">" + hex + "<")) << hex;
  EXPECT_TRUE(has(page, "id=\"crc-stored-dec\">3356800714<"));
  EXPECT_TRUE(has(page, "class=\"verdict matches\""));
  EXPECT_FALSE(has(page, "does NOT match"));
  EXPECT_TRUE(has(page, ">Sensor_LittleEndian.xml<"));
  EXPECT_TRUE(has(page, ">Entry_gate.xml<"));
  // Each input file is named with the SHA-256 of its bytes.
  EXPECT_TRUE(has(page, "SHA-256 " + sha256HexOfFile(kSensor) + "<"));
  EXPECT_TRUE(has(page, "SHA-256 " + sha256HexOfFile(kGate) + "<"));
  EXPECT_TRUE(has(page, "Entry gate, north side"));
  EXPECT_TRUE(has(page, "Safety sensor LS-40"));
  // Muting: set to On, default Off, one byte 01; Location: a STRING, no bytes.
  EXPECT_TRUE(has(page,
                  "<td class=\"text value\">On</td><td class=\"mono bytes\">01</td><td "
                  "class=\"text\">Off</td><td class=\"text\">On</td><td>editable</td><td "
                  "class=\"text\">Off</td><td class=\"mark\">differs</td>"));
  // A STRING row adds no bytes to the CRC.
  EXPECT_TRUE(has(page, "<td class=\"bytes none\">no bytes</td>"));
  EXPECT_TRUE(has(page, "<td>locked</td>"));
  EXPECT_TRUE(has(page, "Checked by"));
  // Only the date part is checked, since the time of making changes from run to run.
  EXPECT_TRUE(std::regex_search(page, std::regex("id=\"made-at\">\\d{4}-\\d\\d-\\d\\dT")));
  // Self-contained: nothing is fetched.
  for (const char* link : {"src=", "href=", "url(", "@import"})
    EXPECT_FALSE(has(page, link)) << link;
}

// Only the stored CRC is edited, so the computed CRC on the page stays the same in every case.
TEST_F(ReportTest, VerdictFollowsTheStoredCrc) {
  std::string set = sensorSet("edited.xml", {"Offset=-40"});
  std::string text = read(set);
  std::string crc = chomp(runCli({"crc", kSensor, "--set", set}).out);
  struct Case {
    std::string label;
    std::string stored;  // CRC/VALUE written into the set
    std::string expected;
  } cases[] = {
      {"as saved", crc, "class=\"verdict matches\""},
      {"another CRC", "12345", "class=\"verdict mismatch\""},
      {"not a number", "0x1234", "(not a CRC)"},
      {"empty", "", "(not a CRC)"},
  };
  for (const Case& c : cases) {
    // Replaces the VALUE element that holds exactly the CRC the set was saved with.
    std::string changed = std::regex_replace(text, std::regex("<VALUE>" + crc + "</VALUE>"),
                                             "<VALUE>" + c.stored + "</VALUE>");
    put("edited.xml", changed);
    Result r = runCli({"report", kSensor, "--set", set});
    ASSERT_EQ(r.status, 0) << c.label << ": " << r.err;
    EXPECT_TRUE(has(r.out, c.expected)) << c.label;
    // A stored value that is no number, or is empty, also counts as a mismatch.
    EXPECT_EQ(has(r.out, "does NOT match"), c.label != "as saved") << c.label;
    EXPECT_TRUE(has(r.out, "id=\"crc-computed-dec\">" + crc + "<")) << c.label;
  }
}

// Every text of a document is escaped: markup in a template or set shows as text.
TEST_F(ReportTest, DocumentTextsAreEscaped) {
  // The template's file name holds & and ', and its texts hold entities that decode to markup,
  // which the page must escape again.
  std::string tpl =
      put("t&l.xml",
          "<T><CRC><VENDOR>NORVEXA</VENDOR><DEVICE>&lt;b&gt;Dev &amp; Co \"X\"&lt;/b&gt;</DEVICE>"
          "<VERSION>1'0</VERSION><DEFAULT>1</DEFAULT></CRC><PARAMETER>"
          "<P><CAPTION>&lt;script&gt;alert(1)&lt;/script&gt;</CAPTION><DEFAULT>1</DEFAULT>"
          "<TYPE>BYTE</TYPE><MIN>&lt;0</MIN><MAX>9&gt;</MAX><ENABLE>Yes</ENABLE></P>"
          "<S><CAPTION>S</CAPTION><DEFAULT>a</DEFAULT><TYPE>STRING</TYPE></S>"
          "</PARAMETER></T>");
  std::string set = put("s&1'.xml",
                        "<IPAR_CRC><CRC><VALUE>1</VALUE><VENDOR>NORVEXA</VENDOR>"
                        "<COMMENT>]]&gt; &amp;amp; &lt;i&gt;</COMMENT></CRC><PARAMETER>"
                        "<P><VALUE>2</VALUE></P><S><VALUE>&lt;/td&gt;</VALUE></S>"
                        "</PARAMETER></IPAR_CRC>");
  Result r = runCli({"report", tpl, "--set", set});
  ASSERT_EQ(r.status, 0) << r.err;
  // "</td></td>" is what the set's STRING value would produce if it were written into its cell
  // unescaped.
  for (const char* raw : {"<b>", "<script>", "<i>", "</td></td>", "s&1'", "t&l"})
    EXPECT_FALSE(has(r.out, raw)) << raw;
  for (const char* escaped : {"&lt;b&gt;Dev &amp; Co &quot;X&quot;&lt;/b&gt;", "1&#39;0",
                              "&lt;script&gt;alert(1)&lt;/script&gt;", "]]&gt; &amp;amp; &lt;i&gt;",
                              "&lt;/td&gt;", "s&amp;1&#39;.xml", "t&amp;l.xml", "&lt;0", "9&gt;"})
    EXPECT_TRUE(has(r.out, escaped)) << escaped;
}

TEST_F(ReportTest, RowsTheSetDidNotReachAreMarked) {
  std::string set = sensorSet("gate.xml", {});
  std::string text = read(set);
  // Renaming the element makes the set's Location entry match no row, so the Location row keeps
  // its default.
  put("gate.xml", std::regex_replace(text, std::regex("Location>"), "Place>"));
  Result r = runCli({"report", kSensor, "--set", set});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "The Parameters Place does not match\n");
  EXPECT_TRUE(has(r.out, "<tr class=\"unreached\"><td>12</td><td class=\"text\">Location</td>"));
  EXPECT_TRUE(has(r.out, "not in the parameter set</span>"));
  EXPECT_TRUE(has(r.out, "1 not reached by the parameter set"));
  // The first and last occurrence coincide, so exactly one row is marked unreached.
  EXPECT_EQ(r.out.find("class=\"unreached\""), r.out.rfind("class=\"unreached\""));
}

TEST_F(ReportTest, WithoutASetTheDefaultsAndNoVerdict) {
  Result r = runCli({"report", kSensor});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, "none: the template's defaults"));
  EXPECT_FALSE(has(r.out, "crc-stored"));
  EXPECT_FALSE(has(r.out, "class=\"verdict"));
  EXPECT_FALSE(has(r.out, "class=\"mark\">differs"));
  // Without a set, the computed CRC equals what crc prints for the template alone.
  EXPECT_TRUE(has(r.out, "id=\"crc-computed-dec\">" + chomp(runCli({"crc", kSensor}).out) + "<"));
}

TEST_F(ReportTest, OutputFileIsReplacedWholeOrNotAtAll) {
  std::string target = put("record.html", "earlier");
  // With --output nothing goes to stdout and the earlier file content is replaced.
  Result r = runCli({"report", kSensor, "--set", kGate, "--output", target});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::string written = read(target);
  EXPECT_EQ(written.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_TRUE(has(written, "</html>\n"));
  // No temporary or second file is left in the folder beside the record.
  EXPECT_EQ(names(), (std::set<std::string>{"record.html"}));

  std::string inMissingFolder = path("no/such/folder/record.html");
  Result failed = runCli({"report", kSensor, "--output", inMissingFolder});
  EXPECT_EQ(failed.status, kFailed);
  EXPECT_EQ(failed.out, "");
  // Only the start of the message is fixed; the reason that follows comes from the system.
  EXPECT_EQ(failed.err.rfind("The file \"" + inMissingFolder + "\" could not be saved: ", 0), 0u)
      << failed.err;

  // A refused template leaves the earlier record alone.
  std::string refused =
      put("vendor.xml", "<T><CRC><VENDOR>ACME</VENDOR><DEFAULT>1</DEFAULT></CRC></T>");
  EXPECT_EQ(runCli({"report", refused, "--output", target}).status, kFailed);
  // The record written above is still byte for byte the same.
  EXPECT_EQ(read(target), written);
}

// Every refusal ends with kFailed and an empty stdout; some messages, such as the file and integer
// errors, come in German.
TEST_F(ReportTest, RefusalsAndErrorsGiveNoPage) {
  std::string longValue =
      put("bad.xml",
          "<T><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT>1</DEFAULT></CRC><PARAMETER><P>"
          "<TYPE>LONG</TYPE><DEFAULT>1.5</DEFAULT></P></PARAMETER></T>");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"report", put("v.xml", "<T><CRC><VENDOR>ACME</VENDOR><DEFAULT>1</DEFAULT></CRC></T>")},
       "This Template is not allowed!\n"},
      {{"report", kGate}, "This Template is a set of parameter!\n"},
      {{"report", kSensor, "--set", kSensor}, "This XML file is a Template!\n"},
      {{"report", kSensor, "--set", std::string(NX_EXAMPLES) + "/Demo_unit.xml"},
       "Wrong parameter set\n"},
      {{"report", longValue}, "''1.5'' ist kein gültiger Integer-Wert.\n"},
      {{"report", path("missing.xml")},
       "Das System kann die angegebene Datei nicht finden.\nZeile: 0\n\n"},
      {{"report"}, "usage: nx-ipar report TEMPLATE [--set SET] [--output FILE]\n"},
      {{"report", kSensor, kGate}, "usage: nx-ipar report TEMPLATE [--set SET] [--output FILE]\n"},
      {{"report", kSensor, "--format", "json"},
       "usage: nx-ipar report TEMPLATE [--set SET] [--output FILE]\n"},
  };
  for (const Case& c : cases) {
    Result r = runCli(c.args);
    EXPECT_EQ(r.status, kFailed) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, c.err);
  }
}

class DiffTest : public ReportTest {};

// base holds only defaults; sameValues sets Muting to its default Off and differs only in its
// comment, so no row differs and the status is kOk.
TEST_F(DiffTest, OneBoolOneIntegerOrNothing) {
  std::string base = sensorSet("base.xml", {});
  std::string sameValues = sensorSet("same.xml", {"Muting=Off"}, "another description");
  std::string oneBool = sensorSet("bool.xml", {"Muting=On"});
  std::string oneInteger = sensorSet("int.xml", {"Range=4000"});
  auto crcLine = [](const char* label, const std::string& set) {
    std::string dec = chomp(runCli({"crc", kSensor, "--set", set}).out);
    std::string hex = chomp(runCli({"crc", kSensor, "--set", set, "--format", "hex"}).out);
    return std::string("CRC ") + label + ": " + dec + " (" + hex + ")\n";
  };
  struct Case {
    std::string b;
    int status;
    std::string lines;
  } cases[] = {
      {sameValues, kOk, "0 rows differ\n"},
      {oneBool, kMismatch, "row 10 (Muting) Muting: Off → On\n1 row differs\n"},
      {oneInteger, kMismatch, "row 5 (Range) Detection range in mm: 2500 → 4000\n1 row differs\n"},
  };
  // Each diff prints the differing rows, a count line, then one CRC line for set A and one for set
  // B.
  for (const Case& c : cases) {
    Result r = runCli({"diff", kSensor, base, c.b});
    EXPECT_EQ(r.status, c.status) << c.b;
    EXPECT_EQ(r.out, c.lines + crcLine("A", base) + crcLine("B", c.b)) << c.b;
    EXPECT_EQ(r.err, "");
  }
  // Changing the BOOL also changes the CRC.
  EXPECT_NE(crcLine("B", base), crcLine("B", oneBool));

  // JSON rows come in row order, with a taken from the first set named and b from the second.
  Result json = runCli({"diff", kSensor, oneBool, oneInteger, "--format", "json"});
  EXPECT_EQ(json.status, kMismatch);
  std::string crcBool = chomp(runCli({"crc", kSensor, "--set", oneBool}).out);
  std::string crcInt = chomp(runCli({"crc", kSensor, "--set", oneInteger}).out);
  EXPECT_EQ(json.out,
            "{\"rows\": [\n"
            "  {\"row\": 5, \"name\": \"Range\", \"caption\": \"Detection range in mm\", \"a\": "
            "\"2500\", \"b\": \"4000\"},\n"
            "  {\"row\": 10, \"name\": \"Muting\", \"caption\": \"Muting\", \"a\": \"On\", \"b\": "
            "\"Off\"}\n], \"crcA\": " +
                crcBool + ", \"crcB\": " + crcInt + "}\n");
  // The --format=json spelling is accepted as well.
  Result none = runCli({"diff", kSensor, base, base, "--format=json"});
  EXPECT_EQ(none.status, kOk);
  std::string crcBase = chomp(runCli({"crc", kSensor, "--set", base}).out);
  EXPECT_EQ(none.out, "{\"rows\": [], \"crcA\": " + crcBase + ", \"crcB\": " + crcBase + "}\n");
}

// Each set is laid over the template's defaults, not over the other set: a row that set B does
// not reach shows the default, as a freshly opened template would.
TEST_F(DiffTest, EachSetOverTheDefaultsAndTextsEscaped) {
  std::string a = sensorSet("setA.xml", {"Offset=-40", "Location=gate north"});
  // The character reference puts a tab into the saved Location value, which diff must print as \t.
  put("setA.xml", std::regex_replace(read(a), std::regex("gate north"), "gate&#9;north"));
  std::string b = sensorSet("setB.xml", {});
  // Renaming Offset leaves set B's Offset row unreached, so it shows the template's default -20.
  put("setB.xml", std::regex_replace(read(b), std::regex("Offset>"), "Shift>"));
  Result r = runCli({"diff", kSensor, a, b});
  EXPECT_EQ(r.status, kMismatch);
  // The unmatched name's message is prefixed with the path of the set it came from.
  EXPECT_EQ(r.err, b + ": The Parameters Shift does not match\n");
  EXPECT_TRUE(has(r.out,
                  "row 3 (Offset) Zero offset: -40 → -20\n"
                  "row 12 (Location) Mounting location: gate\\tnorth → Entry gate\n"
                  "2 rows differ\n"))
      << r.out;
}

// diff takes exactly three paths and only --format text or json; anything else prints the usage.
TEST_F(DiffTest, RefusalsAndUsage) {
  std::string base = sensorSet("base.xml", {});
  std::string usage = "usage: nx-ipar diff TEMPLATE SET_A SET_B [--format text|json]\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"diff", kSensor, base, kSensor}, "This XML file is a Template!\n"},
      {{"diff", kSensor, std::string(NX_EXAMPLES) + "/Demo_unit.xml", base},
       "Wrong parameter set\n"},
      {{"diff", kGate, base, base}, "This Template is a set of parameter!\n"},
      {{"diff"}, usage},
      {{"diff", kSensor, base}, usage},
      {{"diff", kSensor, base, base, base}, usage},
      {{"diff", kSensor, base, base, "--format", "html"}, usage},
      {{"diff", kSensor, base, base, "--set", base}, usage},
  };
  for (const Case& c : cases) {
    Result r = runCli(c.args);
    EXPECT_EQ(r.status, kFailed) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, c.err);
  }
}

// --help lists both commands on stdout; no arguments at all prints the usage lines on stderr.
TEST(ReportHelp, BothCommandsAreListed) {
  Result help = runCli({"--help"});
  EXPECT_TRUE(has(help.out, "  report TEMPLATE [--set SET] [--output FILE]\n"));
  EXPECT_TRUE(has(help.out, "  diff TEMPLATE SET_A SET_B [--format text|json]\n"));
  Result usage = runCli({});
  EXPECT_TRUE(has(usage.err, "nx-ipar report TEMPLATE"));
  EXPECT_TRUE(has(usage.err, "nx-ipar diff TEMPLATE"));
}

}  // namespace
}  // namespace nx::cli
