/*
 * Drives the parameter window through its menu actions, grid clicks, format list and CRC button.
 * The fixture's scripted dialogs stand in for every message box, file chooser, input prompt and
 * modal dialog, so each test can compare the exact messages shown. Answers go on the dialogs'
 * queues before the action that asks for them; an empty queue acts as a user who cancels. The
 * tests cover the start-up state, fixed layout and tab order, the registry check made at
 * construction, and loading or refusing templates. They also cover how errors are reported and
 * worked CRC values in decimal and hex.
 */
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "base/errors.h"
#include "gui_support.h"
#include "ui/info_window.h"
#include "ui/startup.h"
#include "ui/string_grid.h"
#include "window_fixture.h"
#include "xml/xml_document.h"

namespace {

using nx::platform::MemoryRegistry;
using nx::test::Param;
using nx::test::ScriptedDialogs;
using nx::ui::StringGrid;
using Shown = ScriptedDialogs::Shown;

// The start-up check reads values under this key. The last registry case puts a wrong type under
// another key to show that only this key counts.
constexpr const char* kAdvanced =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";

// The three entries have different types. They appear in the grid as "Speed caption", "Mode
// caption" and "Name caption", with the values 10, Off and abc.
const std::vector<Param> kThree = {
    {"Speed", "INT", "10", "0", "100", "Yes", "", "Speed tip"},
    {"Mode", "BOOL", "Off", "Off", "On", "Yes", "", "Mode tip"},
    {"Name", "STRING", "abc", "", "", "No", "", "Name tip"},
};

class MainWindowTest : public nx::test::WindowTest {};

// Before any template there is a header row and one empty row. The cursor is in edit mode at
// column 0, row 1, no CRC has been computed and no message has appeared.
TEST_F(MainWindowTest, StartUpState) {
  EXPECT_EQ(window->windowTitle(), "NX_iParameter");
  EXPECT_EQ(status(), "Open XML template!");
  EXPECT_EQ(column(0), (std::vector<QString>{"Feature", ""}));
  EXPECT_EQ(column(1), (std::vector<QString>{"Value", ""}));
  EXPECT_EQ(grid()->col(), 0);
  EXPECT_EQ(grid()->row(), 1);
  EXPECT_TRUE(grid()->editing());
  EXPECT_EQ(crcField(), "");
  EXPECT_TRUE(child<QLineEdit>("Edit_CRC")->isReadOnly());
  EXPECT_EQ(child<QComboBox>("ComboBox_Format")->currentText(), "DEC");
  EXPECT_EQ(child<QComboBox>("ComboBox_Format")->count(), 2);
  EXPECT_EQ(tooltip(), "-");
  EXPECT_EQ(comment(), "-");
  EXPECT_EQ(child<QPushButton>("Button_berechnen")->text(), "Generate CRC");
  EXPECT_FALSE(window->RegFehler());
  // No CRC has been computed yet, so the stored value is still zero.
  EXPECT_EQ(state().CRC32temp, 0u);
  EXPECT_FALSE(state().XMLDocument_Vorlage.active());
  EXPECT_TRUE(dialogs->shown.empty());

  // Each object name is paired with the menu text it must show; none of the actions may carry a
  // shortcut.
  const std::pair<const char*, const char*> menu[] = {
      {"Vorlageoeffnen", "Open XML template"},
      {"Parametersatzoeffnen", "Open parameter set"},
      {"Parametersatzspeichern1", "Save parameter set"},
      {"beenden1", "End"},
      {"Hilfe1", "Help"},
      {"anzeigen1", "about NX_iParameter"},
  };
  for (const auto& [name, text] : menu) {
    auto* action = child<QAction>(name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), text) << name;
    EXPECT_TRUE(action->shortcut().isEmpty()) << name;
  }
}

