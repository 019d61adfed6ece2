// Files a user can pick that are not what the open commands expect. Each must end in a clear
// message (the load error's text, a refusal, an access error) or in a correct answer, and must
// never leave a half-open template behind.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "commands/commands.h"
#include "commands/encoding.h"
#include "model/memory_grid.h"
#include "model/parameter_set.h"
#include "model/program_state.h"
#include "support/byte_text.h"
#include "support/hostile_process.h"
#include "support/recording_messages.h"
#include "support/temp_folder.h"
#include "support/template_fixture.h"

namespace nx {
namespace {

namespace fs = std::filesystem;

// The worked example after a declaration, so that its elements start on line 2. `caption` goes to
// the first row and `name` names the second, for non-ASCII or very long texts.
std::string workedTemplate(const std::string& caption = "Größe", const std::string& name = "Y") {
  std::vector<test::Entry> entries = test::workedEntries();
  entries[0].caption = caption;
  entries[1].name = name;
  return "<?xml version=\"1.0\"?>\n" + test::templateXml(entries, "BigEndian");
}
using test::kWorkedCrc;

using test::utf16;

class HostileInputTest : public test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The child that gives up root's rights must still reach the files.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  }

  std::string write(const std::string& name, const std::string& content) {
    return put(name, content);
  }

  // Opens `path` as "Open XML template" does, with the worked example open before, so that a
  // failure must also close that one. Returns the load error's text, or "" when it loaded.
  std::string loadErrorOf(const std::string& path) {
    EXPECT_EQ(openTemplateDocument(state, write("earlier.xml", workedTemplate())),
              OpenOutcome::Opened);
    try {
      openTemplateDocument(state, path);
    } catch (const XmlLoadError& e) {
      EXPECT_FALSE(state.XMLDocument_Vorlage.active()) << path;
      return e.what();
    }
    return "";
  }

  // Opens a template and computes its CRC as nx-ipar crc does.
  uint32_t crcOf(const std::string& path) { return test::crcOfTemplateFile(state, grid, path); }

