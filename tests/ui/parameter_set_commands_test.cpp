// "Open parameter set" and "Save parameter set" in the real main window with scripted dialogs.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLineEdit>
#include <QPalette>
#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>

#include "commands/parameter_set_writer.h"
#include "gui_support.h"
#include "support/faulty_files.h"
#include "support/hostile_process.h"
#include "support/set_fixture.h"
#include "ui/dialogs.h"
#include "window_fixture.h"
#include "xml/xml_document.h"

namespace {

using nx::test::Param;
using nx::test::parameterSetXml;
using nx::test::ScriptedDialogs;
using nx::test::SetEntry;
using Shown = ScriptedDialogs::Shown;

// The template's parameters fill grid rows 1 to 4 in this order under the "Value" header of row 0.
// A fresh template shows the third field of each (10, Off, abc, 1). Mode's fourth and fifth fields
// are the texts a BOOL entry from a set turns into: "Off" for anything but 1, "On" for 1.
const std::vector<Param> kParams = {
    {"Speed", "INT", "10", "0", "100", "Yes", "", "Speed tip"},
    {"Mode", "BOOL", "Off", "Off", "On", "Yes", "", "Mode tip"},
    {"Name", "STRING", "abc", "", "", "Yes", "", "Name tip"},
    {"Gain", "FLOAT", "1", "0", "10", "Yes", "", "Gain tip"},
};

// The shade of a row whose entry in an opened set named no parameter of the template.
const QColor kRed(255, 0, 0);
// The palette's Base colour, which rows reached by an opened set show when they are not the
// current row.
QColor windowColour() { return QPalette().color(QPalette::Base); }

// One entry per template parameter, each value unlike the template's default, so an accepted open
// is visible in every row; Mode's "1" shows as "On".
std::vector<SetEntry> fullSet() {
  return {{"Speed", "50"}, {"Mode", "1"}, {"Name", "from set"}, {"Gain", "3"}};
}

// Each test starts with template.xml open in the window, so both set commands are allowed unless a
// test makes a fresh window.
class ParameterSetTest : public nx::test::WindowTest {
 protected:
  // The window must exist before a template can be opened in it.
  void SetUp() override {
    WindowTest::SetUp();
    openTemplateXml(nx::test::templateXml(kParams), "template.xml");
  }