TEST_F(MainWindowTest, LayoutAndTabOrder) {
  // 395 less the 19-pixel status bar leaves 376 pixels of height for the central widget.
  EXPECT_EQ(window->centralWidget()->size(), QSize(489, 395 - 19));
  EXPECT_EQ(window->statusBar()->height(), 19);
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  // Every control and label lies wholly inside the client area and on no other, so nothing is
  // cut off or hidden whatever font the system gives.
  const char* names[] = {"Tabelle1",      "Label1",        "Edit_Tooltip",
                         "Label3",        "Label_Comment", "ComboBox_Format",
                         "Edit_CRCLabel", "Edit_CRC",      "Button_berechnen"};
  const QRect client = window->centralWidget()->rect();
  std::vector<QRect> rects;
  for (const char* name : names) {
    QWidget* w = child<QWidget>(name);
    // Each control's rectangle is mapped into central-widget coordinates, so controls nested in
    // other widgets compare in one frame.
    const QRect r(w->mapTo(window->centralWidget(), QPoint(0, 0)), w->size());
    EXPECT_TRUE(client.contains(r)) << name;
    // Each new rectangle is checked against every earlier one, so each pair is tested exactly
    // once.
    for (size_t i = 0; i < rects.size(); ++i)
      EXPECT_FALSE(rects[i].intersects(r)) << name << " overlaps " << names[i];
    rects.push_back(r);
  }
  EXPECT_EQ(child<QLabel>("Label1")->text(), "Tool information:");
  EXPECT_EQ(child<QLabel>("Label3")->text(), "Parameter set description");
  auto* crcLabel = child<QLabel>("Edit_CRCLabel");
  EXPECT_EQ(crcLabel->text(), "F_iPar_CRC");
  EXPECT_TRUE(crcLabel->font().bold());
  // The caption is attached above the CRC field's left edge.
  EXPECT_EQ(crcLabel->x(), child<QWidget>("Edit_CRC")->x());
  EXPECT_LE(crcLabel->geometry().bottom(), child<QWidget>("Edit_CRC")->y());
  // The two columns fill the grid beside its scroll bar: no horizontal scrolling.
  EXPECT_LE(grid()->columnWidth(0) + grid()->columnWidth(1), grid()->viewport()->width());

  // Tab goes from the grid to the CRC field, then to the format list; the tooltip box and the
  // button are no tab stops.
  std::vector<QString> order;
  // The walk goes along the focus chain and skips the grid's own child widgets. It stops at the
  // second tab stop or back at the grid, so it ends even when fewer than two stops exist.
  for (QWidget* w = grid()->nextInFocusChain(); w != grid() && order.size() < 2;
       w = w->nextInFocusChain()) {
    if (!grid()->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
      order.push_back(w->objectName());
    }
  }
  EXPECT_EQ(order, (std::vector<QString>{"Edit_CRC", "ComboBox_Format"}));
}

TEST_F(MainWindowTest, RegistryCheck) {
  struct Case {
    const char* what;
    std::function<void(MemoryRegistry&)> fill;
    bool fails;
  } cases[] = {
      {"no values", [](MemoryRegistry&) {}, false},
      {"texts, balloon tips 0",
       [](MemoryRegistry& r) {
         r.put(kAdvanced, "DisplayName", std::string("Explorer"));
         r.put(kAdvanced, "DisplayVersion", std::string("1.0"));
         r.put(kAdvanced, "EnableBalloonTips", int32_t{0});
       },
       false},
      {"balloon tips 1", [](MemoryRegistry& r) { r.put(kAdvanced, "EnableBalloonTips", 1); },
       false},
      {"DisplayName an integer",
       [](MemoryRegistry& r) { r.put(kAdvanced, "DisplayName", int32_t{7}); }, true},
      {"DisplayVersion an integer",
       [](MemoryRegistry& r) { r.put(kAdvanced, "DisplayVersion", int32_t{7}); }, true},
      {"EnableBalloonTips a text",
       [](MemoryRegistry& r) { r.put(kAdvanced, "EnableBalloonTips", std::string("1")); }, true},
      {"EnableBalloonTips of another type",
       [](MemoryRegistry& r) { r.put(kAdvanced, "EnableBalloonTips", 1.5); }, true},
      {"an integer DisplayName under another key",
       [](MemoryRegistry& r) { r.put("Software\\Other", "DisplayName", int32_t{7}); }, false},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> access;
    // The factory records the access mask of every call, so the check below demands exactly one
    // registry opened with that mask.
    auto factory = [&](uint32_t mask) {
      access.push_back(mask);
      auto registry = std::make_unique<MemoryRegistry>();
      c.fill(*registry);
      return registry;
    };
    auto w = create(factory);
    EXPECT_EQ(access, std::vector<uint32_t>{0x20119}) << c.what;
    EXPECT_EQ(w->RegFehler(), c.fails) << c.what;
    std::vector<Shown> expected;
    // A failed check shows exactly this one error box; a passing one shows nothing.
    if (c.fails) expected.push_back({ScriptedDialogs::Error, "Windowsregistry acces Error"});
    EXPECT_EQ(dialogs->shown, expected) << c.what;

    w->show();
    // Queued events run before visibility is read. A window whose check failed stays hidden even
    // after show().
    QCoreApplication::processEvents();
    EXPECT_EQ(w->isVisible(), !c.fails) << c.what;
  }
}