  ProgramState state;
  MemoryGrid grid;
  test::RecordingMessages messages;
};

TEST_F(HostileInputTest, FilesThatCannotBeReadEndInTheLoadError) {
  fs::create_directories(dir / "folder.xml");
  std::string vanished = write("vanished.xml", workedTemplate());
  fs::remove(vanished);  // chosen in the dialog, gone before the load
  std::string replaced = write("replaced.xml", workedTemplate());
  fs::remove(replaced);
  fs::create_directories(replaced);  // chosen as a file, a folder by the time it is loaded
  std::string folderGone = (dir / "gone" / "set.xml").string();

  struct Case {
    std::string label;
    std::string path;
    std::string message;
  } cases[] = {
      {"a folder", (dir / "folder.xml").string(),
       "Der Pfad ist ein Ordner, keine Datei.\nZeile: 0\n"},
      {"vanished", vanished, "Das System kann die angegebene Datei nicht finden.\nZeile: 0\n"},
      {"replaced by a folder", replaced, "Der Pfad ist ein Ordner, keine Datei.\nZeile: 0\n"},
      {"folder vanished", folderGone,
       "Das System kann die angegebene Datei nicht finden.\nZeile: 0\n"},
      {"empty name", "", "Das System kann die angegebene Datei nicht finden.\nZeile: 0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(loadErrorOf(c.path), c.message) << c.label;
}

TEST_F(HostileInputTest, FileWithoutReadPermission) {
  std::string path = write("locked.xml", workedTemplate());
  ::chmod(path.c_str(), 0);
  auto attempt = [&] {
    ProgramState own;
    try {
      openTemplateDocument(own, path);
      return std::string("opened");
    } catch (const XmlLoadError& e) {
      return std::string(e.what()) + (own.XMLDocument_Vorlage.active() ? " (left open)" : "");
    }
  };
  // Root reads any file whatever its bits say: the attempt then runs in a child process that has
  // become an ordinary user, which the permission bits do stop.
  std::optional<std::string> answer = ::geteuid() == 0 ? test::runWithoutRoot(attempt) : attempt();
  if (!answer) GTEST_SKIP() << "running as root, and a child process cannot give up root's rights";
  EXPECT_EQ(*answer, "Auf die Datei kann nicht zugegriffen werden.\nZeile: 0\n");
}

TEST_F(HostileInputTest, EmptyAndTruncatedFilesNameTheirLine) {
  struct Case {
    std::string label;
    std::string content;
    std::string message;
  } cases[] = {
      {"0 bytes", "", "Das XML-Dokument muss ein Element der obersten Ebene enthalten.\nZeile: "},
      {"blanks only", "  \r\n\t\n",
       "Das XML-Dokument muss ein Element der obersten Ebene enthalten.\nZeile: "},
      {"byte-order mark only", "\xEF\xBB\xBF",
       "Das XML-Dokument muss ein Element der obersten Ebene enthalten.\nZeile: "},
      {"cut after an entry", workedTemplate().substr(0, workedTemplate().find("<I>")),
       "Die Datei endet, bevor das Element \"PARAMETER\" geschlossen ist.\nZeile: 2\n"},
      {"binary", std::string("\x00\x01\x02\xFF\xFE\x00garbage", 13), "\nZeile: 1\n"},
  };
  for (const Case& c : cases) {
    std::string message = loadErrorOf(write("t.xml", c.content));
    EXPECT_NE(message.find(c.message), std::string::npos) << c.label << ": " << message;
  }
}

TEST_F(HostileInputTest, Utf16AndByteOrderMarksGiveTheSameValuesAndCrc) {
  const std::string xml = workedTemplate();
  struct Case {
    std::string label;
    std::string bytes;
  } cases[] = {
      {"UTF-8", xml},
      {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + xml},
      {"UTF-16 LE with byte-order mark", utf16(xml, true, true)},
      {"UTF-16 BE with byte-order mark", utf16(xml, false, true)},
      {"UTF-16 LE without byte-order mark", utf16(xml, true, false)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(crcOf(write("t.xml", c.bytes)), kWorkedCrc) << c.label;
    EXPECT_EQ(grid.cell(0, 1), "Größe") << c.label;
    EXPECT_EQ(grid.cell(1, 1), "On") << c.label;
  }
}

TEST_F(HostileInputTest, ByteOrderMarkIsNotPartOfTheErrorExcerpt) {
  for (const std::string& bytes :
       {std::string("\xEF\xBB\xBF<T><CRC></T>"), utf16("<T><CRC></T>", true, true)}) {
    EXPECT_EQ(loadErrorOf(write("t.xml", bytes)),
              "Das Endtag stimmt nicht mit dem Starttag überein.\nZeile: 1\n<T><CRC></T>");
  }
}

// `depth` elements "n" inside one another, opened and closed.
std::pair<std::string, std::string> nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<n>";
    close += "</n>";
  }
  return {open, close};
}

std::string tooDeep(int line, const std::string& excerpt) {
  return "Das Dokument ist tiefer als 10000 Ebenen verschachtelt; so tiefe Dokumente werden nicht "
         "gelesen.\nZeile: " +
         std::to_string(line) + "\n" + excerpt;
}

TEST_F(HostileInputTest, DeeplyNestedElements) {
  // CAPTION is at level 4 of a template: 9,996 levels inside it make the deepest document read.
  for (int depth : {9996, 9997}) {
    auto [open, close] = nested(depth);
    std::string inCaption = workedTemplate(open + close);
    if (depth == 9997) {
      EXPECT_EQ(loadErrorOf(write("caption.xml", inCaption)),
                tooDeep(2, inCaption.substr(inCaption.find('\n') + 1, 40)));
      continue;
    }
    // Nested where a text is expected: the access error names the element.
    ASSERT_EQ(openTemplateDocument(state, write("caption.xml", inCaption)), OpenOutcome::Opened);
    try {
      Import(state, grid, messages, 1);
      ADD_FAILURE() << "a caption of nested elements was read as text";
    } catch (const ElementAccessError& e) {
      EXPECT_STREQ(e.what(), "Element \"CAPTION\" enthält keinen einzelnen Textknoten");
    }
  }

  // As the whole document: no header, so the vendor test refuses it; one level more, the reader.
  auto [open, close] = nested(10000);
  EXPECT_EQ(openTemplateDocument(state, write("deep.xml", open + close)),
            OpenOutcome::VendorRefused);
  EXPECT_FALSE(state.XMLDocument_Vorlage.active());
  EXPECT_EQ(loadErrorOf(write("deeper.xml", "<n>" + open + close + "</n>")),
            tooDeep(1, open.substr(0, 40)));

  // Never closed: the parser's error on the line where the file ends, unless it is too deep first.
  std::string message = loadErrorOf(write("open.xml", open));
  EXPECT_EQ(message.substr(0, message.find('\n', message.find("Zeile"))),
            "Die Datei endet, bevor das Element \"n\" geschlossen ist.\nZeile: 1")
      << message.substr(0, 200);
  EXPECT_EQ(message.substr(message.rfind('\n') + 1), open.substr(0, 40));
  EXPECT_EQ(loadErrorOf(write("open.xml", nested(100000).first)), tooDeep(1, open.substr(0, 40)));

  // As a parameter set over the worked example: VALUE is at level 4, so 9,996 levels inside it
  // load and are read as "VALUE" text, which fails; one level more is refused on loading.
  for (int depth : {9996, 9997}) {
    ASSERT_EQ(openTemplateDocument(state, write("t.xml", workedTemplate())), OpenOutcome::Opened);
    Import(state, grid, messages, 1);
    auto [setOpen, setClose] = nested(depth);
    std::string set = "<IPAR_CRC><CRC><VENDOR>NORVEXA</VENDOR></CRC><PARAMETER><B><VALUE>" +
                      setOpen + setClose + "</VALUE></B><Y/><I/><L/></PARAMETER></IPAR_CRC>";
    if (depth == 9997) {
      try {
        openParameterSetDocument(state, write("set.xml", set));
        ADD_FAILURE() << "a set nested too deeply loaded";
      } catch (const XmlLoadError& e) {
        EXPECT_EQ(std::string(e.what()), tooDeep(1, set.substr(0, 40)));
      }
      continue;
    }
    ASSERT_EQ(openParameterSetDocument(state, write("set.xml", set)), OpenOutcome::Opened);
    EXPECT_THROW(Import(state, grid, messages, 2), ElementAccessError);
  }
}

TEST_F(HostileInputTest, ElementNameOfTenThousandCharacters) {
  const std::string name = "N" + std::string(9999, 'x');
  EXPECT_EQ(crcOf(write("long.xml", workedTemplate("c", name))), kWorkedCrc);

  // A set naming an entry the template lacks: the whole name in the message, the entry skipped.
  std::string set =
      "<IPAR_CRC><CRC><VENDOR>NORVEXA</VENDOR></CRC><PARAMETER><B><VALUE>0</VALUE></B><" + name +
      "z><VALUE>9</VALUE></" + name + "z><I/><L/></PARAMETER></IPAR_CRC>";
  ASSERT_EQ(openParameterSetDocument(state, write("set.xml", set)), OpenOutcome::Opened);
  Import(state, grid, messages, 2);
  EXPECT_EQ(messages.shown,
            std::vector<std::string>{"The Parameters " + name + "z does not match"});
  EXPECT_EQ(grid.cell(1, 2), "5");

  // A broken end tag on that name: the excerpt stops at 40 characters.
  std::string message = loadErrorOf(write("broken.xml", "<" + name + "></" + name + "y>"));
  EXPECT_EQ(message,
            "Das Endtag stimmt nicht mit dem Starttag überein.\nZeile: 1\n<" + name.substr(0, 39));
}

}  // namespace
}  // namespace nx