  // The command asks for the description first and the file name second, so the answers are queued
  // in that order. An empty queue acts as a cancelled dialog, as the tests of cancelling rely on.
  void save(const QString& description, const QString& answer) {
    dialogs->inputAnswers.push_back(description);
    dialogs->saveAnswers.push_back(answer);
    trigger("Parametersatzspeichern1");
  }
  // The path answers the open dialog that the action shows; with no queued path the dialog counts
  // as cancelled.
  void openSet(const QString& path) {
    dialogs->openAnswers.push_back(path);
    trigger("Parametersatzoeffnen");
  }
  // Every name in the folder, folders included: a temporary file left behind shows here.
  QStringList listing(const QString& folder = {}) {
    // Hidden entries are included so that a dot-named temporary file counts. Sorting by name lets
    // two listings be compared with ==.
    return QDir(folder.isEmpty() ? dir.path() : folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  // What the window shows after a command: its messages, the description, the status bar and the
  // CRC field.
  struct Seen {
    // The messages shown, as kind and text in the order they appeared.
    std::vector<Shown> shown;
    QString comment;
    QString status;
    QString crc;
  };
  // Copies the current texts, so the snapshot keeps them when later commands change the window.
  Seen seen() { return {dialogs->shown, comment(), status(), crcField()}; }
  // Runs `act` in a child process, for a command under a change that would otherwise stay with
  // the whole test program (a resource limit, another user); with `withoutRoot` the child first
  // gives up root's rights. What the child's window showed, or nullopt when the child failed.
  std::optional<Seen> seenInChild(const std::function<void()>& act, bool withoutRoot = false) {
    // The child serialises its snapshot to one string; the parent only parses it, so the change
    // made by `act` never reaches this process.
    std::optional<std::string> text = nx::test::runInChild(
        [&] {
          // Without this, messages from before the fork would be reported as if `act` had caused
          // them.
          dialogs->shown.clear();
          act();
          // Fields apart by NUL, which no text of the window holds.
          const Seen now = seen();
          // The three fixed fields come first; each message then adds a pair of kind and text.
          QStringList fields{now.comment, now.status, now.crc};
          for (const Shown& message : now.shown)
            fields << QString::number(message.kind) << message.text;
          return fields.join(QChar(0)).toStdString();
        },
        withoutRoot);
    if (!text) return std::nullopt;
    const QStringList fields = QString::fromStdString(*text).split(QChar(0));
    // A valid string has 3 fields plus an even number, so an odd total. One message gives 5 fields
    // and none gives 3; an even count or fewer than 3 cannot come from the child's format.
    if (fields.size() < 3 || fields.size() % 2 == 0) return std::nullopt;
    Seen result{{}, fields[0], fields[1], fields[2]};
    // Reads the pairs from index 3: with 5 fields, i = 3 takes fields 3 and 4 and stops.
    for (qsizetype i = 3; i + 1 < fields.size(); i += 2)
      result.shown.push_back(
          {static_cast<ScriptedDialogs::Kind>(fields[i].toInt()), fields[i + 1]});
    return result;
  }
  // The text under CRC/VALUE of a saved file, to compare with the CRC field that generate() fills
  // from the shown values.
  static std::string storedCrc(const QString& path) {
    nx::XmlDocument doc;
    doc.load(path.toStdString());
    return std::string(doc.root().child("CRC").child("VALUE").text());
  }
};

TEST_F(ParameterSetTest, SaveAndReopenGiveTheSameValues) {
  // Markup characters and non-ASCII letters (ä, €) check that the value is escaped and encoded on
  // save and comes back unchanged on open.
  const QString name = QString::fromUtf8("a<b & c \xC3\xA4\xE2\x82\xAC");
  const QString description = QString::fromUtf8(
      "\xC3\x9C"
      "ber <&> 'quoted'");
  // Index 0 is the header text of row 0, so the vector can be compared with column(1) as a whole;
  // rows 1 to 4 take indices 1 to 4.
  const std::vector<QString> values = {"Value", "0x1F", "On", name, "2"};
  for (int r = 1; r <= 4; ++r) grid()->setCell(1, r, values[static_cast<size_t>(r)]);

  const QString path = dir.filePath("Set one.xml");
  save(description, path);
  // The streamed front() is evaluated only when the expectation fails, that is only when the
  // vector is not empty.
  EXPECT_TRUE(dialogs->shown.empty()) << dialogs->shown.front();
  ASSERT_EQ(dialogs->inputCalls.size(), 1u);
  EXPECT_EQ(dialogs->inputCalls[0].caption, "Parameter set description");
  EXPECT_EQ(dialogs->inputCalls[0].prompt, "Please enter a description");
  EXPECT_EQ(dialogs->inputCalls[0].maxLength, 255);
  ASSERT_EQ(dialogs->saveCalls.size(), 1u);
  EXPECT_EQ(dialogs->saveCalls[0].folder, dir.path());
  EXPECT_EQ(dialogs->saveCalls[0].filter, "iParameter (.xml) (*.xml)");
  EXPECT_EQ(dialogs->saveCalls[0].captionOrSuffix, "xml");
  EXPECT_EQ(status(), "Template: template.xml  /  Parameter set: Set one.xml");
  EXPECT_EQ(comment(), description);
  // A successful save empties the CRC field even though a CRC is stored in the file.
  EXPECT_EQ(crcField(), "");
  // The window's state keeps the document under the path it was saved to.
  EXPECT_EQ(state().XMLDocument_Parameter_speichern.fileName(), path.toStdString());

  // Saved again unchanged, the file is the same to the byte.
  const QByteArray first = read(path);
  save(description, path);
  EXPECT_EQ(read(path), first);

  // A new template brings the defaults back; the set lays the saved values over them.
  openTemplateXml(nx::test::templateXml(kParams), "template.xml");
  // Moving the current row away lets the check below show that opening a set makes row 1, column 1
  // current.
  grid()->setRow(3);
  ASSERT_EQ(column(1), (std::vector<QString>{"Value", "10", "Off", "abc", "1"}));
  // A value in the CRC field, so that the open is seen to clear it.
  child<QLineEdit>("Edit_CRC")->setText("1234");
  openSet(path);
  EXPECT_TRUE(dialogs->shown.empty()) << dialogs->shown.front();
  // The two template opens used the open dialog as well, so the set's call is the third.
  ASSERT_EQ(dialogs->openCalls.size(), 3u);
  EXPECT_EQ(dialogs->openCalls[2].folder, dir.path());
  EXPECT_EQ(dialogs->openCalls[2].filter, "iParameter-Parameter (.xml) (*.xml)");
  EXPECT_EQ(column(1), values);
  EXPECT_EQ(comment(), description);
  EXPECT_EQ(status(), "Template: template.xml  /  Parameter set: Set one.xml");
  EXPECT_EQ(crcField(), "");
  EXPECT_EQ(grid()->row(), 1);
  EXPECT_EQ(grid()->col(), 1);
  EXPECT_EQ(tooltip(), "Speed tip");
  // Row 1 became current, which shades it white; the others show that they were reached.
  EXPECT_EQ(grid()->shade(1, 1), QColor(255, 255, 255));
  // Rows 2 to 4 were filled by the set but are not current.
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(grid()->shade(1, r), windowColour()) << r;

  // The stored CRC is the one these values give.
  generate();
  // generate() computes the CRC from the values just reopened; matching the stored one ties the
  // file's CRC to its values.
  EXPECT_EQ(crcField().toStdString(), storedCrc(path));
}

// A CRC generated before an edit is stale; the save must compute its own from the grid as it is at
// save time.
TEST_F(ParameterSetTest, StoredCrcIsComputedFromTheValuesBeingSaved) {
  generate();
  const QString earlier = crcField();
  grid()->setCell(1, 1, "20");
  const QString path = dir.filePath("set.xml");
  save("edited after the CRC", path);
  EXPECT_TRUE(dialogs->shown.empty()) << dialogs->shown.front();
  EXPECT_EQ(crcField(), "");
  const std::string stored = storedCrc(path);
  EXPECT_NE(stored, earlier.toStdString());
  // CRC32temp holds the number that was written, stored as its decimal text.
  EXPECT_EQ(std::to_string(state().CRC32temp), stored);
  generate();
  EXPECT_EQ(crcField().toStdString(), stored);
}

// Both commands are checked in a fresh window where no template has been opened.
TEST_F(ParameterSetTest, BothCommandsNeedATemplate) {
  const QString path = write("set.xml", parameterSetXml(fullSet()));
  for (const char* action : {"Parametersatzoeffnen", "Parametersatzspeichern1"}) {
    // create() gives a window without a template, and each action gets its own.
    window = create();
    child<QLineEdit>("Edit_CRC")->setText("1234");
    // Every dialog has an answer ready, so the empty call lists below show that no dialog was
    // asked for, not that one was cancelled.
    dialogs->openAnswers.push_back(path);
    dialogs->inputAnswers.push_back("description");
    dialogs->saveAnswers.push_back(dir.filePath("new.xml"));
    trigger(action);
    EXPECT_EQ(dialogs->shown,
              (std::vector<Shown>{{ScriptedDialogs::Information, "At first open the template!"}}))
        << action;
    EXPECT_TRUE(dialogs->openCalls.empty()) << action;
    EXPECT_TRUE(dialogs->inputCalls.empty()) << action;
    EXPECT_TRUE(dialogs->saveCalls.empty()) << action;
    EXPECT_EQ(crcField(), "") << action;
    // The grid has only its header row and one empty row while no template is loaded.
    EXPECT_EQ(column(1), (std::vector<QString>{"Value", ""})) << action;
    EXPECT_EQ(comment(), "-") << action;
    EXPECT_EQ(status(), "Open XML template!") << action;
  }
  // The save was refused before any file could be written.
  EXPECT_FALSE(QFile::exists(dir.filePath("new.xml")));
}

TEST_F(ParameterSetTest, OpenRefusesSetsThatDoNotFit) {
  std::vector<SetEntry> oneMore = fullSet();
  oneMore.push_back({"Extra", "1"});
  std::vector<SetEntry> oneLess = fullSet();
  oneLess.pop_back();
  struct Case {
    const char* what;
    std::string xml;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"another vendor", parameterSetXml(fullSet(), {.vendor = "ACME"}),
       "This Template is not allowed!"},
      {"no vendor", parameterSetXml(fullSet(), {.vendor = ""}), "This Template is not allowed!"},
      {"one parameter more", parameterSetXml(oneMore), "Wrong parameter set"},
      {"one parameter less", parameterSetXml(oneLess), "Wrong parameter set"},
      {"a template", nx::test::templateXml(kParams), "This XML file is a Template!"},
      {"empty template marker",
       parameterSetXml(fullSet(), {.comment = "c", .extra = "<DEFAULT></DEFAULT>"}), nullptr},
      {"vendor in lower case", parameterSetXml(fullSet(), {.vendor = "norvexa"}), nullptr},
  };
  // Each case starts from an accepted set with an edited value and a generated CRC. A refused open
  // must then keep the edited values, the status bar and the description, while the CRC field is
  // emptied in every case.
  for (const Case& c : cases) {
    openTemplateXml(nx::test::templateXml(kParams), "template.xml");
    // "good set" is the description a refused open must leave standing.
    openSet(write("good.xml", parameterSetXml(fullSet(), {.comment = "good set"})));
    grid()->setCell(1, 3, "edited");
    generate();
    ASSERT_NE(crcField(), "") << c.what;
    const std::vector<QString> before = column(1);
    const QString statusBefore = status();
    dialogs->shown.clear();

    // The two accepted cases show that the vendor check ignores letter case and that an empty
    // DEFAULT element does not mark a file as a template.
    openSet(write("candidate.xml", c.xml));
    EXPECT_EQ(crcField(), "") << c.what;
    if (c.message) {
      EXPECT_EQ(dialogs->shown, (std::vector<Shown>{{ScriptedDialogs::Plain, c.message}}))
          << c.what;
      EXPECT_EQ(column(1), before) << c.what;
      EXPECT_EQ(status(), statusBefore) << c.what;
      EXPECT_EQ(comment(), "good set") << c.what;
    } else {
      EXPECT_TRUE(dialogs->shown.empty()) << c.what << ": " << dialogs->shown.front();
      EXPECT_EQ(column(1), (std::vector<QString>{"Value", "50", "On", "from set", "3"})) << c.what;
      EXPECT_EQ(status(), "Template: template.xml  /  Parameter set: candidate.xml") << c.what;
    }
  }
}

// The value 77 must survive each failed open.
TEST_F(ParameterSetTest, OpenErrorsGoToTheDefaultErrorBox) {
  grid()->setCell(1, 1, "77");
  // A file cut off inside its markup, and an empty file.
  for (const std::string& content : {std::string("<IPAR_CRC><CRC>"), std::string()}) {
    dialogs->shown.clear();
    openSet(write("broken.xml", content));
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, ScriptedDialogs::DefaultError);
    EXPECT_EQ(grid()->cell(1, 1), "77");
    EXPECT_EQ(comment(), "-");
  }
  // The dialog cancelled: nothing but the emptied CRC field.
  generate();
  dialogs->shown.clear();
  // The open queue is empty here, so the dialog counts as cancelled.
  trigger("Parametersatzoeffnen");
  EXPECT_TRUE(dialogs->shown.empty());
  EXPECT_EQ(crcField(), "");
  EXPECT_EQ(grid()->cell(1, 1), "77");
}

// The second open uses the same path as the first, yet the changed content is read.
TEST_F(ParameterSetTest, OpeningTheSameFileAgainReadsItAgain) {
  const QString path = write("set.xml", parameterSetXml(fullSet()));
  openSet(path);
  EXPECT_EQ(grid()->cell(1, 1), "50");
  std::vector<SetEntry> changed = fullSet();
  changed[0].value = "60";
  write("set.xml", parameterSetXml(changed));
  openSet(path);
  EXPECT_EQ(grid()->cell(1, 1), "60");
}

// Only the exact text "1" gives the max text; the max text itself, a leading blank, an empty value
// and a missing VALUE all give the min text.
TEST_F(ParameterSetTest, BoolEntriesShowMaxForOneAndMinForAnythingElse) {
  const struct {
    const char* what;
    std::optional<std::string> value;
    const char* shown;
  } cases[] = {
      {"1", "1", "On"},
      {"0", "0", "Off"},
      {"empty", "", "Off"},
      {"no VALUE", std::nullopt, "Off"},
      {"the MAX text", "On", "Off"},
      {"1 with a blank", " 1", "Off"},
  };
  for (const auto& c : cases) {
    // A text that is neither Off nor On, so the result can only have come from the open.
    grid()->setCell(1, 2, "neither");
    std::vector<SetEntry> entries = fullSet();
    // Index 1 is Mode; nullopt is the case without a VALUE.
    entries[1].value = c.value;
    openSet(write("bool.xml", parameterSetXml(entries)));
    EXPECT_EQ(grid()->cell(1, 2), c.shown) << c.what;
    EXPECT_TRUE(dialogs->shown.empty()) << c.what;
  }
}

// "Nmae" names no template parameter: it is reported by name, its value is dropped and row 3 keeps
// what it held. The entries that match are still applied, and so is the description from the file.
TEST_F(ParameterSetTest, UnknownEntryIsSkippedAndItsRowStaysRed) {
  grid()->setCell(1, 3, "kept");
  openSet(
      write("unknown.xml",
            parameterSetXml({{"Speed", "50"}, {"Mode", "1"}, {"Nmae", "lost"}, {"Gain", "3"}})));
  EXPECT_EQ(dialogs->shown,
            (std::vector<Shown>{{ScriptedDialogs::Plain, "The Parameters Nmae does not match"}}));
  EXPECT_EQ(column(1), (std::vector<QString>{"Value", "50", "On", "kept", "3"}));
  EXPECT_EQ(grid()->shade(1, 3), kRed);
  EXPECT_EQ(grid()->shade(1, 2), windowColour());
  EXPECT_EQ(grid()->shade(1, 4), windowColour());
  EXPECT_EQ(comment(), "hand-written");
}

// Entries reach their rows by name, not by position in the file.
TEST_F(ParameterSetTest, EntriesInAnotherOrderReachTheirRows) {
  openSet(write(
      "reversed.xml",
      parameterSetXml({{"Gain", "3"}, {"Name", "from set"}, {"Mode", "1"}, {"Speed", "50"}})));
  EXPECT_TRUE(dialogs->shown.empty()) << dialogs->shown.front();
  EXPECT_EQ(column(1), (std::vector<QString>{"Value", "50", "On", "from set", "3"}));
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(grid()->shade(1, r), windowColour()) << r;
}

// The part before the suffix needs at least two characters, and whatever suffix is chosen is
// replaced by a lower-case .xml. Only the last suffix counts: "my.set.XML" keeps "my.set".
TEST_F(ParameterSetTest, FileNameAndExtensionRules) {
  // A folder whose name has a suffix checks that only the file name's suffix is replaced, never
  // the folder's; the folder is still there at the end.
  ASSERT_TRUE(QDir(dir.path()).mkdir("old.txt"));
  const struct {
    const char* chosen;
    const char* written;  // nullptr: refused
  } cases[] = {
      {"a.xml", nullptr},
      {"a", nullptr},
      {".xml", nullptr},
      {"ab.xml", "ab.xml"},
      {"ab", "ab.xml"},
      {"Set.XML", "Set.xml"},
      {"Set.txt", "Set.xml"},
      {"my.set.XML", "my.set.xml"},
      {"old.txt/Set.txt", "old.txt/Set.xml"},
  };
  for (const auto& c : cases) {
    const QString statusBefore = status();
    const QStringList before = listing();
    dialogs->shown.clear();
    save("a description", dir.filePath(c.chosen));
    // A refused name writes nothing and leaves the status bar alone.
    if (!c.written) {
      EXPECT_EQ(dialogs->shown,
                (std::vector<Shown>{{ScriptedDialogs::Plain,
                                     "You must enter at least more then one character for the "
                                     "filename"}}))
          << c.chosen;
      EXPECT_EQ(listing(), before) << c.chosen;
      EXPECT_EQ(status(), statusBefore) << c.chosen;
      continue;
    }
    EXPECT_TRUE(dialogs->shown.empty()) << c.chosen;
    const QString written = dir.filePath(c.written);
    EXPECT_TRUE(QFile::exists(written)) << c.chosen;
    EXPECT_EQ(status(),
              "Template: template.xml  /  Parameter set: " + QFileInfo(written).fileName())
        << c.chosen;
    // The name as chosen is never written when it differs.
    if (QString(c.chosen) != c.written) {
      // "Set.XML" must not also exist under the chosen case, and "ab" must not exist without the
      // suffix.
      EXPECT_FALSE(QFile::exists(dir.filePath(c.chosen))) << c.chosen;
    }
    // Removed so that the next case's listing does not hold this file.
    QFile::remove(written);
  }
  EXPECT_TRUE(QFileInfo(dir.filePath("old.txt")).isDir());
}

// Length is counted in characters, not bytes: "ä" is two UTF-8 bytes yet refused. Blanks count as
// characters, since two blanks are accepted.
TEST_F(ParameterSetTest, DescriptionRules) {
  const struct {
    QString description;
    bool accepted;
  } cases[] = {
      {"x", false},
      {"xy", true},
      {"  ", true},
      {QString::fromUtf8("\xC3\xA4"), false},
      {QString::fromUtf8("\xC3\xA4\xC3\xB6"), true},
  };
  for (const auto& c : cases) {
    dialogs->shown.clear();
    // Cleared per case so that an empty list shows this case never reached the file dialog.
    dialogs->saveCalls.clear();
    const QString path = dir.filePath("described.xml");
    // Removed so that the file's existence afterwards shows what this case did.
    QFile::remove(path);
    save(c.description, path);
    if (c.accepted) {
      EXPECT_TRUE(dialogs->shown.empty()) << c.description.toStdString();
      EXPECT_TRUE(QFile::exists(path)) << c.description.toStdString();
      EXPECT_EQ(comment(), c.description);
    } else {
      EXPECT_EQ(dialogs->shown,
                (std::vector<Shown>{{ScriptedDialogs::Plain,
                                     "You must enter at least more then one character for the "
                                     "description"}}))
          << c.description.toStdString();
      // The file dialog is not even shown.
      EXPECT_TRUE(dialogs->saveCalls.empty()) << c.description.toStdString();
      // A refused description leaves its queued path unused; cleared so it cannot answer a later
      // save dialog.
      dialogs->saveAnswers.clear();
      EXPECT_FALSE(QFile::exists(path)) << c.description.toStdString();
    }
  }

  // Cancelling the description ends the save without a word.
  dialogs->shown.clear();
  dialogs->saveCalls.clear();
  // A CRC in the field, so the check below shows that even a cancelled save empties it.
  generate();
  trigger("Parametersatzspeichern1");
  EXPECT_TRUE(dialogs->shown.empty());
  EXPECT_TRUE(dialogs->saveCalls.empty());
  EXPECT_EQ(crcField(), "");
  // And so does cancelling the file dialog.
  dialogs->inputAnswers.push_back("described");
  trigger("Parametersatzspeichern1");
  EXPECT_TRUE(dialogs->shown.empty());
  EXPECT_EQ(dialogs->saveCalls.size(), 1u);
}

// "Maybe" is neither Off nor On. The save warns, yet still writes the file, with Mode lacking a
// VALUE; reopening that gives the min text "Off".
TEST_F(ParameterSetTest, BoolCellWithNeitherTextIsSavedWithoutValue) {
  grid()->setCell(1, 2, "Maybe");
  const QString path = dir.filePath("tabular.xml");
  save("bool cell", path);
  EXPECT_EQ(dialogs->shown, (std::vector<Shown>{{ScriptedDialogs::Plain, "Tabular value False!"}}));
  ASSERT_TRUE(QFile::exists(path));
  // Mode's element is written without a VALUE child directly under it.
  EXPECT_FALSE(read(path).contains("<Mode>\n      <VALUE>"));
  dialogs->shown.clear();
  openSet(path);
  EXPECT_EQ(grid()->cell(1, 2), "Off");
}

// A failed save tells why in the default error box and leaves the folder as it was: the earlier
// file byte for byte, no temporary file, and the window's texts unchanged.
TEST_F(ParameterSetTest, FailedSaveKeepsTheEarlierFile) {
  const QString path = dir.filePath("set.xml");
  save("earlier", path);
  ASSERT_TRUE(dialogs->shown.empty());
  const QByteArray earlier = read(path);
  ASSERT_FALSE(earlier.isEmpty());
  // The CRC of the earlier save, which the failing encodings must not replace.
  const uint32_t earlierCrc = state().CRC32temp;

  // `after` restores a valid value so that the next case fails only for its own reason.
  struct Case {
    const char* what;
    QString target;
    std::function<void()> before;
    std::function<void()> after;
    QString expected;  // what the box says, or a part of it when `partly`
    bool partly;
    bool inChild = false;  // `before` changes the whole process
  } cases[] = {
      {"value that cannot be encoded", path, [this] { grid()->setCell(1, 1, "12abc"); },
       [this] { grid()->setCell(1, 1, "10"); },
       QString::fromUtf8("The value in row 1 (Speed) cannot be encoded for the CRC: ''12abc'' ist "
                         "kein gültiger Integer-Wert; the parameter set was not saved."),
       false},
      // The grid takes a fractional FLOAT value; the CRC cannot encode it.
      {"fractional FLOAT value", path, [this] { grid()->setCell(1, 4, "1.5"); },
       [this] { grid()->setCell(1, 4, "1"); },
       QString::fromUtf8("The value in row 4 (Gain) cannot be encoded for the CRC: ''1.5'' ist "
                         "kein gültiger Integer-Wert; the parameter set was not saved."),
       false},
      {"missing folder", dir.filePath("missing/set.xml"), [] {}, [] {},
       "could not be saved: No such file or directory", true},
      {"disk full", path,
       [] {
         // Ignoring SIGXFSZ makes a write past the limit fail with "File too large" instead of
         // ending the process.
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit limit{};
         ::getrlimit(RLIMIT_FSIZE, &limit);
         // A 64-byte soft limit is smaller than the set file, so the write fails. The limit is set
         // in a child because it would otherwise stay with the whole test program.
         limit.rlim_cur = 64;
         ::setrlimit(RLIMIT_FSIZE, &limit);
       },
       [] {}, "could not be saved: File too large", true, true},
  };
  for (const Case& c : cases) {
    const QStringList before = listing();
    std::optional<Seen> shown;
    // Cases that change the whole process run in a child; the others run here and are undone by
    // `after`.
    if (c.inChild) {
      shown = seenInChild([&] {
        c.before();
        save("later", c.target);
      });
    } else {
      dialogs->shown.clear();
      c.before();
      save("later", c.target);
      c.after();
      shown = seen();
    }
    ASSERT_TRUE(shown) << c.what << ": the child process failed";
    ASSERT_EQ(shown->shown.size(), 1u) << c.what;
    EXPECT_EQ(shown->shown[0].kind, ScriptedDialogs::DefaultError) << c.what;
    if (c.partly) {
      EXPECT_TRUE(shown->shown[0].text.contains(c.expected)) << c.what << shown->shown[0];
    } else {
      EXPECT_EQ(shown->shown[0].text, c.expected) << c.what;
    }
    // Even the case aimed at a missing folder must leave the earlier set at `path` unchanged.
    EXPECT_EQ(read(path), earlier) << c.what;
    // The same names as before the save, so no temporary file is left behind.
    EXPECT_EQ(listing(), before) << c.what;
    EXPECT_EQ(shown->comment, "earlier") << c.what;
    EXPECT_EQ(shown->status, "Template: template.xml  /  Parameter set: set.xml") << c.what;
    EXPECT_EQ(shown->crc, "") << c.what;
  }
  // The encoding failed before a CRC was computed: the last one stands.
  EXPECT_EQ(state().CRC32temp, earlierCrc);
}

TEST_F(ParameterSetTest, FailedSaveInAFolderWithoutWritePermission) {
  const QString folder = dir.filePath("locked");
  ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
  const QString path = folder + "/set.xml";
  save("earlier", path);
  const QByteArray earlier = read(path);
  // Owner read, write and search, plus read and search for others; the others' rights let an
  // unprivileged child reach the folder.
  const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                   QFileDevice::ReadOther | QFileDevice::ExeOther;
  // Without write permission on the folder no file can be created or renamed in it.
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther));
  // File modes do not bind the superuser: the save then runs in a child that has become an
  // ordinary user.
  std::optional<Seen> shown;
  if (::geteuid() == 0) {
    // The temporary folder must be searchable by the ordinary user the child becomes.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), all));
    shown = seenInChild([&] { save("later", path); }, /*withoutRoot=*/true);
  } else {
    dialogs->shown.clear();
    save("later", path);
    shown = seen();
  }
  // Restored so that the folder and its file can be removed at the end.
  QFile::setPermissions(folder, all);
  ASSERT_TRUE(shown) << "the child process failed or could not give up root's rights";
  ASSERT_EQ(shown->shown.size(), 1u);
  EXPECT_EQ(shown->shown[0].kind, ScriptedDialogs::DefaultError);
  EXPECT_TRUE(shown->shown[0].text.contains("could not be saved")) << shown->shown[0];
  EXPECT_EQ(read(path), earlier);
  // Only the earlier file: the failed save left no temporary file behind.
  EXPECT_EQ(listing(folder), QStringList{"set.xml"});
  EXPECT_EQ(shown->comment, "earlier");
}