TEST_F(MainWindowTest, RegistryThatCannotBeCreatedOrIsSkipped) {
  // A factory that throws counts as a failed check and shows the same error box.
  auto throwing = [](uint32_t) -> std::unique_ptr<nx::platform::Registry> {
    throw nx::platform::RegistryError("no registry");
  };
  auto failed = create(throwing);
  EXPECT_TRUE(failed->RegFehler());
  EXPECT_EQ(dialogs->shown,
            (std::vector<Shown>{{ScriptedDialogs::Error, "Windowsregistry acces Error"}}));

  // A 32-bit process on 64-bit Windows 7 does not touch the registry at all.
  bool asked = false;
  // With the second argument true the factory is never called, so it neither sets the error nor
  // shows a box.
  auto skipped = create(
      [&asked](uint32_t) -> std::unique_ptr<nx::platform::Registry> {
        asked = true;
        throw nx::platform::RegistryError("no registry");
      },
      true);
  EXPECT_FALSE(asked);
  EXPECT_FALSE(skipped->RegFehler());
  EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(MainWindowTest, StartUpCreatesTheWindowsInOrder) {
  // Besides creating the windows, start-up sets the application name and gives the main window a
  // hidden info window as its child.
  nx::ui::ApplicationWindows windows = nx::ui::createApplicationWindows(services());
  EXPECT_EQ(QCoreApplication::applicationName(), "NX_iParameter");
  ASSERT_NE(windows.infoWindow, nullptr);
  EXPECT_FALSE(windows.infoWindow->isVisible());
  EXPECT_EQ(windows.infoWindow->parent(), windows.mainWindow.get());

  // "about NX_iParameter" shows that info window modally.
  windows.mainWindow->findChild<QAction*>("anzeigen1")->trigger();
  EXPECT_EQ(dialogs->shown, (std::vector<Shown>{{ScriptedDialogs::Dialog, "Form_Info_nx"}}));
}

TEST_F(MainWindowTest, EndClosesWithoutAsking) {
  // The edit is never saved, yet End closes the window without a question.
  openTemplateXml(nx::test::templateXml(kThree));
  grid()->setCell(1, 1, "55");
  dialogs->shown.clear();
  trigger("beenden1");
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(MainWindowTest, HelpNeedsTheFileBesideTheProgram) {
  // Help looks for help/NX_iParameter.chm under the fixture's folder. helpAsked records each path
  // handed to the viewer.
  trigger("Hilfe1");
  EXPECT_EQ(dialogs->shown,
            (std::vector<Shown>{{ScriptedDialogs::Information, "No Help available"}}));
  EXPECT_TRUE(helpAsked.empty());

  // A link counts only when its target exists.
  ASSERT_TRUE(QDir(dir.path()).mkdir("help"));
  const QString chm = dir.filePath("help/NX_iParameter.chm");
  // This link points at a file that does not exist yet, so it must count as no help file.
  ASSERT_TRUE(QFile::link(dir.filePath("missing.chm"), chm));
  dialogs->shown.clear();
  trigger("Hilfe1");
  EXPECT_EQ(dialogs->shown,
            (std::vector<Shown>{{ScriptedDialogs::Information, "No Help available"}}));
  EXPECT_TRUE(helpAsked.empty());

  // With a file there the viewer is asked for it; one that cannot show it says nothing.
  write("missing.chm", "not a help file");
  dialogs->shown.clear();
  trigger("Hilfe1");
  // The viewer gets the link's path, not its target's.
  EXPECT_EQ(helpAsked, std::vector<QString>{chm});
  EXPECT_TRUE(dialogs->shown.empty());

  // So does the real viewer, which cannot show this file either.
  MainWindowServices s = services();
  // With no showHelp given, the window uses the real viewer, which stays silent on this non-help
  // file as well.
  s.showHelp = nullptr;
  window = std::make_unique<TForm_Main_nx>(std::move(s));
  trigger("Hilfe1");
  EXPECT_TRUE(dialogs->shown.empty());
}

// The parameter set, description and CRC text set up here must all be reset by the new template.
TEST_F(MainWindowTest, OpenTemplateFillsGridCaptionAndStatus) {
  // A parameter set that is open goes with the new template.
  state().XMLDocument_Parameter.loadFromBuffer("<S><CRC/><PARAMETER/></S>", "old_set.xml");
  child<QLabel>("Label_Comment")->setText("old description");
  child<QLineEdit>("Edit_CRC")->setText("123");

  // The vendor text here is lower case and is accepted, while the refusal cases reject the same
  // text with a trailing blank.
  openTemplateXml(nx::test::templateXml(kThree, "", "norvexa"), "My template.xml");

  EXPECT_TRUE(dialogs->shown.empty());
  ASSERT_EQ(dialogs->openCalls.size(), 1u);
  EXPECT_EQ(dialogs->openCalls[0].folder, dir.path());
  // The filter is the description followed by the "(*.xml)" pattern.
  EXPECT_EQ(dialogs->openCalls[0].filter, "iParameter-Template (.xml) (*.xml)");
  EXPECT_TRUE(state().XMLDocument_Vorlage.active());
  // The count equals the three entries of the template.
  EXPECT_EQ(state().VORLAGEKNOTEN, 3);
  EXPECT_FALSE(state().XMLDocument_Parameter.active());
  EXPECT_EQ(state().XMLDocument_Parameter.fileName(), "");

  // The caption adds the template's device text in angle brackets and its release text.
  EXPECT_EQ(window->windowTitle(), "NX_iParameter  <Dev> Release 1.0");
  EXPECT_EQ(status(), "Template: My template.xml  /  Parameter set: ");
  EXPECT_EQ(comment(), "-");
  EXPECT_EQ(crcField(), "");
  EXPECT_EQ(column(0),
            (std::vector<QString>{"Feature", "Speed caption", "Mode caption", "Name caption"}));
  EXPECT_EQ(column(1), (std::vector<QString>{"Value", "10", "Off", "abc"}));
  for (int r = 1; r <= 3; ++r) {
    // Caption cells are grey (192) and value cells white.
    EXPECT_EQ(grid()->shade(0, r), QColor(192, 192, 192)) << r;
    EXPECT_EQ(grid()->shade(1, r), QColor(255, 255, 255)) << r;
  }
  EXPECT_EQ(grid()->col(), 1);
  EXPECT_EQ(grid()->row(), 1);
  EXPECT_EQ(tooltip(), "Speed tip");
}

// Cancelling only empties the CRC field: the template, caption, status and last computed CRC stay.
TEST_F(MainWindowTest, OpenTemplateCancelledEmptiesOnlyTheCrcField) {
  openTemplateXml(nx::test::templateXml(kThree));
  generate();
  ASSERT_NE(crcField(), "");
  const uint32_t crc = state().CRC32temp;
  const QString title = window->windowTitle();
  const QString text = status();

  trigger("Vorlageoeffnen");  // no answer queued: the user cancels
  EXPECT_EQ(crcField(), "");
  EXPECT_EQ(window->windowTitle(), title);
  EXPECT_EQ(status(), text);
  EXPECT_EQ(state().CRC32temp, crc);
  EXPECT_TRUE(state().XMLDocument_Vorlage.active());
  EXPECT_TRUE(dialogs->shown.empty());
}

// Each refused file shows one plain message and closes the open template. The caption, status and
// grid rows, including the unsaved 77, stay as they were.
TEST_F(MainWindowTest, RefusedTemplateClosesTheOldOneButLeavesTheWindow) {
  struct Case {
    const char* what;
    std::string xml;
    const char* message;
  } cases[] = {
      {"another vendor", nx::test::templateXml(kThree, "", "ACME"),
       "This Template is not allowed!"},
      {"vendor with a blank", nx::test::templateXml(kThree, "", "NORVEXA "),
       "This Template is not allowed!"},
      {"no marker", nx::test::templateXml(kThree, "", "NORVEXA", ""),
       "This Template is a set of parameter!"},
      {"empty marker", nx::test::templateXml(kThree, "", "NORVEXA", "<DEFAULT></DEFAULT>"),
       "This Template is a set of parameter!"},
  };
  for (const Case& c : cases) {
    openTemplateXml(nx::test::templateXml(kThree), "good.xml");
    grid()->setCell(1, 1, "77");
    const QString title = window->windowTitle();
    const QString text = status();
    dialogs->shown.clear();

    // The first two cases refuse the vendor text. The last two lack a non-empty DEFAULT element,
    // and such a file is treated as a parameter set.
    openTemplateXml(c.xml, "bad.xml");
    EXPECT_EQ(dialogs->shown, (std::vector<Shown>{{ScriptedDialogs::Plain, c.message}})) << c.what;
    EXPECT_FALSE(state().XMLDocument_Vorlage.active()) << c.what;
    EXPECT_EQ(window->windowTitle(), title) << c.what;
    EXPECT_EQ(status(), text) << c.what;
    EXPECT_EQ(column(1), (std::vector<QString>{"Value", "77", "Off", "abc"})) << c.what;

    // The old rows are still shown, but no template is open any more.
    dialogs->shown.clear();
    // Generating now asks for a template, which shows that none is open even though its rows are
    // still shown.
    generate();
    EXPECT_EQ(
        dialogs->shown,
        (std::vector<Shown>{{ScriptedDialogs::Information, "Please first open the template!"}}))
        << c.what;
    EXPECT_EQ(crcField(), "") << c.what;
  }
}

TEST_F(MainWindowTest, ReopeningReadsTheFileAgain) {
  std::vector<Param> params = kThree;
  const QString path = write("t.xml", nx::test::templateXml(params));
  openTemplate(path);
  // This edit is lost on reopening. After the file is rewritten with 42, the grid shows the file's
  // values, and row 3 is back to abc.
  grid()->setCell(1, 3, "edited");
  params[0].value = "42";
  write("t.xml", nx::test::templateXml(params));
  openTemplate(path);
  EXPECT_EQ(column(1), (std::vector<QString>{"Value", "42", "Off", "abc"}));

  // A shorter template shrinks the grid.
  openTemplateXml(nx::test::templateXml({kThree[1]}), "short.xml");
  EXPECT_EQ(grid()->rowCount(), 2);
  EXPECT_EQ(column(1), (std::vector<QString>{"Value", "Off"}));
  EXPECT_EQ(status(), "Template: short.xml  /  Parameter set: ");
  EXPECT_TRUE(dialogs->shown.empty());
}

// The tooltip is updated only when the cursor moves. Reopening with the cursor already on row 1
// keeps "Speed tip". After moving to row 2, reopening moves the cursor back to row 1 and shows
// "Other tip".
TEST_F(MainWindowTest, TooltipStaysWhenTheFirstValueCellWasCurrentAlready) {
  openTemplateXml(nx::test::templateXml(kThree), "a.xml");
  EXPECT_EQ(tooltip(), "Speed tip");
  std::vector<Param> other = kThree;
  other[0].tooltip = "Other tip";
  openTemplateXml(nx::test::templateXml(other), "b.xml");
  EXPECT_EQ(tooltip(), "Speed tip");

  grid()->setRow(2);
  openTemplateXml(nx::test::templateXml(other), "b.xml");
  EXPECT_EQ(tooltip(), "Other tip");
}

// Each bad file is opened after a good template. The expected box text is built from the loader's
// own reason, so it does not depend on the parser's wording.
TEST_F(MainWindowTest, LoadErrorsGoToTheDefaultErrorBox) {
  // A quoted line stands before the line number, which takes the box's full stop; control
  // characters of the file are written out.
  const struct {
    const char* what;
    std::string content;
    std::string quote;  // "" when the error quotes no line
    const char* line;
  } cases[] = {
      {"not well-formed", "<T><CRC><VENDOR>NORVEXA</VENDOR></CRC>",
       "<T><CRC><VENDOR>NORVEXA</VENDOR></CRC>", "1"},
      {"control characters", "<T>\n<A>\x01\x1B[2J</A></T>", "<A>\\x01\\x1B[2J</A></T>", "2"},
      {"empty file", "", "", "1"},
  };
  for (const auto& c : cases) {
    openTemplateXml(nx::test::templateXml(kThree), "good.xml");
    const QString bad = write("broken.xml", c.content);
    std::string reason;
    // Loading the same file directly with XmlDocument yields the reason text the window is
    // expected to show.
    try {
      nx::XmlDocument probe;
      probe.load(bad.toStdString());
    } catch (const nx::XmlLoadError& e) {
      reason = e.reason();
    }
    ASSERT_FALSE(reason.empty()) << c.what;
    // With a quote the text ends in "Zeile: <n>."; without one it ends in "Zeile: <n>" and a line
    // break. The empty file gives the reason, then "\nZeile: 1\n".
    const std::string expected = c.quote.empty()
                                     ? reason + "\nZeile: " + c.line + "\n"
                                     : reason + "\n" + c.quote + "\nZeile: " + c.line + ".";
    dialogs->shown.clear();

    openTemplate(bad);
    EXPECT_EQ(
        dialogs->shown,
        (std::vector<Shown>{{ScriptedDialogs::DefaultError, QString::fromStdString(expected)}}))
        << c.what;
    EXPECT_FALSE(state().XMLDocument_Vorlage.active()) << c.what;
    // The failed load closes the template, but the grid keeps the good template's header and three
    // rows.
    EXPECT_EQ(grid()->rowCount(), 4) << c.what;
  }

  // A missing file fails the same way and the program carries on.
  dialogs->shown.clear();
  // A missing file also gives one default error box, and the next good template opens normally.
  openTemplate(dir.filePath("nowhere.xml"));
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].kind, ScriptedDialogs::DefaultError);
  openTemplateXml(nx::test::templateXml(kThree), "good.xml");
  EXPECT_TRUE(state().XMLDocument_Vorlage.active());
}

