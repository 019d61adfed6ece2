// The four kinds of message box as the user meets them, behind the real dialog seam: the icon of
// each kind, OK buttons without pictures, and a long value that wraps inside the screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "gui_support.h"
#include "ui/dialogs.h"
#include "ui/shown_text.h"
#include "window_fixture.h"

namespace {

struct SeenBox {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString caption;
  QString text;
  bool buttonsWithIcons = true;
  QRect geometry;
  QRect screen;
  QRect label;
  int lineHeight = 0;
};

// Shows the box `show` opens, reads what it looks like once laid out, and closes it.
SeenBox seen(const std::function<void()>& show) {
  SeenBox box;
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!shown) return;
    box.icon = shown->icon();
    box.caption = shown->windowTitle();
    box.text = shown->text();
    box.buttonsWithIcons = false;
    for (const QAbstractButton* button : shown->buttons())
      box.buttonsWithIcons = box.buttonsWithIcons || !button->icon().isNull();
    box.geometry = shown->frameGeometry();
    box.screen = shown->screen()->availableGeometry();
    if (const auto* label = shown->findChild<QLabel*>("qt_msgbox_label")) {
      box.label = label->geometry();
      box.lineHeight = label->fontMetrics().lineSpacing();
    }
    shown->buttons().front()->click();
  });
  show();
  return box;
}

// Styles of some desktops put a picture on every dialog button (Linux with a GNOME theme does);
// the boxes must not have them whatever the style says.
class ButtonIconsStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

class MessageBoxTest : public nx::test::WindowTest {
 protected:
  void SetUp() override {
    QApplication::setStyle(new ButtonIconsStyle);
    nx::test::WindowTest::SetUp();
  }
};

TEST_F(MessageBoxTest, EachKindHasItsIconAndPlainButtons) {
  nx::ui::QtDialogs boxes(window.get());
  const struct {
    const char* kind;
    std::function<void()> show;
    QMessageBox::Icon icon;
  } cases[] = {
      {"plain", [&] { boxes.plain("Text"); }, QMessageBox::NoIcon},
      {"information", [&] { boxes.information("Text"); }, QMessageBox::Information},
      {"error", [&] { boxes.error("Text"); }, QMessageBox::Critical},
      {"default error", [&] { boxes.defaultError("Text"); }, QMessageBox::Critical},
      {"question", [&] { boxes.question("Text"); }, QMessageBox::Question},
  };
  for (const auto& c : cases) {
    const SeenBox box = seen(c.show);
    EXPECT_EQ(box.icon, c.icon) << c.kind;
    EXPECT_FALSE(box.buttonsWithIcons) << c.kind;
    EXPECT_EQ(box.text, "Text") << c.kind;
  }
  // The program's start-up names the application; these two boxes carry that title.
  QCoreApplication::setApplicationName("NX_iParameter");
  EXPECT_EQ(seen([&] { boxes.plain("Text"); }).caption, "NX_iParameter");
  EXPECT_EQ(seen([&] { boxes.defaultError("Text"); }).caption, "NX_iParameter");
}

// A value that cannot be saved is quoted whole in the box (up to the shown limit); without a
// blank in it, it would make the box wider than the screen or be cut off at the box's edge.
TEST_F(MessageBoxTest, LongValueWrapsInsideTheScreen) {
  nx::ui::QtDialogs boxes(window.get());
  const QString value(300, QChar('7'));
  const QString text = "The value in row 3 (Count) holds a character that the file cannot store "
                       "unchanged: \"" + value + "\"; the parameter set was not saved.";
  const SeenBox box = seen([&] { boxes.defaultError(text); });
  EXPECT_LE(box.geometry.width(), box.screen.width());
  // The whole value is laid out: the label is taller than the lines a cut-off value would take.
  const int valueWidth = QFontMetrics(QApplication::font()).horizontalAdvance(value);
  ASSERT_GT(box.lineHeight, 0);
  EXPECT_GE(box.label.height() * box.label.width(), valueWidth * box.lineHeight);
  EXPECT_LE(box.label.right(), box.geometry.width());
  // What is shown differs from the text only by the invisible break opportunities.
  QString withoutBreaks = box.text;
  withoutBreaks.remove(QChar(0x200B));
  EXPECT_EQ(withoutBreaks, text);
}

TEST(BreakableText, BreaksOnlyLongRunsAndNeverASurrogatePair) {
  const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
  const struct {
    const char* what;
    QString text;
    int breaks;
  } cases[] = {
      {"short words", "a few short words", 0},
      {"a run of exactly the limit", QString(nx::ui::kBreakEvery, 'x'), 0},
      {"a run one longer", QString(nx::ui::kBreakEvery + 1, 'x'), 1},
      {"long runs between blanks", QString(40, 'x') + " " + QString(40, 'y'), 2},
      {"surrogate pairs", pair.repeated(40), 2},
  };
  for (const auto& c : cases) {
    const QString shown = nx::ui::breakableText(c.text);
    EXPECT_EQ(shown.count(QChar(0x200B)), c.breaks) << c.what;
    QString back = shown;
    back.remove(QChar(0x200B));
    EXPECT_EQ(back, c.text) << c.what;
    for (qsizetype i = 0; i + 1 < shown.size(); ++i)
      EXPECT_FALSE(shown.at(i).isHighSurrogate() && shown.at(i + 1) == QChar(0x200B)) << c.what;
  }
}

}  // namespace
