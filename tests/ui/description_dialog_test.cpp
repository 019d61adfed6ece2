// The description dialog that "Save parameter set" shows, answered by keys while it runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "gui_support.h"
#include "ui/dialogs.h"
#include "ui/input_box.h"

namespace {

// The real description dialog, answered by keys while it runs.
class DescriptionDialogTest : public ::testing::Test {
 protected:
  // Creates the single application object on first use and reuses it afterwards, so every test has
  // one before it builds a widget.
  void SetUp() override { nx::test::guiApp(); }

  // Runs `act` on the dialog as soon as it is shown.
  static void whenShown(std::function<void(QDialog&)> act) {
    // The zero-delay timer fires only once an event loop runs, and here that is the loop of the
    // modal dialog that the code after whenShown opens. By then the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [act] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      act(*dialog);
    });
  }
};

// Checks the dialog's look and starting text, then that typing and Enter return the typed text. It
// then checks the 255-character limit through MyInputBox.
TEST_F(DescriptionDialogTest, StartsFromTodaysDateSelected) {
  const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
  // The initial text passed in does not reach the edit box: the checks below expect today's date
  // instead.
  QString value = "ignored";
  whenShown([&today](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Parameter set description");
    // There is no minimize or maximize button, and an equal minimum and maximum size makes the
    // dialog fixed.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    // Widgets are found by object name, so a renamed widget gives null and stops the lambda at the
    // ASSERT.
    auto* prompt = dialog.findChild<QLabel*>("Prompt");
    auto* edit = dialog.findChild<QLineEdit*>("Edit");
    auto* ok = dialog.findChild<QPushButton*>("OK");
    auto* cancel = dialog.findChild<QPushButton*>("Cancel");
    ASSERT_TRUE(prompt && edit && ok && cancel);
    EXPECT_EQ(prompt->text(), "Please enter a description");
    EXPECT_EQ(edit->text(), today);
    // The whole date is selected, so the first key typed replaces it.
    EXPECT_EQ(edit->selectedText(), today);
    EXPECT_EQ(edit->maxLength(), 255);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(cancel->isDefault());
    // Label above the edit box, buttons below it, side by side, all inside the dialog.
    EXPECT_EQ(prompt->x(), edit->x());
    // bottom() is the last pixel row inside the widget. A prompt at y 10 with height 20 has bottom
    // 29, so an edit box at y 30 passes.
    EXPECT_LT(prompt->geometry().bottom(), edit->y());
    EXPECT_LT(edit->geometry().bottom(), ok->y());
    EXPECT_LT(ok->geometry().right(), cancel->x());
    EXPECT_TRUE(dialog.rect().contains(cancel->geometry()));
    EXPECT_TRUE(dialog.rect().contains(edit->geometry()));
    // Typing replaces the selected date; Enter is OK.
    QTest::keyClicks(edit, "Commissioning run");
    // Return presses the default button, OK, which accepts the dialog.
    QTest::keyClick(edit, Qt::Key_Return);
  });
  // These are the toolkit dialogs the program really uses, not the tests' scripted ones.
  nx::ui::QtDialogs dialogs;
  std::optional<QString> answer =
      dialogs.inputText("Parameter set description", "Please enter a description", value, 255);
  ASSERT_TRUE(answer.has_value());
  // Only the typed text comes back, because no part of the selected date was left.
  EXPECT_EQ(*answer, "Commissioning run");

  // Only 255 characters go in.
  whenShown([](QDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("Edit");
    ASSERT_NE(edit, nullptr);
    // 300 characters are typed, but the edit box takes no more than its limit.
    QTest::keyClicks(edit, QString(300, 'x'));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  // No limit is passed here, yet the check below expects exactly 255 characters, so MyInputBox
  // applies its own limit. On OK it writes the text into `value` and returns true.
  ASSERT_TRUE(nx::ui::MyInputBox("Parameter set description", "Please enter a description", value));
  EXPECT_EQ(value, QString(255, 'x'));
}

// Pressing Esc and clicking Cancel must both return false, leave the value as it was, and leave no
// modal widget behind.
TEST_F(DescriptionDialogTest, CancelLeavesTheValue) {
  const struct {
    const char* what;
    std::function<void(QDialog&)> act;
  } cases[] = {
      {"Esc",
       [](QDialog& dialog) {
         auto* edit = dialog.findChild<QLineEdit*>("Edit");
         ASSERT_NE(edit, nullptr);
         // The text is typed before Esc to show that unconfirmed edits never reach `value`.
         QTest::keyClicks(edit, "typed");
         QTest::keyClick(edit, Qt::Key_Escape);
       }},
      {"Cancel button",
       [](QDialog& dialog) {
         auto* cancel = dialog.findChild<QPushButton*>("Cancel");
         ASSERT_NE(cancel, nullptr);
         QTest::mouseClick(cancel, Qt::LeftButton);
       }},
  };
  // The timer is armed before MyInputBox opens the dialog, so each case acts on its own dialog.
  for (const auto& c : cases) {
    QString value = "before";
    whenShown(c.act);
    EXPECT_FALSE(nx::ui::MyInputBox("Caption", "Prompt", value)) << c.what;
    EXPECT_EQ(value, "before") << c.what;
    // Built and destroyed within the call.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
  }
}

}  // namespace