TEST_F(MainWindowTest, ElementErrorDuringFillingLeavesTheTemplateOpen) {
  std::string xml = nx::test::templateXml(kThree);
  const std::string caption = "<CAPTION>Mode caption</CAPTION>";
  // An element inside CAPTION makes the second row fail while it is being filled.
  xml.replace(xml.find(caption), caption.size(), "<CAPTION><B>x</B></CAPTION>");
  openTemplateXml(xml);
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].kind, ScriptedDialogs::DefaultError);
  EXPECT_TRUE(dialogs->shown[0].text.contains("CAPTION"));
  EXPECT_TRUE(dialogs->shown[0].text.endsWith("."));
  EXPECT_TRUE(state().XMLDocument_Vorlage.active());
  // The rows before the faulty one were filled.
  EXPECT_EQ(grid()->cell(1, 1), "10");
}

TEST_F(MainWindowTest, NestedHandlersShowOneErrorBox) {
  // The click on a caption runs the click rule twice, nested; both meet the faulty TOOLTIP.
  std::string xml = nx::test::templateXml(kThree);
  const std::string tip = "<TOOLTIP>Mode tip</TOOLTIP>";
  // The faulty TOOLTIP belongs to row 2, whose caption is clicked below.
  xml.replace(xml.find(tip), tip.size(), "<TOOLTIP><B>x</B></TOOLTIP>");
  openTemplateXml(xml);
  ASSERT_TRUE(dialogs->shown.empty());
  QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                    grid()->visualRect(grid()->model()->index(1, 0)).center());
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->shown[0].kind, ScriptedDialogs::DefaultError);
  EXPECT_TRUE(dialogs->shown[0].text.contains("TOOLTIP"));
  // Despite the error, the click still leaves the cursor on row 2.
  EXPECT_EQ(grid()->row(), 2);

  // The format list clicking the button: the conversion error is shown once, too.
  openTemplateXml(nx::test::templateXml(kThree));
  generate();
  ASSERT_NE(crcField(), "");
  // Picking a format reruns the CRC command on "1x", and its conversion error appears once.
  grid()->setCell(1, 1, "1x");
  dialogs->shown.clear();
  pickFormat("HEX");
  EXPECT_EQ(dialogs->shown,
            (std::vector<Shown>{{ScriptedDialogs::DefaultError,
                                 QString::fromUtf8("''1x'' ist kein gültiger Integer-Wert.")}}));
}

