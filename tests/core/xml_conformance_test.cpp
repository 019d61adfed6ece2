// Files that are not plain UTF-8 XML: each is read exactly as XML 1.0 reads it, or fails to load
// with the parser's reason, its line as the file counts it and that line's first 40 characters.
// A CRC computed from a misread file must never come out.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "commands/commands.h"
#include "commands/encoding.h"
#include "commands/parameter_set_writer.h"
#include "model/memory_grid.h"
#include "model/parameter_set.h"
#include "model/template_reader.h"
#include "support/recording_messages.h"
#include "support/temp_folder.h"
#include "support/template_fixture.h"

namespace nx {
namespace {

// The worked example with the pieces a case changes: what comes before the root, the ENDIAN and
// LONG TYPE texts (entity references in some cases), the first caption, the first entry's name
// and the DEVICE text.
struct Worked {
  // With no encoding in the declaration, the file reads as UTF-8; cases replace the whole prolog
  // to declare an encoding or a DOCTYPE.
  std::string prolog = "<?xml version=\"1.0\"?>\n";
  std::string endian = "BigEndian";
  std::string longType = "LONG";
  std::string caption = "Schalter";
  std::string name = "B";
  std::string device = "Dev";

  // Starts from the worked entries and changes entry 1's name and caption and entry 4's TYPE. It
  // renders with the ENDIAN text, then swaps the DEVICE element by plain text search. Bytes and
  // entity references go into the file unescaped, which is how cases put encoded bytes or &t; into
  // it. If templateXml wrote DEVICE differently, find would give npos and replace would throw
  // std::out_of_range.
  std::string text() const {
    std::vector<test::Entry> entries = test::workedEntries();
    entries[0].name = name;
    entries[0].caption = caption;
    entries[3].type = longType;
    std::string xml = test::templateXml(entries, endian);
    const std::string deviceElement = "<DEVICE>Dev</DEVICE>";
    xml.replace(xml.find(deviceElement), deviceElement.size(), "<DEVICE>" + device + "</DEVICE>");
    return prolog + xml;
  }
};
using test::kWorkedCrc;

// State, grid and messages live for the whole test, so looped cases share them; every open writes
// t.xml afresh and replaces the template.
class XmlConformanceTest : public test::TempFolderTest {
 protected:
  // The load error of opening `bytes` as a template, or "" when it opened. A failed load leaves
  // no template open.
  std::string loadError(const std::string& bytes) {
    // Only XmlLoadError counts as a load failure; the open's outcome is ignored and any other
    // exception fails the test.
    try {
      openTemplateDocument(state, put("t.xml", bytes));
    } catch (const XmlLoadError& e) {
      EXPECT_FALSE(state.XMLDocument_Vorlage.active());
      return e.what();
    }
    return "";
  }

  // Opens `bytes` as "Open XML template" does and computes the CRC as Generate CRC does.
  uint32_t crcOf(const std::string& bytes) {
    return test::crcOfTemplateFile(state, grid, put("t.xml", bytes));
  }

