/*
 * Tests checkTemplate, which reads a loaded XmlDocument and returns Findings that each carry a
 * row, a name, a severity and a text. Every template is built in memory: EntrySpec and entryXml
 * form one parameter entry from sound defaults plus per-case overrides, templateXml wraps the
 * entries in a CRC header and a PARAMETER element, and check parses the result from a buffer and
 * runs checkTemplate on it. Single-problem cases, sound templates, the shipped examples and row
 * order are checked first. The last test opens the same templates through the program's own
 * import, CRC generation and cell validation and requires check to report an error exactly when
 * one of those fails.
 */
#include "commands/template_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/errors.h"
#include "commands/cell_rules.h"
#include "commands/commands.h"
#include "commands/encoding.h"
#include "model/memory_grid.h"
#include "support/recording_messages.h"
#include "support/temp_folder.h"

namespace nx {
namespace {

// One parameter entry; every element starts sound, a case overrides or drops what it needs.
// A value of kDrop leaves the element out.
const std::string kDrop = "\x01drop";

// An entry element called name whose children come from fields laid over the defaults in entryXml,
// so a value-initialised {} gives the sound INT entry "Speed" with limits 0 to 100.
struct EntrySpec {
  std::string name = "Speed";
  std::map<std::string, std::string> fields;
};

// Values are pasted in unescaped, so an override such as "<b>Speed</b>" or "INT<!-- 16 bit -->"
// becomes markup inside the child; that is how the element and comment cases are made.
std::string entryXml(const EntrySpec& e) {
  std::map<std::string, std::string> f = {
      {"CAPTION", "Speed"}, {"DEFAULT", "10"}, {"TYPE", "INT"},        {"MIN", "0"},
      {"MAX", "100"},       {"ENABLE", "Yes"}, {"TOOLTIP", "How fast"}};
  // Overrides replace defaults by key; a key outside the seven names below is stored but never
  // written.
  for (const auto& [k, v] : e.fields) f[k] = v;
  std::string xml = "<" + e.name + ">";
  // Children always come out in this fixed order, and any child whose value equals kDrop is
  // skipped, e.g. {"MIN", kDrop} yields a Speed entry with no MIN element.
  for (const char* k : {"CAPTION", "DEFAULT", "TYPE", "MIN", "MAX", "ENABLE", "TOOLTIP"})
    if (f[k] != kDrop) xml += std::string("<") + k + ">" + f[k] + "</" + k + ">";
  return xml + "</" + e.name + ">";
}

// header is inserted after VERSION and before the header's DEFAULT; the tests use it to add an
// ENDIAN element.
std::string templateXml(const std::string& entries, const std::string& header = "") {
  return "<T><CRC><VENDOR>NORVEXA</VENDOR><DEVICE>Dev</DEVICE><VERSION>1</VERSION>" + header +
         "<DEFAULT>0</DEFAULT></CRC><PARAMETER>" + entries + "</PARAMETER></T>";
}

// Formats findings for failure messages only; it prints "(none)" so an empty result is still
// visible in the output.
std::string describe(const std::vector<Finding>& findings) {
  std::string s;
  for (const Finding& f : findings)
    s += "  row " + std::to_string(f.row) + " (" + f.name + ") " + severityName(f.severity) + ": " +
         f.text + "\n";
  return s.empty() ? "  (none)\n" : s;
}

// Parses from memory, so none of the checkTemplate tests except the example one touch the disk.
std::vector<Finding> check(const std::string& xml) {
  XmlDocument doc;
  doc.loadFromBuffer(xml);
  return checkTemplate(doc);
}

// A BOOL entry whose MIN and MAX are the texts "Off" and "On"; its TOOLTIP and ENABLE still come
// from the entryXml defaults.
const EntrySpec kBool = {
    "Mode",
    {{"CAPTION", "Mode"}, {"DEFAULT", "On"}, {"TYPE", "BOOL"}, {"MIN", "Off"}, {"MAX", "On"}}};
// Only the numeric fields are set; CAPTION, ENABLE and TOOLTIP fall back to the defaults, so this
// entry is captioned "Speed" even though its element is named Gain.
const EntrySpec kFloat = {"Gain",
                          {{"TYPE", "FLOAT"}, {"DEFAULT", "5"}, {"MIN", "0"}, {"MAX", "10"}}};

// e is taken by value, so kBool and kFloat stay unchanged while each case derives its own variant.
EntrySpec with(EntrySpec e, std::map<std::string, std::string> changes) {
  for (auto& [k, v] : changes) e.fields[k] = v;
  return e;
}

// Each template carries exactly one problem, and check must find it, and only it.
TEST(TemplateCheck, FindsEachProblemAlone) {
  // row 0 marks a template-wide finding (header, ENDIAN, missing or empty PARAMETER); entries
  // count from 1, and a comment or loose text among the entries takes a row of its own.
  struct Case {
    const char* what;
    std::string xml;
    int row;
    Severity severity;
    std::string textPart;  // a piece of the finding's text that names the cause
  } cases[] = {
      // errors
      {"DEFAULT not integer text", templateXml(entryXml(with({}, {{"DEFAULT", "1.5"}}))), 1,
       Severity::Error, "''1.5'' ist kein gültiger Integer-Wert."},
      {"DEFAULT with a trailing blank", templateXml(entryXml(with({}, {{"DEFAULT", "12 "}}))), 1,
       Severity::Error, "Generate CRC stops"},
      {"FLOAT DEFAULT with a fraction", templateXml(entryXml(with(kFloat, {{"DEFAULT", "2.5"}}))),
       1, Severity::Error, "''2.5'' ist kein gültiger Integer-Wert."},
      {"integer MIN not integer text", templateXml(entryXml(with({}, {{"MIN", "zero"}}))), 1,
       Severity::Error, "MIN \"zero\" is not integer text"},
      {"integer MAX beyond int32", templateXml(entryXml(with({}, {{"MAX", "4294967295"}}))), 1,
       Severity::Error, "MAX \"4294967295\" is not integer text"},
      {"integer MIN missing", templateXml(entryXml(with({}, {{"MIN", kDrop}}))), 1, Severity::Error,
       "MIN is missing or empty"},
      {"FLOAT MAX not a number", templateXml(entryXml(with(kFloat, {{"MAX", "ten"}}))), 1,
       Severity::Error, "MAX \"ten\" is not a number"},
      {"MIN greater than MAX", templateXml(entryXml(with({}, {{"MIN", "100"}, {"MAX", "0"}}))), 1,
       Severity::Error, "MIN 100 is greater than MAX 0"},
      {"FLOAT MIN greater than MAX",
       templateXml(entryXml(with(kFloat, {{"MIN", "10"}, {"MAX", "0"}}))), 1, Severity::Error,
       "MIN 10 is greater than MAX 0"},
      {"DEFAULT above MAX", templateXml(entryXml(with({}, {{"DEFAULT", "101"}}))), 1,
       Severity::Error, "DEFAULT \"101\" lies outside MIN 0 ... MAX 100"},
      {"hex DEFAULT below MIN", templateXml(entryXml(with({}, {{"DEFAULT", "$FFFFFFFF"}}))), 1,
       Severity::Error, "lies outside"},
      {"FLOAT DEFAULT above MAX", templateXml(entryXml(with(kFloat, {{"DEFAULT", "11"}}))), 1,
       Severity::Error, "lies outside"},
      {"BOOL DEFAULT neither text", templateXml(entryXml(with(kBool, {{"DEFAULT", "on"}}))), 1,
       Severity::Error, "DEFAULT \"on\" is neither the MIN text \"Off\" nor the MAX text \"On\""},
      {"comment among the entries",
       templateXml(entryXml({}) + "<!-- later -->" + entryXml({"Rate", {}})), 2, Severity::Error,
       "a comment among the entries"},
      {"text among the entries", templateXml("loose" + entryXml({})), 1, Severity::Error,
       "text among the entries"},
      {"element where CAPTION text is expected",
       templateXml(entryXml(with({}, {{"CAPTION", "<b>Speed</b>"}}))), 1, Severity::Error,
       "Element \"CAPTION\" enthält keinen einzelnen Textknoten"},
      {"element where TYPE text is expected",
       templateXml(entryXml(with({}, {{"TYPE", "INT<!-- 16 bit -->"}}))), 1, Severity::Error,
       "TYPE holds more than plain text"},
      {"two entries with one name",
       templateXml(entryXml({}) + entryXml(with({}, {{"CAPTION", "Speed again"}}))), 2,
       Severity::Error, "row 1 has the same name"},
      {"header DEVICE with an element",
       "<T><CRC><VENDOR>NORVEXA</VENDOR><DEVICE><X/></DEVICE><DEFAULT>0</DEFAULT></CRC>"
       "<PARAMETER>" +
           entryXml({}) + "</PARAMETER></T>",
       0, Severity::Error, "DEVICE in CRC holds more than plain text"},
      // warnings
      {"unknown TYPE", templateXml(entryXml(with({}, {{"TYPE", "WORD"}}))), 1, Severity::Warning,
       "TYPE \"WORD\" is not a type the program knows"},
      {"TYPE in lower case", templateXml(entryXml(with({}, {{"TYPE", "int"}}))), 1,
       Severity::Warning, "write INT exactly"},
      {"TYPE missing", templateXml(entryXml(with({}, {{"TYPE", kDrop}}))), 1, Severity::Warning,
       "TYPE is missing or empty"},
      {"FLOAT MAX with a fraction", templateXml(entryXml(with(kFloat, {{"MAX", "10.5"}}))), 1,
       Severity::Warning, "MAX \"10.5\" has a fractional part"},
      {"FLOAT MIN with a decimal comma", templateXml(entryXml(with(kFloat, {{"MIN", "0,0"}}))), 1,
       Severity::Warning, "depends on the user's decimal separator"},
      {"BOOL MIN equals MAX",
       templateXml(entryXml(with(kBool, {{"MIN", "On"}, {"DEFAULT", "On"}}))), 1, Severity::Warning,
       "MIN and MAX are both \"On\""},
      {"ENABLE in lower case", templateXml(entryXml(with({}, {{"ENABLE", "yes"}}))), 1,
       Severity::Warning, "ENABLE \"yes\" is neither \"Yes\" nor \"No\""},
      {"ENABLE with a blank", templateXml(entryXml(with({}, {{"ENABLE", "No "}}))), 1,
       Severity::Warning, "ENABLE \"No \" is neither"},
      {"ENABLE missing", templateXml(entryXml(with({}, {{"ENABLE", kDrop}}))), 1, Severity::Warning,
       "ENABLE is missing or empty"},
      {"ENDIAN in lower case", templateXml(entryXml({}), "<ENDIAN>bigendian</ENDIAN>"), 0,
       Severity::Warning, "ENDIAN \"bigendian\" is not exactly \"BigEndian\""},
      {"ENDIAN with a blank", templateXml(entryXml({}), "<ENDIAN>Big Endian</ENDIAN>"), 0,
       Severity::Warning, "ENDIAN \"Big Endian\""},
      {"ENDIAN with a trailing blank", templateXml(entryXml({}), "<ENDIAN>BigEndian </ENDIAN>"), 0,
       Severity::Warning, "least-significant-byte-first"},
      {"CAPTION missing", templateXml(entryXml(with({}, {{"CAPTION", kDrop}}))), 1,
       Severity::Warning, "CAPTION is missing or empty"},
      {"TOOLTIP missing", templateXml(entryXml(with({}, {{"TOOLTIP", kDrop}}))), 1,
       Severity::Warning, "TOOLTIP is missing or empty"},
      {"BYTE limits wider than a byte",
       templateXml(entryXml(with({}, {{"TYPE", "BYTE"}, {"MAX", "1000"}}))), 1, Severity::Warning,
       "does not fit the 1 byte of BYTE"},
      {"two TYPE elements",
       templateXml("<Speed><CAPTION>S</CAPTION><DEFAULT>1</DEFAULT><TYPE>INT</TYPE>"
                   "<TYPE>LONG</TYPE><MIN>0</MIN><MAX>9</MAX><ENABLE>Yes</ENABLE>"
                   "<TOOLTIP>t</TOOLTIP></Speed>"),
       1, Severity::Warning, "2 TYPE elements"},
      {"PARAMETER empty", templateXml(""), 0, Severity::Warning, "PARAMETER holds no entries"},
      {"PARAMETER missing",
       "<T><CRC><VENDOR>NORVEXA</VENDOR><DEVICE>D</DEVICE><VERSION>1</VERSION>"
       "<DEFAULT>0</DEFAULT></CRC></T>",
       0, Severity::Warning, "there is no PARAMETER element"},
  };
  // The ASSERT on the count stops at the first case that finds nothing or more than one problem,
  // before findings[0] is read.
  for (const Case& c : cases) {
    std::vector<Finding> findings = check(c.xml);
    ASSERT_EQ(findings.size(), 1u) << c.what << "\n" << c.xml << "\n" << describe(findings);
    const Finding& f = findings[0];
    EXPECT_EQ(f.row, c.row) << c.what;
    EXPECT_EQ(f.severity, c.severity) << c.what << "\n" << describe(findings);
    // Only a fragment of the text is compared, enough to tell which cause was named.
    EXPECT_NE(f.text.find(c.textPart), std::string::npos) << c.what << "\n" << describe(findings);
  }
}

// Templates on the edge of acceptance: the hex default 0x64 is 100 and equals MAX, so the limits
// are inclusive, and a leading blank in " 12" passes while the trailing blank in "12 " above is an
// error.
TEST(TemplateCheck, SoundTemplatesHaveNoFindings) {
  struct Case {
    const char* what;
    std::string xml;
  } cases[] = {
      {"limits inclusive, hex default", templateXml(entryXml(with({}, {{"DEFAULT", "0x64"}})))},
      {"every integer type at its limits",
       templateXml(entryXml({"A", {{"TYPE", "BYTE"}, {"MIN", "-128"}, {"MAX", "255"}}}) +
                   entryXml({"B", {{"TYPE", "UINT"}, {"MIN", "0"}, {"MAX", "65535"}}}) +
                   entryXml({"C",
                             {{"TYPE", "ULONG"},
                              {"MIN", "-2147483648"},
                              {"MAX", "$7FFFFFFF"},
                              {"DEFAULT", "-2147483648"}}}) +
                   entryXml({"D", {{"TYPE", "UDOUBLE"}, {"DEFAULT", " 12"}}}))},
      {"STRING ignores limits and default",
       templateXml(entryXml(
           {"Label", {{"TYPE", "STRING"}, {"DEFAULT", "a b"}, {"MIN", kDrop}, {"MAX", "x"}}}))},
      {"locked BOOL and FLOAT with exponent",
       templateXml(entryXml(with(kBool, {{"ENABLE", "No"}, {"DEFAULT", "Off"}})) +
                   entryXml(with(kFloat, {{"MAX", "1e3"}})))},
      {"ENDIAN of the other order", templateXml(entryXml({}), "<ENDIAN>LittleEndian</ENDIAN>")},
      {"comment outside PARAMETER",
       "<T><!-- c --><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT>0</DEFAULT></CRC><PARAMETER>" +
           entryXml({}) + "</PARAMETER></T>"},
  };
  for (const Case& c : cases) {
    std::vector<Finding> findings = check(c.xml);
    EXPECT_TRUE(findings.empty()) << c.what << "\n" << describe(findings);
  }
}

// Every .xml in the NX_EXAMPLES folder must be free of findings; the seen counter keeps an empty
// or wrong folder from passing with nothing checked.
TEST(TemplateCheck, ExamplesHaveNoFindings) {
  int seen = 0;
  for (const auto& file : std::filesystem::directory_iterator(NX_EXAMPLES)) {
    if (file.path().extension() != ".xml") continue;
    ++seen;
    XmlDocument doc;
    doc.load(file.path().string());
    std::vector<Finding> findings = checkTemplate(doc);
    EXPECT_TRUE(findings.empty()) << file.path() << "\n" << describe(findings);
  }
  EXPECT_GT(seen, 0) << "no examples in " << NX_EXAMPLES;
}

// Several problems in one template: every one is reported, template-wide ones first, then by row,
// and a broken entry does not hide the ones after it.
TEST(TemplateCheck, ReportsEveryProblemInRowOrder) {
  // Rows as checked: 1 is Rate with an element in CAPTION and default "x", 2 the comment, 3 Mode
  // with default "?", 4 and 5 two sound Speed entries, the second of which repeats a name; the
  // ENDIAN header adds a row 0 warning.
  std::string xml =
      templateXml(entryXml({"Rate", {{"CAPTION", "<i/>"}, {"DEFAULT", "x"}}}) + "<!-- c -->" +
                      entryXml(with(kBool, {{"DEFAULT", "?"}})) + entryXml({}) + entryXml({}),
                  "<ENDIAN>BIGENDIAN</ENDIAN>");
  std::vector<Finding> findings = check(xml);
  std::vector<std::pair<int, Severity>> got;
  for (const Finding& f : findings) got.emplace_back(f.row, f.severity);
  std::vector<std::pair<int, Severity>> expected = {
      {0, Severity::Warning},  // ENDIAN
      {1, Severity::Error},    // CAPTION holds an element
      {1, Severity::Error},    // DEFAULT x
      {2, Severity::Error},    // comment
      {3, Severity::Error},    // BOOL default
      {5, Severity::Error},    // Speed again
  };
  // Comparing (row, severity) pairs first prints the whole order on a mismatch; the ASSERT on the
  // size then guards the indexed checks below.
  EXPECT_EQ(got, expected) << describe(findings);
  ASSERT_EQ(findings.size(), expected.size());
  // A comment entry is named "#comment" rather than by an element name.
  EXPECT_EQ(findings[3].name, "#comment");
  EXPECT_EQ(findings[4].name, "Mode");
  // The duplicate is reported on the later row, and its text says that row 5's value is the one in
  // use.
  EXPECT_NE(findings[5].text.find("value of row 5 (the last)"), std::string::npos);
}

// Shared names: the program encodes the value of the last entry with the TYPE of the first, so a
// bad default only counts where it is encoded, judged by the first entry's TYPE.
TEST(TemplateCheck, SharedNamesFollowTheEncoding) {
  // The first Speed has the bad default "abc" but is shadowed by the sound second one, so no
  // "cannot be encoded" finding may appear.
  std::string shadowedBadDefault =
      templateXml(entryXml(with({}, {{"DEFAULT", "abc"}})) + entryXml({}));
  // The last entry's "abc" is judged by the first entry's INT type, not by its own STRING, so row
  // 2 must be flagged.
  std::string lastBadDefault =
      templateXml(entryXml({}) + entryXml(with({}, {{"DEFAULT", "abc"}, {"TYPE", "STRING"}})));
  auto defaultErrors = [](const std::vector<Finding>& findings) {
    std::vector<int> rows;
    for (const Finding& f : findings)
      if (f.text.find("cannot be encoded") != std::string::npos) rows.push_back(f.row);
    return rows;
  };
  EXPECT_EQ(defaultErrors(check(shadowedBadDefault)), std::vector<int>{})
      << describe(check(shadowedBadDefault));
  EXPECT_EQ(defaultErrors(check(lastBadDefault)), std::vector<int>{2})
      << describe(check(lastBadDefault));
}

// What check says the program does, the program does: the same templates through the program's
// own open, Generate CRC and cell rules.
TEST(TemplateCheck, AgreesWithTheProgram) {
  // openTemplateDocument takes a path, so each template is written to this folder, opened and
  // removed again.
  const std::filesystem::path folder = test::uniqueTempFolder("nx_template_check_agree");
  auto open = [&folder](ProgramState& state, const std::string& xml) {
    auto path = folder / "template.xml";
    {
      std::FILE* f = std::fopen(path.string().c_str(), "wb");
      std::fwrite(xml.data(), 1, xml.size(), f);
      std::fclose(f);
    }
    OpenOutcome outcome = openTemplateDocument(state, path.string());
    std::filesystem::remove(path);
    return outcome;
  };
  // importFails and crcFails say which program step must throw, probe is a value typed into row 1
  // and probeRejected whether validateCell must refuse it.
  struct Case {
    const char* what;
    std::string xml;
    bool importFails;
    bool crcFails;
    const char* probe;  // a value typed into row 1, or nullptr
    bool probeRejected;
  } cases[] = {
      {"sound", templateXml(entryXml({})), false, false, "50", false},
      {"bad default", templateXml(entryXml(with({}, {{"DEFAULT", "1.5"}}))), false, true, "50",
       false},
      {"bad MIN", templateXml(entryXml(with({}, {{"MIN", "zero"}}))), false, false, "50", true},
      {"MIN > MAX", templateXml(entryXml(with({}, {{"MIN", "100"}, {"MAX", "0"}}))), false, false,
       "50", true},
      {"comment", templateXml("<!-- c -->" + entryXml({})), true, false, nullptr, false},
      {"CAPTION element", templateXml(entryXml(with({}, {{"CAPTION", "<b/>"}}))), true, false,
       nullptr, false},
      {"unknown TYPE accepts anything", templateXml(entryXml(with({}, {{"TYPE", "int"}}))), false,
       false, "zz", false},
  };
  for (const Case& c : cases) {
    ProgramState state;
    // Even the broken templates must open; their failures have to appear only at import, CRC
    // generation or cell validation.
    ASSERT_EQ(open(state, c.xml), OpenOutcome::Opened) << c.what;
    bool errors = false;
    // Only Error findings count; warnings never have to match a program failure.
    for (const Finding& f : checkTemplate(state.XMLDocument_Vorlage))
      errors = errors || f.severity == Severity::Error;
    MemoryGrid grid;
    test::RecordingMessages messages;
    bool importFailed = false, crcFailed = false;
    try {
      Import(state, grid, messages, 1);
    } catch (const Error&) {
      importFailed = true;
    }
    // CRC generation is tried only after a successful import, so an import failure never counts as
    // a CRC failure as well.
    if (!importFailed) {
      try {
        generateCrc(state, grid);
      } catch (const ConversionError&) {
        crcFailed = true;
      }
    }
    EXPECT_EQ(importFailed, c.importFails) << c.what;
    EXPECT_EQ(crcFailed, c.crcFails) << c.what;
    if (c.probe) {
      EXPECT_EQ(!validateCell(state, 1, c.probe, ".").valid, c.probeRejected) << c.what;
    }
    // The core agreement: check reports an error exactly when some program step fails, e.g. TYPE
    // "int" gives only a warning and the program accepts "zz", so both sides are false.
    EXPECT_EQ(errors, c.importFails || c.crcFails || c.probeRejected) << c.what;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace nx
