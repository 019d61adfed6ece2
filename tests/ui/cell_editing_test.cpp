// The template's editing rules as a user meets them in the main window: real clicks and keys on
// the grid, the balloon, the editing switch, the tooltip box and the CRC field.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "gui_support.h"
#include "ui/balloon.h"
#include "ui/string_grid.h"
#include "window_fixture.h"

namespace {

using nx::test::Param;
using nx::test::ScriptedDialogs;

// Row numbers of kRows, as the grid counts them.
enum Row {
  // Rows count from 1 here while the model's indices count from 0, so every lookup subtracts one,
  // as in centreOf, defaultOf and kRows[row - 1].
  kInt = 1,
  kLockedInt,
  kNoMin,
  kBigMax,
  kReal,
  kHalves,
  kSwitch,
  kFixed,
  kLowerNo,
  kLabel,
  kNegative,
  kBadMin,
  // The last row of kRows; Tab from it leaves the current row where it is.
  kLast = kBadMin
};

// One entry per Row, in the same order, so kRows[row - 1] is the entry of a Row value; BigMax's
// MAX lies beyond 32 bits and BadMin's MIN holds an element, for the rejection cases below.
const std::vector<Param> kRows = {
    {"Int", "INT", "10", "0", "100", "Yes", "", "Int tip"},
    {"LockedInt", "INT", "10", "0", "100", "No", "", "LockedInt tip"},
    {"NoMin", "INT", "10", "", "100", "Yes", "", "NoMin tip"},
    {"BigMax", "UDOUBLE", "5", "0", "4294967295", "Yes", "", "BigMax tip"},
    {"Real", "FLOAT", "1", "0", "10", "Yes", "", "Real tip"},
    {"Halves", "FLOAT", "1", "0.5", "2.5", "Yes", "", "Halves tip"},
    {"Switch", "BOOL", "Off", "Off", "On", "Yes", "", "Switch tip"},
    {"Fixed", "BOOL", "On", "Off", "On", "No", "", "Fixed tip"},
    {"LowerNo", "BOOL", "Off", "Off", "On", "no", "", "LowerNo tip"},
    {"Label", "STRING", "abc", "", "", "No", "", "Label tip"},
    {"Negative", "INT", "-5", "-10", "-1", "Yes", "", "Negative tip"},
    {"BadMin", "INT", "10", "<B>0</B>", "100", "Yes", "", "BadMin tip"},
};

// kRows with the MIN element of "NoMin" left out, not merely empty.
std::string rowsTemplate() {
  // templateXml always writes a MIN element, so the empty one has to be cut out of the finished
  // text.
  std::string xml = nx::test::templateXml(kRows);
  const size_t entry = xml.find("<NoMin>");
  // Searching from "<NoMin>" finds that entry's own empty MIN, since it is the first empty MIN
  // after the entry's start tag.
  const size_t min = xml.find("<MIN></MIN>", entry);
  xml.erase(min, std::string("<MIN></MIN>").size());
  return xml;
}

// The DEFAULT text of a row; a rejected commit must leave exactly this text in the cell and in the
// reopened editor.
QString defaultOf(int row) {
  return QString::fromStdString(kRows[static_cast<size_t>(row - 1)].value);
}

// Red is painted by the test before an action, so finding white afterwards shows that the action
// reset the shade.
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);