// Without a template, generating only shows the information box and leaves the CRC, its field and
// the buffer empty.
TEST_F(MainWindowTest, GenerateCrcWithoutTemplate) {
  generate();
  EXPECT_EQ(
      dialogs->shown,
      (std::vector<Shown>{{ScriptedDialogs::Information, "Please first open the template!"}}));
  EXPECT_EQ(crcField(), "");
  EXPECT_EQ(state().CRC32temp, 0u);
  EXPECT_TRUE(state().Buf.empty());
}

std::vector<Param> bytes123456789() {
  std::vector<Param> params;
  for (int i = 0; i < 9; ++i)
    params.push_back({"B" + std::to_string(i), "BYTE", std::to_string(0x31 + i)});
  return params;
}

// Each case checks the decimal result twice, then the hex display, then hex again after
// generating.
TEST_F(MainWindowTest, GenerateCrcWorkedExamples) {
  const std::vector<Param> four = nx::test::workedEntries();
  struct Case {
    const char* what;
    std::vector<Param> params;
    std::string endian;
    const char* dec;
    const char* hex;
  } cases[] = {
      {"no rows, big-endian", {}, "BigEndian", "4294967295", "0xFFFFFFFF"},
      {"no rows, little-endian", {}, "", "4294967295", "0xFFFFFFFF"},
      {"four rows, big-endian", four, "BigEndian", "548538125", "0x20B2070D"},
      {"four rows, little-endian", four, "LittleEndian", "3869454344", "0xE6A33008"},
      {"one BYTE 255", {{"B", "BYTE", "255"}}, "BigEndian", "16777215", "0xFFFFFF"},
      {"123456789 big-endian", bytes123456789(), "BigEndian", "873187033", "0x340BC6D9"},
      {"123456789 little-endian", bytes123456789(), "", "3653634868", "0xD9C60B34"},
  };
  for (const Case& c : cases) {
    // The previous case ended in HEX, so each case starts again from DEC.
    pickFormat("DEC");
    openTemplateXml(nx::test::templateXml(c.params, c.endian));
    generate();
    EXPECT_EQ(crcField(), c.dec) << c.what;
    EXPECT_EQ(QString::number(state().CRC32temp), c.dec) << c.what;
    // Twice in a row gives the same value.
    generate();
    EXPECT_EQ(crcField(), c.dec) << c.what;
    pickFormat("HEX");
    EXPECT_EQ(crcField(), c.hex) << c.what;
    generate();
    EXPECT_EQ(crcField(), c.hex) << c.what;
    EXPECT_TRUE(dialogs->shown.empty()) << c.what;
  }
}