  ProgramState state;
  MemoryGrid grid;
  test::RecordingMessages messages;
};

TEST_F(XmlConformanceTest, FilesThatAreNotWellFormedFailToLoad) {
  const std::string bad =
      "Das Dokument ist nicht wohlgeformt: ungültiges Zeichen oder ungültige "
      "Markierung.";
  struct Case {
    std::string label;
    std::string file;
    std::string error;  // the whole load error
  } cases[] = {
      {"bare & in a text", "<T>\n<C>Salt & pepper</C>\n</T>",
       bad + "\nZeile: 2\n<C>Salt & pepper</C>"},
      {"undefined entity", "<T>\n<C>&nbsp;</C>\n</T>",
       "Verweis auf eine nicht deklarierte Entität.\nZeile: 2\n<C>&nbsp;</C>"},
      // The quote writes the control character out.
      {"control character U+0001", "<T>\n<C>a\x01</C>\n</T>", bad + "\nZeile: 2\n<C>a\\x01</C>"},
      {"character reference to U+0001", "<T>\n<C>&#1;</C>\n</T>",
       "Der Zeichenverweis bezeichnet kein zulässiges Zeichen.\nZeile: 2\n<C>&#1;</C>"},
      {"text after the root", "<T/>\ntrailing",
       "Nach dem Element der obersten Ebene folgt weiterer Inhalt.\nZeile: 2\ntrailing"},
      {"second root", "<T/>\n<T/>",
       "Nach dem Element der obersten Ebene folgt weiterer Inhalt.\nZeile: 2\n<T/>"},
      {"-- inside a comment", "<T>\n<!-- a -- b -->\n</T>", bad + "\nZeile: 2\n<!-- a -- b -->"},
      {"duplicate attribute", "<T>\n<C a=\"1\" a=\"2\"/>\n</T>",
       "Ein Attribut kommt in einem Tag doppelt vor.\nZeile: 2\n<C a=\"1\" a=\"2\"/>"},
      {"< inside an attribute value", "<T>\n<C a=\"<\"/>\n</T>", bad + "\nZeile: 2\n<C a=\"<\"/>"},
      {"second XML declaration", "<?xml version=\"1.0\"?>\n<?xml version=\"1.0\"?><T/>",
       "Eine XML-Deklaration steht nicht am Anfang der Datei.\nZeile: 2\n<?xml "
       "version=\"1.0\"?><T/>"},
      {"mismatched end tag", "<T>\n<C></D>\n</T>",
       "Das Endtag stimmt nicht mit dem Starttag überein.\nZeile: 2\n<C></D>"},
      {"UTF-8 declared, a Latin-1 byte", "<T>\n<C>Ger\xE4t</C>\n</T>",
       bad + "\nZeile: 2\n<C>Ger\xEF\xBF\xBDt</C>"},
      {"unclosed CDATA section, found at the end", "<T>\n<C><![CDATA[x</C>\n</T>",
       "Ein CDATA-Abschnitt wird nicht geschlossen.\nZeile: 3\n</T>"},
      {"nothing but a comment", "<!-- only -->\n",
       "Das XML-Dokument muss ein Element der obersten Ebene enthalten.\nZeile: 2\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(loadError(c.file), c.error) << c.label;
}

TEST_F(XmlConformanceTest, LineNumbersCountTheFileAsItIs) {
  struct Case {
    std::string label;
    std::string file;
    std::string error;
  } cases[] = {
      {"byte-order mark, LF", "\xEF\xBB\xBF<T>\n<C></D>\n</T>",
       "Das Endtag stimmt nicht mit dem Starttag überein.\nZeile: 2\n<C></D>"},
      {"byte-order mark on the faulty line", "\xEF\xBB\xBF<T></D>",
       "Das Endtag stimmt nicht mit dem Starttag überein.\nZeile: 1\n<T></D>"},
      {"CR only", "<T>\r<A/>\r<C></D>\r</T>",
       "Das Endtag stimmt nicht mit dem Starttag überein.\nZeile: 3\n<C></D>"},
      {"CR LF", "<T>\r\n<A/>\r\n<C></D>\r\n</T>",
       "Das Endtag stimmt nicht mit dem Starttag überein.\nZeile: 3\n<C></D>"},
      {"mixed line ends", "<T>\r\n\r\n\n\r<C></D>",
       "Das Endtag stimmt nicht mit dem Starttag überein.\nZeile: 5\n<C></D>"},
      {"UTF-16 LE, CR LF", std::string("\xFF\xFE<\0T\0>\0\r\0\n\0<\0C\0>\0<\0/\0D\0>\0", 26),
       "Das Endtag stimmt nicht mit dem Starttag überein.\nZeile: 2\n<C></D>"},
      {"root left open, file ends with a line break", "<T>\n<A>\n</A>\n",
       "Die Datei endet, bevor das Element \"T\" geschlossen ist.\nZeile: 4\n"},
      {"entry left open", "<T>\n<A>\n<B/>",
       "Die Datei endet, bevor das Element \"A\" geschlossen ist.\nZeile: 3\n<B/>"},
      {"excerpt of a long line, 40 characters", "<T>\n<C>" + std::string(40, 'x') + "</D>",
       "Das Endtag stimmt nicht mit dem Starttag überein.\nZeile: 2\n<C>" + std::string(37, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(loadError(c.file), c.error) << c.label;
}

TEST_F(XmlConformanceTest, DeclaredEncodingsReadAsDeclared) {
  // The same template in each encoding: DEVICE "Gerät 7", the first entry named "Lüfter", and a
  // caption with characters where the encodings differ.
  auto in = [](const std::string& encoding, const std::string& device, const std::string& name,
               const std::string& caption) {
    Worked w;
    w.prolog = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n";
    w.device = device;
    w.name = name;
    w.caption = caption;
    return w.text();
  };
  struct Case {
    std::string label;
    std::string file;
    std::string caption;  // as read, in UTF-8
  } cases[] = {
      {"windows-1252",
       in("windows-1252", "Ger\xE4t 7",
          "L\xFC"
          "fter",
          "5 \x80 \x96 \x84x\x93"),
       "5 € – „x“"},
      {"ISO-8859-15",
       in("ISO-8859-15", "Ger\xE4t 7",
          "L\xFC"
          "fter",
          "5 \xA4 \xBD"),
       "5 € œ"},
      {"ISO-8859-1",
       in("ISO-8859-1", "Ger\xE4t 7",
          "L\xFC"
          "fter",
          "5 \xA4 \xBD"),
       "5 ¤ ½"},
      {"lower-case name",
       in("iso-8859-15", "Ger\xE4t 7",
          "L\xFC"
          "fter",
          "\xA4"),
       "€"},
      {"windows-1250",
       in("windows-1250", "Ger\xE4t 7",
          "L\xFC"
          "fter",
          "\x8A\xE8"),
       "Šč"},
      {"UTF-8 declared", in("UTF-8", "Gerät 7", "Lüfter", "€"), "€"},
  };
  // The CRC equals the worked value whatever the caption, first name and DEVICE say, so no
  // encoding may change what enters the CRC. The text checks then show the non-ASCII bytes came
  // out as UTF-8. The same bytes A4 and BD give different characters under ISO-8859-15 and
  // ISO-8859-1, so the name in the declaration decides, in either letter case.
  for (const Case& c : cases) {
    ASSERT_EQ(crcOf(c.file), kWorkedCrc) << c.label;
    // Column 0 of row 1 holds the first entry's caption after the open.
    EXPECT_EQ(grid.cell(0, 1), c.caption) << c.label;
    EXPECT_EQ(Get_ParaName(state.XMLDocument_Vorlage, 1), "Lüfter") << c.label;
    EXPECT_EQ(Read_Vorlagen_CRC(state.XMLDocument_Vorlage, "DEVICE"), "Gerät 7") << c.label;

    // Saved from this template, the set stores the texts and reads back onto the same rows.
    grid.setCell(1, 1, "Off");
    std::string set = path("set.xml");
    saveParameterSet(state, grid, messages, set, "from " + c.label);
    ASSERT_EQ(openParameterSetDocument(state, set), OpenOutcome::Opened) << c.label;
    Import(state, grid, messages, 2);
    // gtest evaluates the streamed front() only when the expectation fails, that is only when a
    // message was shown.
    EXPECT_TRUE(messages.shown.empty()) << c.label << ": " << messages.shown.front();
    EXPECT_EQ(grid.cell(1, 1), "Off") << c.label;
    // DEVICE is stored in the set's CRC header and must read back with its non-ASCII letter
    // intact.
    EXPECT_EQ(state.XMLDocument_Parameter.root().child("CRC").child("DEVICE").text(), "Gerät 7");
  }
}

TEST_F(XmlConformanceTest, MultiByteEncodingAndUnknownEncodings) {
  Worked sjis;
  sjis.prolog = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n";
  sjis.caption = "\x93\xFA\x96\x7B";  // 日本
  // A multi-byte encoding reads like the single-byte ones: the CRC is unchanged and the caption
  // comes out as UTF-8.
  EXPECT_EQ(crcOf(sjis.text()), kWorkedCrc);
  EXPECT_EQ(grid.cell(0, 1), "日本");

  struct Case {
    std::string encoding;
  } unknown[] = {{"x-no-such-encoding"}, {"GB18030"}, {"UTF-32"}};
  for (const Case& c : unknown) {
    Worked w;
    w.prolog = "<?xml version=\"1.0\" encoding=\"" + c.encoding + "\"?>\n";
    std::string error = loadError(w.text());
    EXPECT_EQ(error.substr(0, error.find('\n')),
              "Die Codierung \"" + c.encoding +
                  "\" ist diesem System nicht bekannt oder kann nicht gelesen werden.")
        << c.encoding;
    std::string declaration = w.prolog.substr(0, w.prolog.find('\n'));
    EXPECT_EQ(error.substr(error.find('\n')), "\nZeile: 1\n" + declaration.substr(0, 40))
        << c.encoding;
  }
}

TEST_F(XmlConformanceTest, InternalEntitiesExpandAndExternalOnesAreRefused) {
  // What an external entity would bring in if it were loaded: a TYPE that changes the CRC.
  std::string outside = put("outside.txt", "BYTE");
  // Several kinds of reference all expand: internal entities, a character reference inside one,
  // the five predefined entities, and decimal or hexadecimal character references. The TYPE and
  // ENDIAN they spell give the worked CRC.
  Worked entities;
  entities.prolog = "<!DOCTYPE T [<!ENTITY t \"LONG\"><!ENTITY be \"Big&#69;ndian\">]>\n";
  entities.longType = "&t;";
  entities.endian = "&be;";
  entities.caption = "&lt;&amp;&gt;&quot;&apos; &#228;&#x20AC;";
  EXPECT_EQ(crcOf(entities.text()), kWorkedCrc);
  EXPECT_EQ(grid.cell(0, 1), "<&>\"' ä€");

  // An entity whose text references another expands fully: l becomes L, then o's text, then G.
  Worked nested;
  nested.prolog = "<!DOCTYPE T [<!ENTITY o \"ON\"><!ENTITY l \"L&o;G\">]>\n";
  nested.longType = "&l;";
  EXPECT_EQ(crcOf(nested.text()), kWorkedCrc);

  struct Case {
    std::string label;
    std::string prolog;
    std::string longType;
    std::string reason;
  } refused[] = {
      {"external entity", "<!DOCTYPE T [<!ENTITY t SYSTEM \"" + outside + "\">]>\n", "&t;",
       "Verweis auf eine externe Entität: externe Entitäten werden nicht geladen."},
      {"entity of an external DTD", "<!DOCTYPE T SYSTEM \"" + outside + "\">\n", "&t;",
       "Die Entität \"t\" ist nicht deklariert, oder ihre Deklaration wurde nicht gelesen."},
      {"declared after an external parameter entity",
       "<!DOCTYPE T [<!ENTITY % p SYSTEM \"" + outside + "\"> %p; <!ENTITY t \"LONG\">]>\n", "&t;",
       "Die Entität \"t\" ist nicht deklariert, oder ihre Deklaration wurde nicht gelesen."},
      {"recursive entity", "<!DOCTYPE T [<!ENTITY t \"&u;\"><!ENTITY u \"&t;\">]>\n", "&t;",
       "Eine Entität verweist auf sich selbst."},
  };
  // The external file exists and holds a TYPE that would change the CRC, yet none of these loads.
  // An entity declared after an unread external parameter entity is not processed, as XML 1.0
  // requires of processors that do not read it. Only the first line of each error, the reason, is
  // compared.
  for (const Case& c : refused) {
    Worked w;
    w.prolog = c.prolog;
    w.longType = c.longType;
    std::string error = loadError(w.text());
    EXPECT_EQ(error.substr(0, error.find('\n')), c.reason) << c.label << ": " << error;
  }

  // A billion laughs: ten levels of ten references each. The parser's amplification limit stops
  // it before the text is built.
  std::string laughs = "<!DOCTYPE T [<!ENTITY l0 \"haha\">";
  // Level i holds ten references to level i-1, so l10 would expand to 10^10 copies of haha, 4 ×
  // 10^10 characters.
  for (int i = 1; i <= 10; ++i) {
    std::string ref = "&l" + std::to_string(i - 1) + ";";
    std::string tenfold;
    for (int k = 0; k < 10; ++k) tenfold += ref;
    laughs += "<!ENTITY l" + std::to_string(i) + " \"" + tenfold + "\">";
  }
  laughs += "]>\n<T><CRC><VENDOR>&l10;</VENDOR></CRC></T>";
  std::string error = loadError(laughs);
  EXPECT_EQ(error.substr(0, error.find('\n')),
            "Die Entitäten vervielfachen den Inhalt über die zulässige Grenze.");
}

#ifndef _WIN32
// The values a set stores, as a conforming tool outside the program reads them back; empty when
// the tools are missing. (The tools are Debian's; the Windows build compares saved files with
// the Linux build's byte for byte instead.)
std::vector<std::string> valuesReadByPython(const std::string& set, const std::string& out) {
  // Writes a Python script beside out and runs it on the set. The script takes the text of the
  // first VALUE of each element under the first PARAMETER, then the COMMENT text. It writes them
  // joined by the 0x1F unit separator, which none of the values here contain. A nonzero exit gives
  // an empty vector, which cannot equal the expected values.
  std::string script =
      "import sys, xml.dom.minidom as m\n"
      "d = m.parse(sys.argv[1])\n"
      "p = d.getElementsByTagName('PARAMETER')[0]\n"
      "vals = [''.join(t.data for t in e.getElementsByTagName('VALUE')[0].childNodes)\n"
      "        for e in p.childNodes if e.nodeType == e.ELEMENT_NODE]\n"
      "c = d.getElementsByTagName('COMMENT')[0]\n"
      "vals.append(''.join(t.data for t in c.childNodes))\n"
      "open(sys.argv[2], 'w', encoding='utf-8').write('\\x1f'.join(vals))\n";
  const std::string scriptPath = out + ".py";
  std::ofstream(scriptPath, std::ios::binary) << script;
  std::string command = "/usr/bin/python3 '" + scriptPath + "' '" + set + "' '" + out + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(out, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::vector<std::string> values;
  std::string text = all.str();
  // When no separator is left, end is npos and substr takes the rest, so n separators give n+1
  // values and an empty file gives one empty value.
  for (size_t start = 0;;) {
    size_t end = text.find('\x1f', start);
    values.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return values;
}

TEST_F(XmlConformanceTest, SavedSetsReadBackUnchangedInConformingTools) {
  // Skips unless both xmllint and /usr/bin/python3 are present, since the outside checks need
  // both.
  if (std::system("command -v xmllint >/dev/null && test -x /usr/bin/python3") != 0)
    GTEST_SKIP() << "xmllint or python3 missing";
  // Each value needs escaping or careful reading: markup characters and quotes, the CDATA end
  // sequence, blank-only text, tab and line-break text, a four-byte UTF-8 character, an empty
  // value, and text that looks like an entity reference.
  const std::vector<std::string> values = {
      "<tag> & \"q\" 'a'",      "x]]>y", "   ", "a\tb\nc", "Gerät € 日本 \xF0\x9F\x98\x80", "",
      "&amp; is no entity here"};
  std::string xml =
      "<T><CRC><VENDOR>NORVEXA</VENDOR><DEVICE>Gerät &amp; Co</DEVICE>"
      "<DEFAULT>x</DEFAULT></CRC><PARAMETER>";
  for (size_t i = 0; i < values.size(); ++i)
    xml += "<S" + std::to_string(i) + "><TYPE>STRING</TYPE></S" + std::to_string(i) + ">";
  xml += "</PARAMETER></T>";
  ASSERT_EQ(openTemplateDocument(state, put("t.xml", xml)), OpenOutcome::Opened);
  Import(state, grid, messages, 1);
  // Column 1, row i+1 is the value cell of entry Si.
  for (size_t i = 0; i < values.size(); ++i) grid.setCell(1, static_cast<int>(i) + 1, values[i]);
  const std::string description = "Beschreibung <&> ]]> \"ok\"";
  std::string set = path("set.xml");
  saveParameterSet(state, grid, messages, set, description);

  // xmllint --noout exits 0 only for a well-formed file.
  EXPECT_EQ(std::system(("xmllint --noout '" + set + "'").c_str()), 0);
  std::vector<std::string> expected = values;
  expected.push_back(description);
  // Python must read every value and the description exactly as stored, in entry order with the
  // description last.
  EXPECT_EQ(valuesReadByPython(set, path("values.txt")), expected);

  // And in the program: a fresh open of the template, then the set.
  ProgramState other;
  MemoryGrid otherGrid;
  ASSERT_EQ(openTemplateDocument(other, put("t.xml", xml)), OpenOutcome::Opened);
  Import(other, otherGrid, messages, 1);
  ASSERT_EQ(openParameterSetDocument(other, set), OpenOutcome::Opened);
  Import(other, otherGrid, messages, 2);
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(otherGrid.cell(1, static_cast<int>(i) + 1), values[i]) << i;
  EXPECT_EQ(Read_Comment(other), description);
  // The template's &amp; reaches the set as a single &.
  EXPECT_EQ(other.XMLDocument_Parameter.root().child("CRC").child("DEVICE").text(), "Gerät & Co");
}
#endif

// The template opens and imports despite the undeclared prefix n:, but saving refuses it. The
// error names the entry by its one-based position, and no file is left behind.
TEST_F(XmlConformanceTest, EntryNameWithANamespacePrefixIsRefused) {
  std::string xml =
      "<T><CRC><VENDOR>NORVEXA</VENDOR><DEFAULT>x</DEFAULT></CRC><PARAMETER>"
      "<A><TYPE>STRING</TYPE></A><n:P><TYPE>STRING</TYPE></n:P></PARAMETER></T>";
  ASSERT_EQ(openTemplateDocument(state, put("t.xml", xml)), OpenOutcome::Opened);
  Import(state, grid, messages, 1);
  std::string set = path("set.xml");
  try {
    saveParameterSet(state, grid, messages, set, "prefix");
    // Reached only if saving returned normally.
    ADD_FAILURE() << "saved";
  } catch (const UnsavableError& e) {
    EXPECT_STREQ(e.what(),
                 "The template's parameter entry 2 \"n:P\" has a name with a namespace prefix "
                 "(\":\"); the parameter set was not saved");
  }
  EXPECT_FALSE(std::filesystem::exists(set));
}

}  // namespace
}  // namespace nx