class CellEditingTest : public nx::test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The window must be active and the grid focused, because key() sends to the focused widget
    // and falls back to the grid only when nothing has focus.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    grid()->setFocus();
    // Saved before the change so TearDown can restore it: setDecimalSeparator changes the
    // application-wide default, and later tests would otherwise read numbers with a comma.
    localeBefore = QLocale();
    setDecimalSeparator('.');
  }
  void TearDown() override { QLocale::setDefault(localeBefore); }

  // Picks a whole locale for its separator: German for ',', US English for any other character.
  static void setDecimalSeparator(char separator) {
    QLocale::setDefault(separator == ',' ? QLocale(QLocale::German, QLocale::Germany)
                                         : QLocale(QLocale::English, QLocale::UnitedStates));
  }
  // Every case of CommittingAChangedValue reopens this template, so no earlier commit carries over
  // into the next case.
  void openRows() { openTemplateXml(rowsTemplate(), "rows.xml"); }

  QPoint centreOf(int col, int row) {
    // Columns count from 0 (0 is the caption column, 1 the value) but rows from 1, so only the row
    // is shifted.
    return grid()->visualRect(grid()->model()->index(row - 1, col)).center();
  }
  void clickCell(int col, int row) {
    // The click goes to the viewport, where an item view receives its mouse events, not to the
    // grid widget itself.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, centreOf(col, row));
  }
  static QWidget* focused() { return QApplication::focusWidget(); }
  // Press and release, each going where the focus is at that moment, as the keyboard's would.
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* target = focused() ? focused() : grid();
    QTest::keyPress(target, k, modifiers);
    // Looked up again because the press may move focus, for instance by opening or closing an
    // editor; a release sent to the old widget would never reach the grid's key-release rule.
    target = focused() ? focused() : grid();
    QTest::keyRelease(target, k, modifiers);
    // Lets queued work started by the key, such as a reopened editor or a balloon, run before the
    // caller checks the result.
    QCoreApplication::processEvents();
  }
  // F2 on the current cell, as a user asks for the editor; true when one opened.
  bool openEditor() {
    key(Qt::Key_F2);

    // Null when no editor opened, which is how the editing switch of a row shows itself.
    return grid()->editor() != nullptr;
  }
  // Replaces the editor's text by `text` and commits it with Enter.
  bool commit(const QString& text) {
    // Returns false instead of asserting, so callers wrap it in ASSERT_TRUE with their own case
    // label.
    if (!openEditor()) return false;
    auto* line = qobject_cast<QLineEdit*>(grid()->editor());
    if (!line) return false;
    // Selecting and deleting first empties the editor, so the typed text replaces the earlier
    // value instead of being added to it.
    line->selectAll();
    key(Qt::Key_Backspace);
    QTest::keyClicks(line, text);
    // Sent through key(), so the release goes wherever focus is after the commit, a reopened
    // editor included.
    key(Qt::Key_Return);
    return true;
  }
  // The drop-down list of the open list editor when it is shown.
  QAbstractItemView* openList() {
    auto* list = qobject_cast<QComboBox*>(grid()->editor());
    // Null both when the editor is no combo box and when its list is closed, so a non-null result
    // means a popup is there to take keys.
    return list && list->view()->isVisible() ? list->view() : nullptr;
  }
  bool balloonShown() { return grid()->balloon() && grid()->balloon()->isVisible(); }
  // Empty while the balloon is hidden, so accepted cases compare title and text with empty
  // strings.
  QString balloonTitle() { return balloonShown() ? grid()->balloon()->title() : QString(); }
  QString balloonText() { return balloonShown() ? grid()->balloon()->text() : QString(); }
  // The "Value" cell of `row` in the coordinates of the grid's viewport.
  QRect cellRect(int row) { return grid()->visualRect(grid()->model()->index(row - 1, 1)); }
  // The balloon touches the cell's upper or lower edge and covers no part of it.
  bool besideCell(int row) {
    const QRect balloon = grid()->balloon()->geometry();
    const QRect rect = cellRect(row);
    // The cell is mapped into the balloon's parent, the frame in which geometry() is given, so
    // both rectangles share coordinates.
    const QRect cell(grid()->viewport()->mapTo(grid()->balloon()->parentWidget(), rect.topLeft()),
                     rect.size());
    // The smaller of the two edge distances allows the balloon above or below the cell; a balloon
    // top at 104 under a cell bottom at 100 gives 4 and passes.
    const int gap =
        std::min(std::abs(balloon.top() - cell.bottom()), std::abs(cell.top() - balloon.bottom()));
    return !balloon.intersects(cell) && gap <= 4;
  }

  QLocale localeBefore;
};

