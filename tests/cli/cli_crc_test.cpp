/*
 * Drives the nx-ipar command line through runCli and runWithOutput and checks its exit status,
 * standard output and standard error byte for byte. Templates are either written into the
 * fixture's temporary folder or taken from the NX_EXAMPLES folder. The crc and bytes commands are
 * checked against fixed values and against a CRC recomputed bit by bit from the printed bytes.
 * Refusals, usage errors and parse errors are expected with status 2, nothing on stdout and an
 * exact message on stderr; non-ending messages leave the status at 0. Streams that cannot be
 * written must fail every command, and printed paths have their control characters escaped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "cli/escape.h"
#include "support/cli_runner.h"
#include "support/temp_folder.h"
#include "support/template_fixture.h"

namespace nx::cli {
namespace {

using Result = nx::test::CliResult;
using nx::test::runCli;

// Adds write, which stores content under name in the temporary folder through put and returns what
// put returns; every test passes that string on the command line as the file's path.
class CliTest : public nx::test::TempFolderTest {
 protected:
  std::string write(const std::string& name, const std::string& content) {
    return put(name, content);
  }
};

// Folder of the example templates, taken from the NX_EXAMPLES macro; every example path is built
// as kExamples + "/" + name.
const std::string kExamples = NX_EXAMPLES;

// The four-row worked example in the given byte order.
std::string fourRows(const std::string& endian) {
  // The endian text goes into the template as given; "Little" is passed below instead of
  // "LittleEndian" and still yields byte-reversed multi-byte values.
  return test::templateXml(test::workedEntries(), endian);
}

// Each case expects status 0, exactly its stdout and an empty stderr. Decimal is the default
// format, and --format takes its value either as the next word or after '='. Both prints name the
// same numbers: 0x20B2070D is 548538125 and 0xE6A33008 is 3869454344. The bytes show 1000 as 03 E8
// and 100000 as 00 01 86 A0 in big-endian, each value reversed in little-endian, while the
// one-byte values 01 and 05 stay as they are.
TEST_F(CliTest, CrcAndBytesOfTheWorkedExamples) {
  std::string big = write("big.xml", fourRows("BigEndian"));
  std::string little = write("little.xml", fourRows("Little"));
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"crc", big}, "548538125\n"},
      {{"crc", big, "--format", "hex"}, "0x20B2070D\n"},
      {{"crc", big, "--format=dec"}, "548538125\n"},
      {{"crc", little}, "3869454344\n"},
      {{"crc", little, "--format", "hex"}, "0xE6A33008\n"},
      {{"bytes", big}, "01 05 03 E8 00 01 86 A0\n"},
      {{"bytes", little}, "01 05 E8 03 A0 86 01 00\n"},
  };
  for (const Case& c : cases) {
    Result r = runCli(c.args);
    EXPECT_EQ(r.status, 0) << c.args[0] << " " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, "");
  }
}

// With no PARAMETER rows nothing enters the register, so the CRC is its start value 0xFFFFFFFF
// (4294967295) with no final inversion, and bytes prints just an empty line.
TEST_F(CliTest, TemplateWithoutParameters) {
  std::string path =
      write("empty.xml", "<T><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT>1</DEFAULT></CRC></T>");
  EXPECT_EQ(runCli({"crc", path}).out, "4294967295\n");
  EXPECT_EQ(runCli({"crc", path, "--format", "hex"}).out, "0xFFFFFFFF\n");
  EXPECT_EQ(runCli({"bytes", path}).out, "\n");
}

// The CRC of the bytes as the printed bytes give it, computed bit by bit (no table): reflected
// CRC-32 without the final inversion, its bytes reversed unless the template is big-endian.
uint32_t referenceCrc(const std::string& hexBytes, bool bigEndian) {
  // Start value of the register; an empty byte list returns it unchanged, and the byte swap leaves
  // 0xFFFFFFFF as it is, which matches the parameterless template test.
  uint32_t reg = 0xFFFFFFFF;
  std::istringstream in(hexBytes);
  // Reads whitespace-separated hex pairs such as "03" and "E8"; the trailing newline of the bytes
  // output is skipped by >>.
  for (std::string pair; in >> pair;) {
    reg ^= static_cast<uint32_t>(std::stoul(pair, nullptr, 16));
    // Shifts the 8 bits out one at a time to the right and folds in the reflected polynomial
    // 0xEDB88320 whenever the bit shifted out was 1.
    for (int bit = 0; bit < 8; ++bit) reg = (reg >> 1) ^ ((reg & 1) ? 0xEDB88320u : 0u);
  }
  if (bigEndian) return reg;
  // Swaps the four bytes, for example 0x0830A3E6 becomes 0xE6A33008.
  return (reg >> 24) | ((reg >> 8) & 0xFF00) | ((reg << 8) & 0xFF0000) | (reg << 24);
}

// Each example's crc output must equal referenceCrc of its own bytes output under the byte order
// listed here. ASSERT_EQ on both statuses ends the test before an error message could be compared
// as a number.
TEST_F(CliTest, ExamplesComputeAndAgreeWithTheirBytes) {
  const struct {
    const char* name;
    bool bigEndian;
  } examples[] = {
      {"Demo_unit.xml", true}, {"Drive_BigEndian.xml", true}, {"Sensor_LittleEndian.xml", false}};
  for (const auto& e : examples) {
    const std::string path = kExamples + "/" + e.name;
    Result crc = runCli({"crc", path});
    Result bytes = runCli({"bytes", path});
    ASSERT_EQ(crc.status, 0) << e.name << ": " << crc.err;
    ASSERT_EQ(bytes.status, 0) << e.name << ": " << bytes.err;
    EXPECT_EQ(crc.out, std::to_string(referenceCrc(bytes.out, e.bigEndian)) + "\n") << e.name;
  }
  // The demo unit: UINT 100 and BOOL On, big-endian.
  EXPECT_EQ(runCli({"bytes", kExamples + "/Demo_unit.xml"}).out, "00 64 01\n");
  // The example set still belongs to its template: its stored CRC is the one computed.
  Result verified = runCli({"verify", kExamples + "/sets/Entry_gate.xml", "--template",
                            kExamples + "/Sensor_LittleEndian.xml"});
  // verify exits 0 only when the stored CRC equals the computed one; stdout is printed on failure
  // too, because a mismatch is reported there.
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
}

// Each refusal must end with status 2, an empty stdout and stderr equal to its message. The vendor
// text decides acceptance: ACME is refused where NORVEXA passes. The IPAR_CRC set file cannot
// serve as the template, and a template cannot be given as --set. Value and parser errors pass
// through in German, the tag mismatch followed by its line number and the offending line.
TEST_F(CliTest, RefusalsAndErrorsGoToStderrWithStatusTwo) {
  std::string setFile = write("set.xml",
                              "<IPAR_CRC><CRC><VALUE>0</VALUE><VENDOR>NORVEXA</VENDOR></CRC>"
                              "<PARAMETER><B><VALUE>1</VALUE></B></PARAMETER></IPAR_CRC>");
  std::string big = write("big.xml", fourRows("BigEndian"));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"crc", write("vendor.xml", "<T><CRC><VENDOR>ACME</VENDOR><DEFAULT>1</DEFAULT></CRC></T>")},
       "This Template is not allowed!\n"},
      {{"crc", setFile}, "This Template is a set of parameter!\n"},
      {{"crc", big, "--set", setFile}, "Wrong parameter set\n"},
      {{"crc", big, "--set", big}, "This XML file is a Template!\n"},
      {{"crc", write("bad.xml",
                     "<T><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT>1</DEFAULT></CRC><PARAMETER><P>"
                     "<TYPE>LONG</TYPE><DEFAULT>1.5</DEFAULT></P></PARAMETER></T>")},
       "''1.5'' ist kein gültiger Integer-Wert.\n"},
      {{"crc", write("broken.xml", "<T>\n<A></B>\n</T>")},
       "Das Endtag stimmt nicht mit dem Starttag überein.\nZeile: 2\n<A></B>.\n"},
  };
  for (const Case& c : cases) {
    Result r = runCli(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, c.err);
  }
}

// What the window reads while it opens a template (caption texts, the first row's tooltip) or a
// set (its description) ends nx-ipar as it ends the window's command; rows after the first are
// not read on open. Generate CRC converts a row's value before it reads the byte order.
TEST_F(CliTest, OpeningReadsWhatTheWindowReadsInItsOrder) {
  // Replaces the first occurrence of from. The text must be present, because find's npos used as a
  // position makes replace throw std::out_of_range.
  auto edit = [](std::string xml, const std::string& from, const std::string& to) {
    return xml.replace(xml.find(from), from.size(), to);
  };
  const std::string big = fourRows("BigEndian");
  std::vector<test::Entry> tipped = test::workedEntries();
  // Only the first row's tooltip is read on open, so breaking the second one must not stop the
  // command.
  tipped[0].tooltip = "first";
  tipped[1].tooltip = "second";
  const std::string withTips = test::templateXml(tipped, "BigEndian");
  // Nested markup makes an element hold an element instead of a single text node.
  const std::string nested = "<b>x</b>";
  const std::string set =
      write("set.xml", "<IPAR_CRC><CRC><VENDOR>NORVEXA</VENDOR><COMMENT>" + nested +
                           "</COMMENT></CRC><PARAMETER><B/><Y/><I/><L/></PARAMETER></IPAR_CRC>");
  struct Case {
    std::string label;
    std::string xml;
    std::vector<std::string> extra;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"DEVICE holds an element",
       edit(big, "<DEVICE>Dev</DEVICE>", "<DEVICE>" + nested + "</DEVICE>"),
       {},
       2,
       "",
       "Element \"DEVICE\" enthält keinen einzelnen Textknoten.\n"},
      {"VERSION holds an element",
       edit(big, "<VERSION>1.0</VERSION>", "<VERSION>" + nested + "</VERSION>"),
       {},
       2,
       "",
       "Element \"VERSION\" enthält keinen einzelnen Textknoten.\n"},
      {"first TOOLTIP holds an element",
       edit(withTips, "first", nested),
       {},
       2,
       "",
       "Element \"TOOLTIP\" enthält keinen einzelnen Textknoten.\n"},
      {"second TOOLTIP holds an element",
       edit(withTips, "second", nested),
       {},
       0,
       "548538125\n",
       ""},
      {"set's COMMENT holds an element",
       big,
       {"--set", set},
       2,
       "",
       "Element \"COMMENT\" enthält keinen einzelnen Textknoten.\n"},
      {"bad value and bad ENDIAN: the value first",
       edit(edit(big, "<ENDIAN>BigEndian</ENDIAN>", "<ENDIAN>" + nested + "</ENDIAN>"),
            "<DEFAULT>1000</DEFAULT>", "<DEFAULT>1.5</DEFAULT>"),
       {},
       2,
       "",
       "''1.5'' ist kein gültiger Integer-Wert.\n"},
      {"bad ENDIAN with good values",
       edit(big, "<ENDIAN>BigEndian</ENDIAN>", "<ENDIAN>" + nested + "</ENDIAN>"),
       {},
       2,
       "",
       "Element \"ENDIAN\" enthält keinen einzelnen Textknoten.\n"},
  };
  for (const Case& c : cases) {
    // Every case rewrites the same t.xml and then appends its extra arguments, such as --set with
    // the set file.
    std::vector<std::string> args = {"crc", write("t.xml", c.xml)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Result r = runCli(args);
    EXPECT_EQ(r.status, c.status) << c.label << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.label;
    EXPECT_EQ(r.err, c.err) << c.label;
  }
}

// An entry name with an umlaut, in a template declared windows-1252 and a set in UTF-8: the names
// match only when the template is read in its own encoding.
TEST_F(CliTest, TemplateInWindows1252MatchesASetInUtf8) {
  // Renames row Y so that its umlaut is the single windows-1252 byte 0xFC, while the set below
  // spells the name in UTF-8. The literal is split after \xFC because the hex escape would
  // otherwise swallow the following 'f', which is a hex digit. C++17 finishes the first replace
  // before the second find runs, so the closing tag's position comes from the already lengthened
  // text.
  std::string xml = fourRows("BigEndian");
  xml.replace(xml.find("<Y>"), 3,
              "<L\xFC"
              "fter>")
      .replace(xml.find("</Y>"), 4,
               "</L\xFC"
               "fter>");
  std::string tpl =
      write("cp1252.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n" + xml);
  std::string set = write("set.xml",
                          "<IPAR_CRC><CRC><VENDOR>NORVEXA</VENDOR></CRC><PARAMETER><B/>"
                          "<Lüfter><VALUE>6</VALUE></Lüfter><I><VALUE>1000</VALUE></I>"
                          "<L><VALUE>100000</VALUE></L></PARAMETER></IPAR_CRC>");
  Result r = runCli({"bytes", tpl, "--set", set});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "00 06 03 E8 00 01 86 A0\n");
  EXPECT_EQ(r.err, "");
}

// The set gives A the value 7 and names Z, which the template lacks, while B keeps its default 2.
// The unmatched name is reported on stderr, yet the bytes are still printed and the status stays
// 0.
TEST_F(CliTest, NonEndingMessagesGoToStderrAndTheCommandGoesOn) {
  std::string tpl = write("t.xml",
                          "<T><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT>1</DEFAULT></CRC><PARAMETER>"
                          "<A><DEFAULT>1</DEFAULT><TYPE>BYTE</TYPE></A>"
                          "<B><DEFAULT>2</DEFAULT><TYPE>BYTE</TYPE></B></PARAMETER></T>");
  std::string set = write("s.xml",
                          "<IPAR_CRC><CRC><VENDOR>NORVEXA</VENDOR></CRC><PARAMETER>"
                          "<A><VALUE>7</VALUE></A><Z><VALUE>9</VALUE></Z></PARAMETER></IPAR_CRC>");
  Result r = runCli({"bytes", tpl, "--set", set});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "07 02\n");
  EXPECT_EQ(r.err, "The Parameters Z does not match\n");
}

// Each list must fail with status 2, no stdout and the usage text on stderr. The lists cover no
// command, an unknown command, a missing or extra positional argument, an unknown format, --set
// without a value, an unknown option, and --format given to bytes.
TEST_F(CliTest, UsageErrors) {
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{},
                                             {"frobnicate"},
                                             {"crc"},
                                             {"crc", "a", "b"},
                                             {"crc", "a", "--format", "oct"},
                                             {"crc", "a", "--set"},
                                             {"crc", "a", "--bogus", "1"},
                                             {"bytes", "a", "--format", "hex"}}) {
    Result r = runCli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
}

TEST_F(CliTest, HelpAndVersion) {
  EXPECT_EQ(runCli({"--version"}).out, "nx-ipar 2.0.0.2\n");
  // Help goes to stdout with status 0 and lists the crc command with its TEMPLATE argument.
  Result help = runCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("crc TEMPLATE"), std::string::npos);
}

}  // namespace
}  // namespace nx::cli

namespace nx::cli {
namespace {

// A script must never take a cut-off or missing CRC for a result: every command whose output
// cannot be written ends with status 2 and the system's reason.
TEST_F(CliTest, OutputThatCannotBeWrittenFailsTheCommand) {
  const std::string demo = kExamples + "/Demo_unit.xml";
  const std::string readOnly = write("read_only.txt", "");
  struct Sink {
    std::string label;
    std::string path;
    const char* mode;
    std::string reason;  // empty: any reason
  };
  // A stream opened with mode "r" fails on write. Its reason is left empty, so only the message
  // prefix is required.
  std::vector<Sink> sinks = {{"a file opened only for reading", readOnly, "r", ""}};
#ifndef _WIN32
  // /dev/full accepts the open but fails every write with ENOSPC, whose system text is checked.
  sinks.push_back({"a full disk", "/dev/full", "w", "No space left on device"});
#endif
  // --version is included so that even the shortest output must report a failed write.
  const std::vector<std::vector<std::string>> commands = {
      {"crc", demo}, {"bytes", demo}, {"check", demo}, {"--version"}};
  for (const Sink& sink : sinks) {
    for (const auto& args : commands) {
      // A fresh stream for each command, since each run writes into it and it is closed right
      // after.
      std::FILE* out = std::fopen(sink.path.c_str(), sink.mode);
      ASSERT_NE(out, nullptr) << sink.path;
      std::FILE* err = std::tmpfile();
      ASSERT_NE(err, nullptr);
      int status = runWithOutput(args, out, err);
      std::fclose(out);
      // Rewinds the temporary error stream so that what the command wrote can be read back. At
      // most 4096 bytes are read, and resize trims the string to the count fread returned.
      std::rewind(err);
      std::string said(4096, '\0');
      said.resize(std::fread(said.data(), 1, said.size(), err));
      std::fclose(err);
      EXPECT_EQ(status, kFailed) << sink.label << ": " << args[0];
      // With an empty reason the search text is only the prefix, so any system reason passes.
      EXPECT_NE(said.find("nx-ipar: the output could not be written: " + sink.reason),
                std::string::npos)
          << sink.label << ": " << args[0] << ": " << said;
    }
  }
}

// runWithOutput returns kOk when every write succeeds; rfind at position 0 tests that the first
// line starts with "nx-ipar ".
TEST(CliOutput, WrittenOutputAndStatusPassThrough) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out && err);
  EXPECT_EQ(runWithOutput({"--version"}, out, err), kOk);
  std::rewind(out);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  EXPECT_EQ(std::string(line).rfind("nx-ipar ", 0), 0u) << line;
  std::fclose(out);
  std::fclose(err);
}

// escapeControls turns newline, tab and carriage return into \n, \t and \r, and the bytes 0x07 and
// 0x7F into \x07 and \x7F. It leaves UTF-8 bytes and backslashes as they are. The UTF-8 literal is
// split after \xBC so the escape does not swallow the 'f'.
TEST(CliOutput, ControlCharactersInAPrintedPathAreEscaped) {
  struct Case {
    std::string path;
    std::string printed;
  } cases[] = {
      {"plain/set.xml", "plain/set.xml"},
      {"two\nlines.xml", "two\\nlines.xml"},
      {"tab\tcr\r.xml", "tab\\tcr\\r.xml"},
      {std::string("bell\x07\x7F.xml"), "bell\\x07\\x7F.xml"},
      {"Pr\xC3\xBC"
       "fung.xml",
       "Pr\xC3\xBC"
       "fung.xml"},
      {"C:\\sets\\a.xml", "C:\\sets\\a.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapeControls(c.path), c.printed) << c.path;
}

}  // namespace
}  // namespace nx::cli
