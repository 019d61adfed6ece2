// How the main window looks where the program's rules leave it open: the empty grid at start-up,
// the in-cell editor, the tooltip box and cells too narrow for their text.
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QToolTip>

#include "ui/shown_text.h"
#include "window_fixture.h"

namespace nx::test {
namespace {

class WindowLookTest : public WindowTest {
 protected:
  // The tooltip Qt would show for a hover over `point` of `widget`, "" when none.
  static QString hoverTip(QWidget* widget, QPoint point) {
    // A tip hides after a short delay; the next hover must not read the one before.
    QToolTip::hideText();
    QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000);
    QHelpEvent event(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }
  QPoint cellCentre(int row, int col) {
    return grid()->visualRect(grid()->model()->index(row - 1, col)).center();
  }
};

TEST_F(WindowLookTest, StartUpShowsNoHighlightedBlankCell) {
  EXPECT_TRUE(grid()->selectionModel()->selectedIndexes().isEmpty());
  // The empty row is still the current one, as the grid's rules expect.
  EXPECT_EQ(grid()->row(), 1);
  // Nor a focus frame: with the keyboard in the grid, each blank cell is painted in one colour.
  grid()->setFocus();
  QApplication::processEvents();
  const QImage painted = grid()->viewport()->grab().toImage();
  for (int col : {0, 1}) {
    const QRect cell = grid()->visualRect(grid()->model()->index(0, col)).adjusted(0, 0, -1, -1);
    const QRgb fill = painted.pixel(cell.center());
    int other = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) other += painted.pixel(x, y) != fill;
    EXPECT_EQ(other, 0) << "column " << col;
  }
}

TEST_F(WindowLookTest, CellEditorHasTheColoursOfAnEditableField) {
  openTemplateXml(templateXml({{"Level", "INT", "5", "0", "9"}, {"On", "BOOL", "Off", "Off", "On"}}));
  const QColor editable = QGuiApplication::palette().color(QPalette::Base);
  ASSERT_NE(grid()->palette().color(QPalette::Base), editable) << "the grid's empty area is grey";
  for (int row : {1, 2}) {
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(row, 1));
    QTest::keyClick(grid()->viewport(), Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr) << row;
    ASSERT_NE(editor, grid()) << row;
    EXPECT_EQ(editor->palette().color(QPalette::Base), editable) << row;
    QTest::keyClick(editor, Qt::Key_Escape);
  }
}

TEST_F(WindowLookTest, TooltipBoxShowsTheStartAndTheWholeTextWhereItIsCut) {
  const std::string longTip =
      "<b>Debounce</b> time of the sensor inputs in milliseconds; a change counts only once it "
      "has held for this many samples in a row, which filters contact bounce.";
  const std::string inXml = "&lt;b&gt;Debounce&lt;/b&gt;" + longTip.substr(15);
  openTemplateXml(templateXml({{"Long", "INT", "5", "0", "9", "Yes", "", inXml},
                               {"Short", "INT", "5", "0", "9", "Yes", "", "Short tip"}}));
  auto* box = child<QLineEdit>("Edit_Tooltip");

  QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
  QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
  EXPECT_EQ(box->text(), QString::fromStdString(longTip));
  EXPECT_EQ(box->cursorPosition(), 0) << "the box shows the text's start";
  // The whole text, escaped: a tooltip that looks like markup would be laid out as rich text.
  EXPECT_EQ(box->toolTip(), ui::toolTipText(QString::fromStdString(longTip)));
  EXPECT_TRUE(box->toolTip().contains("&lt;b&gt;Debounce&lt;/b&gt;"));

  QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
  EXPECT_EQ(box->text(), "Short tip");
  EXPECT_EQ(box->toolTip(), "") << "a text the box shows whole needs no tooltip";
}

TEST_F(WindowLookTest, CellsTooNarrowForTheirTextShowItAsATooltip) {
  const std::string longCaption(120, 'c');
  const std::string longValue = "<i>" + std::string(60, '7') + "</i>";
  const std::string valueInXml = "&lt;i&gt;" + std::string(60, '7') + "&lt;/i&gt;";
  openTemplateXml(templateXml({{"Name", "STRING", valueInXml, "", "", "Yes", longCaption},
                               {"Short", "INT", "5", "0", "9", "Yes", "Short"}}));
  QWidget* viewport = grid()->viewport();
  const struct {
    const char* what;
    int row, col;
    std::string whole;  // "" when the cell shows its text whole
  } cases[] = {
      {"cut caption", 1, 0, longCaption},
      {"cut value", 1, 1, longValue},
      {"whole caption", 2, 0, ""},
      {"whole value", 2, 1, ""},
  };
  for (const auto& c : cases) {
    const QString tip = hoverTip(viewport, cellCentre(c.row, c.col));
    if (c.whole.empty()) {
      EXPECT_EQ(tip, "") << c.what;
    } else {
      EXPECT_EQ(tip, ui::toolTipText(QString::fromStdString(c.whole))) << c.what;
    }
  }
}

}  // namespace
}  // namespace nx::test