TEST_F(CellEditingTest, CommittingAChangedValue) {
  // Per typed value: accepted cases keep the typed text, rejected ones the default plus a balloon
  // with this title and text; the last two flags say whether the CRC field empties and the shade
  // turns white.
  struct Case {
    const char* what;
    int row;
    char separator;
    QString typed;
    // Titles are compared exactly: the FLOAT non-number rejections expect "Entry Error" with a
    // capital E, the others "Entry error".
    bool accepted;
    QString title;
    QString text;
    bool emptiesCrc;
    bool shadesWhite;
  } cases[] = {
      {"integer at MAX", kInt, '.', "100", true, "", "", true, true},
      {"integer at MIN", kInt, '.', "0", true, "", "", true, true},
      {"integer above MAX", kInt, '.', "101", false, "Input error",
       "Value is not in valid range. Min: 0 Max: 100", true, true},
      {"integer below MIN", kInt, '.', "-1", false, "Input error",
       "Value is not in valid range. Min: 0 Max: 100", true, true},
      {"hexadecimal kept as typed", kInt, '.', "0x10", true, "", "", true, true},
      {"leading blank", kInt, '.', " 12", true, "", "", true, true},
      {"trailing blank", kInt, '.', "12 ", false, "Entry error", "Only integer are allowed", true,
       true},
      {"letters after digits", kInt, '.', "12abc", false, "Entry error", "Only integer are allowed",
       true, true},
      {"empty text", kInt, '.', "", false, "Entry error", "Only integer are allowed", true, true},
      {"locked, in range", kLockedInt, '.', "50", false, "Error",
       "Is not allowed to change the value", true, true},
      {"locked, no number", kLockedInt, '.', "abc", false, "Entry error",
       "Only integer are allowed", true, true},
      {"MIN element missing", kNoMin, '.', "50", false, "Entry error", "Only integer are allowed",
       true, true},
      {"MAX beyond 32 bits", kBigMax, '.', "6", false, "Entry error", "Only integer are allowed",
       true, true},
      {"negative limits", kNegative, '.', "0", false, "Input error",
       "Value is not in valid range. Min: -10 Max: -1", true, true},
      {"MIN holding an element", kBadMin, '.', "50", false, "Entry error",
       "Only integer are allowed", true, true},
      {"FLOAT with a point", kReal, '.', "2.5", true, "", "", true, true},
      {"FLOAT exponent at MAX", kReal, '.', "1e1", true, "", "", true, true},
      {"FLOAT above MAX", kReal, '.', "10.5", false, "Entry error",
       "Value is not in valid range. Min: 0 Max: 10", true, true},
      {"FLOAT no number", kReal, '.', "abc", false, "Entry Error", "Only integer are allowed", true,
       true},
      {"FLOAT point on a comma system", kReal, ',', "2.5", false, "Entry Error",
       "Only integer are allowed", true, true},
      {"FLOAT comma on a comma system", kReal, ',', "2,5", true, "", "", true, true},
      {"FLOAT limits rounded half to even", kHalves, '.', "3", false, "Entry error",
       "Value is not in valid range. Min: 0 Max: 2", true, true},
      {"FLOAT limits with points on a comma system", kHalves, ',', "2", false, "Entry Error",
       "Only integer are allowed", true, true},
      {"BOOL locked by \"no\"", kLowerNo, '.', "On", false, "Error",
       "Is not allowed to change the value", true, true},
      {"STRING locked, any text", kLabel, '.', "x <&> y", true, "", "", false, false},
  };
  for (const Case& c : cases) {
    // Set before opening, since the FLOAT cases are judged against the locale in force; with a
    // comma system "2.5" fails and "2,5" passes, and Halves' point-written limits fail too.
    setDecimalSeparator(c.separator);
    openRows();
    // A CRC is generated first so an emptied field can be told from one that was never filled; the
    // ASSERT guards that.
    generate();
    const QString crc = crcField();
    ASSERT_NE(crc, "") << c.what;
    clickCell(1, c.row);
    ASSERT_EQ(grid()->row(), c.row) << c.what;
    // Painted red before the commit, so white afterwards shows that the commit reset the shade.
    grid()->setShade(1, c.row, kRed);

    ASSERT_TRUE(commit(c.typed)) << c.what;
    // Accepted text stays exactly as typed, "0x10" and " 12" included; a rejection leaves the
    // default, since each case starts from a freshly opened template.
    EXPECT_EQ(grid()->cell(1, c.row), c.accepted ? c.typed : defaultOf(c.row)) << c.what;
    EXPECT_EQ(balloonShown(), !c.accepted) << c.what;
    EXPECT_EQ(balloonTitle(), c.title) << c.what;
    EXPECT_EQ(balloonText(), c.text) << c.what;
    // A rejection puts the earlier text back into an editor on the same cell.
    EXPECT_EQ(grid()->row(), c.row) << c.what;
    EXPECT_EQ(grid()->col(), 1) << c.what;
    auto* reopened = qobject_cast<QLineEdit*>(grid()->editor());
    // An editor is open afterwards exactly when the value was rejected.
    EXPECT_EQ(reopened != nullptr, !c.accepted) << c.what;
    if (reopened) {
      EXPECT_EQ(reopened->text(), defaultOf(c.row)) << c.what;
    }
    // All cases but the STRING row expect the field emptied, rejected values included.
    EXPECT_EQ(crcField(), c.emptiesCrc ? "" : crc) << c.what;
    EXPECT_EQ(grid()->shade(1, c.row), c.shadesWhite ? kWhite : kRed) << c.what;
    // The streamed message is built only when the expectation fails, that is when the list holds
    // at least one dialog.
    EXPECT_TRUE(dialogs->shown.empty()) << c.what << ": " << dialogs->shown.front();
    // Closes the reopened editor so the next case starts from a plain grid.
    if (reopened) key(Qt::Key_Escape);
  }
}

// The unchanged default is accepted even on the locked row and on the row without MIN, both of
// which reject a changed value, and the CRC stays as generated.
TEST_F(CellEditingTest, RetypingTheSameTextIsNotChecked) {
  openRows();
  for (int row : {kInt, kLockedInt, kNoMin}) {
    // Generated per row so each row compares against a CRC the field really holds.
    generate();
    const QString crc = crcField();
    clickCell(1, row);
    ASSERT_TRUE(commit(defaultOf(row))) << row;
    EXPECT_FALSE(balloonShown()) << row;
    EXPECT_EQ(grid()->editor(), nullptr) << row;
    EXPECT_EQ(crcField(), crc) << row;
  }
}

