// Texts from documents, file names and the user are shown as they stand: a text that looks like
// HTML must never be laid out as markup (Qt would load the images such a text names).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "gui_support.h"
#include "ui/balloon.h"
#include "ui/dialogs.h"
#include "ui/info_window.h"
#include "window_fixture.h"

namespace {

using nx::test::Param;

const std::string kMarkup = "<b>x</b>";
// A file name holds no "/", so its markup is an opening tag alone, markup all the same. Windows
// allows no "<" in a file name at all.
#ifdef _WIN32
const QString kFilePrefix = "";
#else
const QString kFilePrefix = "<b>";
#endif
const std::string kEscaped = "&lt;b&gt;x&lt;/b&gt;";

// True when `label` lays its text out as rich text.
bool showsMarkup(const QLabel& label) {
  return label.textFormat() == Qt::RichText ||
         (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

// Every label of every window that holds `text`; a label must show it as written.
std::vector<QLabel*> labelsHolding(const QString& text) {
  std::vector<QLabel*> found;
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* label = qobject_cast<QLabel*>(widget);
    if (label && label->text().contains(text)) found.push_back(label);
  }
  return found;
}

class PlainTextTest : public nx::test::WindowTest {};

TEST_F(PlainTextTest, DocumentTextsAndFileNamesInTheWindowAreNeverMarkup) {
  // Device, release, caption, tooltip and a LONG default that cannot be encoded all carry markup,
  // and so do both file names.
  std::vector<Param> params = {
      {"Count", "LONG", kEscaped, "0", "9", "Yes", kEscaped, kEscaped},
      {"Level", "INT", "1", "0", "9", "Yes", "", ""},
  };
  std::string xml = nx::test::templateXml(params);
  xml.replace(xml.find("<DEVICE>Dev</DEVICE>"), 20, "<DEVICE>" + kEscaped + "</DEVICE>");
  openTemplate(write(kFilePrefix + "template.xml", xml));
  ASSERT_TRUE(state().XMLDocument_Vorlage.active());

  // The default error box quotes the cell value.
  generate();
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_TRUE(dialogs->shown[0].text.contains(QString::fromStdString(kMarkup)))
      << dialogs->shown[0];
  dialogs->shown.clear();

  // A set whose description is markup.
  const std::string set =
      "<IPAR_CRC><CRC><VALUE>0</VALUE><VERSION>1</VERSION><DEVICE>d</DEVICE>"
      "<VENDOR>NORVEXA</VENDOR><COMMENT>" +
      kEscaped +
      "</COMMENT></CRC><PARAMETER><Count><VALUE>1</VALUE></Count>"
      "<Level><VALUE>2</VALUE></Level></PARAMETER></IPAR_CRC>";
  dialogs->openAnswers.push_back(write(kFilePrefix + "set.xml", set));
  trigger("Parametersatzoeffnen");
  ASSERT_TRUE(dialogs->shown.empty()) << dialogs->shown.front();

  // A rejected value puts up the balloon.
  const QRect level = grid()->visualRect(grid()->model()->index(1, 1));
  QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, level.center());
  QTest::keyClick(grid(), Qt::Key_F2);
  ASSERT_NE(grid()->editor(), nullptr);
  QTest::keyClicks(grid()->editor(), "99");
  QTest::keyClick(grid()->editor(), Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_TRUE(grid()->balloon() && grid()->balloon()->isVisible());

  const QString markup = QString::fromStdString(kMarkup);
  EXPECT_EQ(comment(), markup);
  EXPECT_EQ(status(), "Template: " + kFilePrefix +
                          "template.xml  /  Parameter set: " + kFilePrefix + "set.xml");
  const std::vector<QLabel*> labels = labelsHolding("<b>");
  EXPECT_GE(labels.size(), kFilePrefix.isEmpty() ? 1u : 2u) << "the description, the status bar";
  for (const QLabel* label : labels)
    EXPECT_FALSE(showsMarkup(*label)) << label->objectName().toStdString();
  // Every label of the window and the balloon, whatever it holds now, since any may show a
  // document's text later.
  for (const QLabel* label : window->findChildren<QLabel*>())
    EXPECT_NE(label->textFormat(), Qt::AutoText) << label->objectName().toStdString();
}

// The real boxes behind the dialog seam, each opened with a text that looks like markup.
TEST_F(PlainTextTest, EveryMessageBoxShowsItsTextAsWritten) {
  nx::ui::QtDialogs boxes(window.get());
  const QString text = QString::fromStdString("''" + kMarkup + "'' ist kein gültiger Wert");
  const struct {
    const char* kind;
    std::function<void()> show;
  } cases[] = {
      {"plain", [&] { boxes.plain(text); }},
      {"information", [&] { boxes.information(text); }},
      {"error", [&] { boxes.error(text); }},
      {"default error", [&] { boxes.defaultError(text); }},
  };
  for (const auto& c : cases) {
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      format = box->textFormat();
      shown = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    c.show();
    EXPECT_EQ(shown, text) << c.kind;
    EXPECT_EQ(format, Qt::PlainText) << c.kind;
  }
}

TEST_F(PlainTextTest, InfoWindowAndDescriptionDialogLabelsArePlain) {
  TForm_Info_nx info;
  for (const QLabel* label : info.findChildren<QLabel*>())
    EXPECT_NE(label->textFormat(), Qt::AutoText) << label->objectName().toStdString();
}

}  // namespace