// Switching the format reruns the CRC command only when the field already shows a value.
TEST_F(MainWindowTest, FormatSwitchRunsTheCommandAgain) {
  openTemplateXml(nx::test::templateXml(nx::test::workedEntries(), "BigEndian"));

  // With the field empty, switching shows nothing and computes nothing.
  pickFormat("HEX");
  EXPECT_EQ(crcField(), "");
  EXPECT_EQ(state().CRC32temp, 0u);
  pickFormat("DEC");
  EXPECT_EQ(crcField(), "");

  generate();
  EXPECT_EQ(crcField(), "548538125");
  // A value changed since (a BOOL edit leaves the field as it is) is part of the new display:
  // the bytes become 00 05 03 E8 00 01 86 A0.
  grid()->setCell(1, 1, "Off");
  pickFormat("HEX");
  EXPECT_EQ(crcField(), "0xEC180793");
  EXPECT_EQ(state().CRC32temp, 0xEC180793u);
}

// A conversion error keeps both the displayed text and the stored CRC from the last good run.
TEST_F(MainWindowTest, ConversionErrorKeepsFieldAndLastCrc) {
  openTemplateXml(nx::test::templateXml(kThree));
  generate();
  const QString shown = crcField();
  const uint32_t crc = state().CRC32temp;
  ASSERT_NE(shown, "");

  grid()->setCell(1, 1, "12abc");
  generate();
  EXPECT_EQ(dialogs->shown,
            (std::vector<Shown>{{ScriptedDialogs::DefaultError,
                                 QString::fromUtf8("''12abc'' ist kein gültiger Integer-Wert.")}}));
  EXPECT_EQ(crcField(), shown);
  EXPECT_EQ(state().CRC32temp, crc);

  // The program carries on: a good value computes again.
  grid()->setCell(1, 1, "10");
  generate();
  // The same value as before gives the same CRC, so the field text is unchanged.
  EXPECT_EQ(crcField(), shown);
}