TEST_F(CellEditingTest, BalloonGoesWhenTheUserTypesAgainOrLeavesTheCell) {
  openRows();
  clickCell(1, kInt);
  // 500 exceeds Int's MAX of 100, so the commit is rejected and the balloon appears.
  ASSERT_TRUE(commit("500"));
  ASSERT_TRUE(balloonShown());

  // Beside the editor, with a warning icon, never covering the input.
  QWidget* editor = grid()->editor();
  ASSERT_NE(editor, nullptr);
  const QRect balloon = grid()->balloon()->geometry();
  const QRect cell(editor->mapTo(window.get(), QPoint(0, 0)), editor->size());
  EXPECT_FALSE(balloon.intersects(cell));
  EXPECT_LE(
      std::min(std::abs(balloon.top() - cell.bottom()), std::abs(cell.top() - balloon.bottom())),
      4);
  // The icon is found as any child label holding a pixmap; text labels hold none.
  bool hasIcon = false;
  for (auto* label : grid()->balloon()->findChildren<QLabel*>())
    hasIcon = hasIcon || !label->pixmap().isNull();
  EXPECT_TRUE(hasIcon);
  EXPECT_EQ(focused(), editor);

  // Typing again takes it away and the editor takes the input.
  QTest::keyClick(editor, Qt::Key_5);
  EXPECT_FALSE(balloonShown());
  // Only "5" remains, so the key replaced the reopened editor's whole text instead of adding to
  // it.
  EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), "5");
  key(Qt::Key_Escape);

  // Leaving the cell takes it away too.
  ASSERT_TRUE(commit("-3"));
  ASSERT_TRUE(balloonShown());
  clickCell(1, kSwitch);
  EXPECT_FALSE(balloonShown());
  EXPECT_EQ(grid()->row(), kSwitch);
  EXPECT_EQ(grid()->editor(), nullptr);
  // Leaving drops the rejected text; the cell keeps its default 10.
  EXPECT_EQ(grid()->cell(1, kInt), "10");
  // The tooltip box follows the new current row.
  EXPECT_EQ(tooltip(), "Switch tip");
  EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(CellEditingTest, UnlockedBoolOpensAListOfMaxThenMin) {
  // Yes_No checks that the list is built from the row's own MIN and MAX words, not from a fixed On
  // and Off.
  std::vector<Param> params = {{"Mode", "BOOL", "Off", "Off", "On", "Yes", "", "Mode tip"},
                               {"Yes_No", "BOOL", "No", "No", "Yes", "Yes", "", ""}};
  openTemplateXml(nx::test::templateXml(params));

  const struct {
    int row;
    QStringList choices;
    QString picked;
  } cases[] = {{1, {"On", "Off"}, "On"}, {2, {"Yes", "No"}, "Yes"}};
  for (const auto& c : cases) {
    clickCell(1, c.row);
    ASSERT_TRUE(openEditor()) << c.row;
    auto* list = qobject_cast<QComboBox*>(grid()->editor());
    ASSERT_NE(list, nullptr) << c.row;
    EXPECT_FALSE(list->isEditable()) << c.row;
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    EXPECT_EQ(items, c.choices) << c.row;
    // The current choice is the cell's value, which is the second item, MIN, in both rows, so Up
    // moves to MAX.
    EXPECT_EQ(list->currentText(), c.choices[1]) << c.row;

    // Picking the other choice by keyboard commits it.
    key(Qt::Key_Up);
    EXPECT_EQ(grid()->cell(1, c.row), c.picked) << c.row;
    EXPECT_EQ(grid()->editor(), nullptr) << c.row;
    EXPECT_FALSE(balloonShown()) << c.row;
  }

  // A locked BOOL row keeps the plain editor.
  openRows();
  clickCell(1, kLowerNo);
  ASSERT_TRUE(openEditor());
  EXPECT_NE(qobject_cast<QLineEdit*>(grid()->editor()), nullptr);
  key(Qt::Key_Escape);
  EXPECT_TRUE(dialogs->shown.empty());
}