TEST_F(ParameterSetTest, EntryThatIsNoElementStopsTheSave) {
  std::string xml = nx::test::templateXml(kParams);
  // A comment node before Mode makes the second entry something other than an element.
  xml.insert(xml.find("<Mode>"), "<!-- a note -->");
  openTemplateXml(xml, "noted.xml");
  dialogs->shown.clear();
  const QString path = dir.filePath("noted_set.xml");
  save("with a note", path);
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].kind, ScriptedDialogs::DefaultError);
  // The error names the entry by its position, counted from 1.
  EXPECT_TRUE(dialogs->shown[0].text.contains("entry 2")) << dialogs->shown[0];
  EXPECT_FALSE(QFile::exists(path));
}

// The menu's save runs the same core save as nx-ipar: with the disk failing at each of its file
// steps in turn, the earlier set stays byte for byte, no temporary file is left, and the default
// error box gives the system's reason.
TEST_F(ParameterSetTest, SaveFailingAtEachFileStepThroughTheMenuKeepsTheEarlierSet) {
  const QString target = dir.filePath("set.xml");
  save("earlier", target);
  const QByteArray earlier = read(target);
  ASSERT_FALSE(earlier.isEmpty());
  const QStringList before = listing();

  // The file steps of one save through the menu, recorded as they are asked for; then each of
  // them fails in turn.
  std::vector<nx::test::FileStep> steps;
  // calls is incremented before the comparison, so the steps are numbered from 1 and a failAt of 0
  // never matches.
  size_t failAt = 0;  // 0: record the steps, fail none
  size_t calls = 0;
  // The callback returns the errno value the step should fail with, or 0 to let it succeed.
  nx::test::FaultyFiles files([&](nx::test::FileStep step) {
    if (failAt == 0) steps.push_back(step);
    return ++calls == failAt ? ENOSPC : 0;
  });
  // The window is rebuilt on the faulty file layer, so the template must be opened again in it.
  MainWindowServices s = services();
  s.files = &files;
  window = std::make_unique<TForm_Main_nx>(std::move(s));
  window->show();
  openTemplateXml(nx::test::templateXml(kParams), "template.xml");
  const QString probe = dir.filePath("probe.xml");
  // The probe save records the steps of one save. It is removed so the folder again matches
  // `before`.
  save("probe", probe);
  ASSERT_TRUE(QFile::remove(probe));
  using nx::test::FileStep;
  // Every kind of file step must have been asked for at least once.
  for (FileStep kind :
       {FileStep::Create, FileStep::Write, FileStep::Sync, FileStep::Close, FileStep::Replace})
    ASSERT_NE(std::find(steps.begin(), steps.end(), kind), steps.end())
        << "step " << static_cast<int>(kind) << " was never asked for";

  // Each recorded step fails once: failAt 2, for example, makes the second step of the save fail.
  for (failAt = 1; failAt <= steps.size(); ++failAt) {
    // The count restarts for each save so that failAt names a step of this save.
    calls = 0;
    dialogs->shown.clear();
    save("later", target);
    EXPECT_EQ(read(target), earlier) << "step " << failAt;
    EXPECT_EQ(listing(), before) << "step " << failAt;
    ASSERT_FALSE(dialogs->shown.empty()) << "step " << failAt;
    EXPECT_EQ(dialogs->shown.back().kind, nx::test::ScriptedDialogs::DefaultError);
    EXPECT_TRUE(dialogs->shown.back().text.contains("could not be saved: No space left on device"))
        << dialogs->shown.back().text.toStdString();
  }
  // With no step failing, the save goes through and replaces the earlier set without leaving extra
  // names.
  failAt = 0;
  save("later", target);
  EXPECT_NE(read(target), earlier);
  EXPECT_EQ(listing(), before);
}

// The window's save writes only onto a regular file or a new name: a FIFO chosen in the dialog
// is refused in the default error box and stays a FIFO, and the window still names no set.
TEST_F(ParameterSetTest, SaveOntoAFifoIsRefusedAndTheFifoKept) {
  const QString fifo = dir.filePath("pipe.xml");
  // A FIFO opened for writing would block, so it must be refused before any write.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0666), 0);
  const QString statusBefore = status();
  save("a description", fifo);
  EXPECT_EQ(dialogs->shown,
            (std::vector<Shown>{{ScriptedDialogs::DefaultError,
                                 "The file \"" + fifo +
                                     "\" could not be saved: it is a pipe (FIFO), not a regular "
                                     "file; nothing was changed."}}));
  EXPECT_EQ(status(), statusBefore);
  // The save failed before setting the description or naming a set.
  EXPECT_EQ(comment(), "-");
  // The path still exists and is still not a regular file.
  EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

}  // namespace
