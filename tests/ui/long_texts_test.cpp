// Documents may hold texts of megabytes (a well-formed name or value of 64 MiB). The window shows
// them cut with "…" - laying out all of it froze the window for minutes - while the document, the
// grid's value and a saved set keep them whole.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "ui/dialogs.h"
#include "ui/shown_text.h"
#include "window_fixture.h"

namespace nx::test {
namespace {

constexpr QChar kEllipsis(0x2026);

class LongTextsTest : public WindowTest {};

// The message box the program really shows (not the tests' scripted seam).
TEST_F(LongTextsTest, RealMessageBoxShowsAHugeTextCut) {
  ui::QtDialogs real(window.get());
  const QString name(64 * 1024 * 1024, QChar('A'));
  QString shown;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  closer.start(10);
  real.plain("The Parameters " + name + " does not match");
  closer.stop();
  // The box may wrap the long word at invisible break opportunities; they are no text.
  shown.remove(QChar(0x200B));
  EXPECT_EQ(shown.size(), ui::kShownTextLimit + 1);
  EXPECT_TRUE(shown.startsWith("The Parameters AAAA"));
  EXPECT_EQ(shown.back(), kEllipsis);
}

TEST(ShownText, CutsOnlyLongTextsAndNeverSplitsASurrogatePair) {
  const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
  struct Case {
    QString text;
    qsizetype limit;
    QString shown;
  } cases[] = {
      {"short", 5, "short"},
      {"longer", 5, QString("longe") + kEllipsis},
      {"", 5, ""},
      {"abcd" + smiley, 5, QString("abcd") + kEllipsis},
      {"abc" + smiley + "x", 5, "abc" + smiley + kEllipsis},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::shownText(c.text, c.limit), c.shown) << c.text.toStdString();
}

// A template whose texts are megabytes long: the grid, the tooltip box and the caption show them
// cut, the cell keeps its value whole, and clicking any cell answers.
TEST_F(LongTextsTest, HugeTemplateTextsAreShownCutAndKeptWhole) {
  const std::string huge(16 * 1024 * 1024, 'x');
  std::string xml = templateXml(
      {{"Big", "STRING", huge, "", "", "Yes", "", huge}, {"Small", "BYTE", "5", "0", "9"}});
  const std::string device = "<DEVICE>Dev</DEVICE>";
  xml.replace(xml.find(device), device.size(), "<DEVICE>" + huge + "</DEVICE>");
  openTemplateXml(xml);
  ASSERT_EQ(grid()->rowCount(), 3);

  EXPECT_EQ(grid()->cell(1, 1).size(), static_cast<qsizetype>(huge.size()));
  const QString painted = grid()->model()->index(0, 1).data(Qt::DisplayRole).toString();
  EXPECT_EQ(painted.size(), ui::kShownTextLimit + 1);
  EXPECT_EQ(painted.back(), kEllipsis);
  EXPECT_LE(window->windowTitle().size(), ui::kShownTextLimit + 1);
  EXPECT_EQ(window->windowTitle().back(), kEllipsis);

  for (int row : {2, 1, 2}) {
    const QRect cell = grid()->visualRect(grid()->model()->index(row - 1, 1));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_LE(tooltip().size(), ui::kShownTextLimit + 1) << row;
    if (row == 1) {
      EXPECT_TRUE(tooltip().endsWith(kEllipsis));
    }
  }
}

}  // namespace
}  // namespace nx::test