// The CRC field only ever shows the CRC of the values in the grid: a BOOL value changed in any
// way empties it, and Generate CRC then gives the CRC of the new value.
TEST_F(CellEditingTest, BoolChangeEmptiesTheCrcWhicheverWayItIsMade) {
  // Two rows so that both word pairs are changed by each way of picking.
  const std::vector<Param> params = {{"Mode", "BOOL", "Off", "Off", "On", "Yes", "", ""},
                                     {"Answer", "BOOL", "No", "No", "Yes", "Yes", "", ""}};
  const struct {
    const char* what;
    int row;
    std::function<void()> change;
    QString expected;  // the cell's text afterwards
  } cases[] = {
      {"F2, Alt+Down, Up, Return", 1,
       [this] {
         key(Qt::Key_F2);
         key(Qt::Key_Down, Qt::AltModifier);
         // The open list takes the keys, as the keyboard's go to a popup.
         QAbstractItemView* popup = openList();
         ASSERT_NE(popup, nullptr);
         QTest::keyClick(popup, Qt::Key_Up);
         QTest::keyClick(popup, Qt::Key_Return);
       },
       "On"},
      {"F2, Up on the closed list", 1,
       [this] {
         key(Qt::Key_F2);
         key(Qt::Key_Up);
       },
       "On"},
      {"F2, a typed letter", 2,
       [this] {
         key(Qt::Key_F2);
         key(Qt::Key_Y);
       },
       "Yes"},
      {"double-click, a click on the other choice", 1,
       [this] {
         QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, centreOf(1, 1));
         auto* list = qobject_cast<QComboBox*>(grid()->editor());
         ASSERT_NE(list, nullptr);
         list->showPopup();
         QAbstractItemView* view = list->view();
         // Item 0 is MAX, "On", which the cell does not hold, so the click changes the value.
         const QRect item = view->visualRect(view->model()->index(0, 0));
         QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
       },
       "On"},
  };
  // Picking the value the cell already holds changes nothing, and the CRC stays.
  openTemplateXml(nx::test::templateXml(params));
  generate();
  const QString crc = crcField();
  clickCell(1, 1);
  key(Qt::Key_F2);
  key(Qt::Key_Down, Qt::AltModifier);
  ASSERT_NE(openList(), nullptr);
  // Return keeps the current item, "Off", which the cell already holds.
  QTest::keyClick(openList(), Qt::Key_Return);
  EXPECT_EQ(grid()->cell(1, 1), "Off");
  EXPECT_EQ(crcField(), crc);

  for (const auto& c : cases) {
    openTemplateXml(nx::test::templateXml(params));
    generate();
    const QString before = crcField();
    // Back to the grid from the button, as the user does.
    clickCell(1, c.row);
    ASSERT_NE(before, "") << c.what;

    // An ASSERT inside a lambda ends only the lambda; the check of the cell's text below then
    // fails the case.
    c.change();
    QCoreApplication::processEvents();
    ASSERT_EQ(grid()->cell(1, c.row), c.expected) << c.what;
    EXPECT_EQ(crcField(), "") << c.what;
    generate();
    // Flipping a BOOL changes the bytes, so the new CRC must differ from the one before.
    EXPECT_NE(crcField(), before) << c.what << ": the new value has its own CRC";
    EXPECT_TRUE(dialogs->shown.empty()) << c.what;
  }
}