TEST_F(MainWindowTest, ClickRuleMovesToTheValueColumnAndShowsTheTooltip) {
  // Before any template the click empties the tooltip box.
  QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                    grid()->visualRect(grid()->model()->index(0, 0)).center());
  EXPECT_EQ(tooltip(), "");
  EXPECT_EQ(grid()->col(), 1);

  std::vector<Param> params = {
      {"Int", "INT", "1", "0", "9", "Yes", "", "t1"},
      {"BoolNo", "BOOL", "On", "Off", "On", "No", "", "t2"},
      {"Boolno", "BOOL", "On", "Off", "On", "no", "", "t3"},
      {"IntNo", "INT", "1", "0", "9", "No", "", "t4"},
  };
  openTemplateXml(nx::test::templateXml(params));
  const struct {
    int row;
    bool editing;
  } cases[] = {{2, false}, {1, true}, {3, true}, {2, false}, {4, true}};
  for (const auto& c : cases) {
    // The value cell is painted red first, so the white check proves that the click resets its
    // shade.
    grid()->setShade(1, c.row, Qt::red);
    // A click on the caption ends in the value cell of the same row.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                      grid()->visualRect(grid()->model()->index(c.row - 1, 0)).center());
    EXPECT_EQ(grid()->col(), 1) << c.row;
    EXPECT_EQ(grid()->row(), c.row) << c.row;
    EXPECT_EQ(tooltip(), QString("t%1").arg(c.row)) << c.row;
    EXPECT_EQ(grid()->editing(), c.editing) << c.row;
    EXPECT_EQ(grid()->shade(1, c.row), QColor(Qt::white)) << c.row;
  }
  EXPECT_TRUE(dialogs->shown.empty());
}

}  // namespace