TEST_F(CellEditingTest, EditingSwitchAfterClickAndAfterKeyRelease) {
  openRows();
  enum How { Click, ArrowDown };
  const struct {
    const char* what;
    int row;
    How how;
    bool editorOpens;
  } cases[] = {
      {"unlocked integer, click", kInt, Click, true},
      {"unlocked integer, arrow", kNegative, ArrowDown, true},
      {"locked integer, click", kLockedInt, Click, true},
      {"locked integer, arrow", kLockedInt, ArrowDown, true},
      {"BOOL \"No\", click", kFixed, Click, false},
      {"BOOL \"No\", arrow", kFixed, ArrowDown, false},
      {"BOOL \"no\", click", kLowerNo, Click, true},
      {"BOOL \"no\", arrow", kLowerNo, ArrowDown, false},
      {"unlocked BOOL, click", kSwitch, Click, true},
      {"unlocked BOOL, arrow", kSwitch, ArrowDown, true},
      {"locked STRING, click", kLabel, Click, true},
      {"locked STRING, arrow", kLabel, ArrowDown, true},
  };
  // The table shows the lower-case "no" row opening an editor after a click but not after an arrow
  // key, while the "No" row never opens one.
  for (const auto& c : cases) {
    if (c.how == Click) {
      clickCell(1, c.row);
    } else {
      // The arrow cases start one row above and press Down, so the move ends with a key release
      // instead of a click.
      clickCell(1, c.row - 1);
      key(Qt::Key_Down);
    }
    ASSERT_EQ(grid()->row(), c.row) << c.what;
    EXPECT_EQ(tooltip(), QString::fromStdString(kRows[c.row - 1].tooltip)) << c.what;
    // A key press is what opens an editor.
    QTest::keyPress(focused(), Qt::Key_1);
    EXPECT_EQ(grid()->editor() != nullptr, c.editorOpens) << c.what;
    QTest::keyRelease(focused(), Qt::Key_1);
    // Escape closes an opened editor so the next case starts with no editor.
    if (grid()->editor()) key(Qt::Key_Escape);
  }

  // After the click the "no" row takes typed text and rejects it; no key release came between.
  clickCell(1, kLowerNo);
  ASSERT_TRUE(commit("On"));
  EXPECT_EQ(balloonTitle(), "Error");
  EXPECT_EQ(balloonText(), "Is not allowed to change the value");
  EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(CellEditingTest, FeatureColumnNeverKeepsTheCurrentCell) {
  openRows();
  const struct {
    const char* what;
    int row;
    bool viaArrow;
  } cases[] = {
      {"caption click", kReal, false},
      {"left arrow", kReal, true},
      {"caption click on BOOL \"No\"", kFixed, false},
      {"left arrow on BOOL \"No\"", kFixed, true},
  };
  for (const auto& c : cases) {
    // Starting on kInt each time makes the move to c.row a real change of row.
    clickCell(1, kInt);
    if (c.viaArrow) {
      clickCell(1, c.row);
      key(Qt::Key_Left);
    } else {
      clickCell(0, c.row);
    }
    // A click on the caption column and Left both land back on the value column of the same row.
    EXPECT_EQ(grid()->col(), 1) << c.what;
    EXPECT_EQ(grid()->row(), c.row) << c.what;
    EXPECT_EQ(tooltip(), QString::fromStdString(kRows[c.row - 1].tooltip)) << c.what;
  }
}

TEST_F(CellEditingTest, TabMovesToTheNextRowsValueCell) {
  openRows();
  const struct {
    const char* what;
    int from;
    int to;
  } cases[] = {
      {"first row", kInt, kLockedInt},
      {"onto a BOOL \"No\" row", kSwitch, kFixed},
      {"middle row", kLabel, kNegative},
      {"last row", kLast, kLast},
  };
  for (const auto& c : cases) {
    clickCell(1, c.from);
    key(Qt::Key_Tab);
    EXPECT_EQ(grid()->row(), c.to) << c.what;
    EXPECT_EQ(grid()->col(), 1) << c.what;
    EXPECT_EQ(tooltip(), QString::fromStdString(kRows[c.to - 1].tooltip)) << c.what;
    // Focus is given back to the grid so the next case's keys start from it, whatever Tab did with
    // focus.
    grid()->setFocus();
  }

  // Tab out of an editor commits the value, then moves on.
  clickCell(1, kInt);
  ASSERT_TRUE(openEditor());
  auto* line = qobject_cast<QLineEdit*>(grid()->editor());
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(line, "42");
  key(Qt::Key_Tab);
  // 42 lies within 0..100, so Tab commits it before moving on.
  EXPECT_EQ(grid()->cell(1, kInt), "42");
  EXPECT_EQ(grid()->row(), kLockedInt);
  EXPECT_EQ(grid()->editor(), nullptr);

  // A rejected value keeps the user on its cell, with the warning.
  clickCell(1, kInt);
  ASSERT_TRUE(openEditor());
  line = qobject_cast<QLineEdit*>(grid()->editor());
  ASSERT_NE(line, nullptr);
  line->selectAll();
  // 420 exceeds MAX 100; the cell keeps the 42 committed just before.
  QTest::keyClicks(line, "420");
  key(Qt::Key_Tab);
  EXPECT_EQ(grid()->cell(1, kInt), "42");
  EXPECT_EQ(grid()->row(), kInt);
  EXPECT_EQ(balloonTitle(), "Input error");
  EXPECT_NE(grid()->editor(), nullptr);
  EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(CellEditingTest, KeyReleaseShadesBoolRowsOnly) {
  openRows();
  for (int row : {kSwitch, kFixed, kInt, kLabel}) {
    clickCell(1, row);
    grid()->setShade(1, row, kRed);
    // Shift carries no text, so the press changes no value and only the release rule's shading can
    // show.
    key(Qt::Key_Shift);
    // Only Switch and Fixed are BOOL rows among the four; Int and Label must keep their red.
    const bool isBool = row == kSwitch || row == kFixed;
    EXPECT_EQ(grid()->shade(1, row), isBool ? kWhite : kRed) << row;
  }
}

TEST_F(CellEditingTest, BeforeAnyTemplate) {
  // With no template loaded, column 0 still sends the current cell to column 1, but any text is
  // accepted, no balloon appears and the CRC stays empty.
  clickCell(0, 1);
  EXPECT_EQ(tooltip(), "");
  EXPECT_EQ(grid()->col(), 1);
  ASSERT_TRUE(commit("anything at all"));
  EXPECT_EQ(grid()->cell(1, 1), "anything at all");
  EXPECT_FALSE(balloonShown());
  EXPECT_EQ(crcField(), "");
  EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(CellEditingTest, UnreadableTypeKeepsTheValueAndReportsTheError) {
  std::string xml = nx::test::templateXml({{"Speed", "INT", "10", "0", "100"}});
  const std::string type = "<TYPE>INT</TYPE>";
  // The TYPE now holds a child element, so its text cannot be read as a type.
  xml.replace(xml.find(type), type.size(), "<TYPE><B>INT</B></TYPE>");
  openTemplateXml(xml);
  clickCell(1, 1);
  // Dialogs shown while opening are cleared, so only those from the commit are counted.
  dialogs->shown.clear();
  ASSERT_TRUE(commit("20"));
  EXPECT_EQ(grid()->cell(1, 1), "10");
  ASSERT_FALSE(dialogs->shown.empty());
  EXPECT_EQ(dialogs->shown.back().kind, ScriptedDialogs::DefaultError);
  EXPECT_TRUE(dialogs->shown.back().text.contains("TYPE")) << dialogs->shown.back();
  EXPECT_EQ(balloonTitle(), "Error");
  // The balloon repeats the text of the last error dialog.
  EXPECT_EQ(balloonText(), dialogs->shown.back().text);
}

TEST_F(CellEditingTest, RejectedValueKeepsItsCellWhateverKeyEndsTheEdit) {
  openRows();
  const struct {
    const char* what;
    Qt::Key key;
    QString typed;
    bool accepted;
    int rowAfter;
  } cases[] = {
      {"Return", Qt::Key_Return, "5", false, kNegative},
      {"Tab", Qt::Key_Tab, "5", false, kNegative},
      {"Down", Qt::Key_Down, "5", false, kNegative},
      {"Up", Qt::Key_Up, "5", false, kNegative},
      {"PageDown", Qt::Key_PageDown, "5", false, kNegative},
      {"PageUp", Qt::Key_PageUp, "5", false, kNegative},
      {"Down, accepted", Qt::Key_Down, "-3", true, kNegative + 1},
      {"Up, accepted", Qt::Key_Up, "-4", true, kNegative - 1},
  };
  for (const auto& c : cases) {
    // Generated before each case, so the empty field checked below comes from this case's commit,
    // rejected or not.
    generate();
    clickCell(1, kNegative);
    const QString before = grid()->cell(1, kNegative);
    ASSERT_TRUE(openEditor()) << c.what;
    auto* line = qobject_cast<QLineEdit*>(grid()->editor());
    ASSERT_NE(line, nullptr) << c.what;
    line->selectAll();
    QTest::keyClicks(line, c.typed);
    key(c.key);

    EXPECT_EQ(grid()->cell(1, kNegative), c.accepted ? c.typed : before) << c.what;
    // Accepted Down and Up move one row each; -3 and -4 lie within -10..-1, and 5 does not.
    EXPECT_EQ(grid()->row(), c.rowAfter) << c.what;
    EXPECT_EQ(grid()->col(), 1) << c.what;
    EXPECT_EQ(crcField(), "") << c.what;
    EXPECT_EQ(balloonShown(), !c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_EQ(balloonTitle(), "Input error") << c.what;
      EXPECT_EQ(balloonText(), "Value is not in valid range. Min: -10 Max: -1") << c.what;
      auto* reopened = qobject_cast<QLineEdit*>(grid()->editor());
      ASSERT_NE(reopened, nullptr) << c.what;
      // The reopened editor shows the value before the edit, not the rejected 5.
      EXPECT_EQ(reopened->text(), before) << c.what;
      EXPECT_EQ(focused(), reopened) << c.what;
      // The user's next keys go into that editor.
      reopened->selectAll();
      QTest::keyClicks(reopened, "-2");
      key(Qt::Key_Return);
      EXPECT_EQ(grid()->cell(1, kNegative), "-2") << c.what;
    }
    EXPECT_TRUE(dialogs->shown.empty()) << c.what << ": " << dialogs->shown.front();
    // Set directly so the next case starts again from the default -5.
    grid()->setCell(1, kNegative, defaultOf(kNegative));
    grid()->setFocus();
  }
}

// A template of `rows` integer rows, 0 to 100 each.
std::string manyRows(int rows) {
  // The rows differ only in name; their number is what lets row 28 scroll out of view.
  std::vector<Param> params;
  for (int i = 1; i <= rows; ++i)
    params.push_back({"P" + std::to_string(i), "INT", "1", "0", "100", "Yes", ""});
  return nx::test::templateXml(params);
}

TEST_F(CellEditingTest, RejectionOnACellScrolledOutOfViewIsShownAtTheCell) {
  openTemplateXml(manyRows(30));
  QScrollBar* bar = grid()->verticalScrollBar();
  bar->setValue(bar->maximum());
  // Scrolled to the end first so that row 28 can be clicked.
  clickCell(1, 28);
  ASSERT_TRUE(openEditor());
  auto* line = qobject_cast<QLineEdit*>(grid()->editor());
  ASSERT_NE(line, nullptr);
  line->selectAll();
  QTest::keyClicks(line, "500");
  // Scrolling back to the top before Return puts the edited cell out of view; the ASSERT confirms
  // it.
  bar->setValue(0);
  ASSERT_FALSE(grid()->viewport()->rect().intersects(cellRect(28)));
  key(Qt::Key_Return);

  // Scrolled back into view, the editor on it and the balloon beside it.
  const QRect cell = cellRect(28);
  EXPECT_TRUE(grid()->viewport()->rect().contains(cell)) << "cell at y " << cell.y();
  QWidget* editor = grid()->editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  // The editor sits exactly over the cell's rectangle.
  EXPECT_EQ(editor->geometry(), cell);
  EXPECT_EQ(focused(), editor);
  ASSERT_TRUE(balloonShown());
  EXPECT_TRUE(besideCell(28)) << "balloon at y " << grid()->balloon()->y();

  // It follows its cell while the grid scrolls ...
  for (int step : {1, 1}) {
    // Two single steps, each checked, so the balloon is seen to move with its cell.
    bar->setValue(bar->value() + step);
    ASSERT_TRUE(grid()->viewport()->rect().contains(cellRect(28))) << step;
    EXPECT_TRUE(balloonShown()) << step;
    EXPECT_TRUE(besideCell(28)) << step << ": balloon at y " << grid()->balloon()->y();
  }
  // ... and is gone while the cell is out of view, back when it returns.
  const int inView = bar->value();
  bar->setValue(0);
  EXPECT_FALSE(balloonShown());
  bar->setValue(inView);
  EXPECT_TRUE(balloonShown());
  EXPECT_TRUE(besideCell(28));

  // The next entry reaches the row the user sees.
  QTest::keyClicks(editor, "77");
  key(Qt::Key_Return);
  EXPECT_EQ(grid()->cell(1, 28), "77");
  EXPECT_FALSE(balloonShown());
  EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(CellEditingTest, ValueCellIsHighlightedWhereverTheMoveCameFrom) {
  openRows();
  enum How { Left, Home, CaptionClick };
  const struct {
    const char* what;
    How how;
  } cases[] = {{"left arrow", Left}, {"Home", Home}, {"caption click", CaptionClick}};
  for (const auto& c : cases) {
    clickCell(1, kReal);
    if (c.how == CaptionClick)
      clickCell(0, kReal);
    else
      key(c.how == Left ? Qt::Key_Left : Qt::Key_Home);
    ASSERT_EQ(grid()->col(), 1) << c.what;
    ASSERT_EQ(grid()->row(), kReal) << c.what;
    // Exactly one selected index, the value cell, however the current cell left column 1.
    const QModelIndexList selected = grid()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1) << c.what;
    EXPECT_EQ(selected.front(), grid()->model()->index(kReal - 1, 1)) << c.what;
  }
}

TEST_F(CellEditingTest, ErrorBoxClosedWithReturnDoesNotComeBack) {
  // Replacing the opening PARAMETER tag puts a comment where the first entry would be.
  const std::string comment = "<PARAMETER><!-- first -->";
  const struct {
    const char* what;
    std::string xml;
    int row;
  } cases[] = {
      {"TOOLTIP with an element",
       nx::test::templateXml(
           {{"Ok", "INT", "1", "0", "9"}, {"Bad", "INT", "1", "0", "9", "Yes", "", "<B>tip</B>"}}),
       2},
      {"ENABLE with an element",
       nx::test::templateXml(
           {{"Ok", "INT", "1", "0", "9"}, {"Bad", "INT", "1", "0", "9", "<B>Yes</B>"}}),
       2},
      {"TYPE with an element",
       nx::test::templateXml(
           {{"Ok", "INT", "1", "0", "9", "No"}, {"Bad", "<B>BOOL</B>", "1", "0", "9", "No"}}),
       2},
      {"comment as first entry",
       [&] {
         std::string xml = nx::test::templateXml({{"Ok", "INT", "1", "0", "9"}});
         // 11 is the length of "<PARAMETER>".
         return xml.replace(xml.find("<PARAMETER>"), 11, comment);
       }(),
       1},
  };
  for (const auto& c : cases) {
    openTemplateXml(c.xml);
    clickCell(1, c.row);
    ASSERT_EQ(grid()->row(), c.row) << c.what;
    // Dialogs from opening are cleared so the count below covers only the key.
    dialogs->shown.clear();

    // A key pressed and released in the grid runs the key rule, which meets the fault.
    key(Qt::Key_Shift);
    ASSERT_EQ(dialogs->shown.size(), 1u) << c.what;
    EXPECT_EQ(dialogs->shown.back().kind, ScriptedDialogs::DefaultError) << c.what;

    // Return closes the box; only its release reaches the grid, and the box stays closed.
    QTest::keyRelease(focused(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Still one dialog: the Return release alone did not raise the error box again.
    EXPECT_EQ(dialogs->shown.size(), 1u) << c.what << ": " << dialogs->shown.back();
  }
}

}  // namespace
