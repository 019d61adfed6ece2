#include "platform/help_viewer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <utility>
#include <vector>

#include "gui_test_app.h"
#include "platform/help_window.h"

namespace {

using nx::platform::ChmBrowser;
using nx::platform::displayHelpTopic;
using nx::platform::HelpWindow;

QList<HelpWindow*> helpViewers() {
  QList<HelpWindow*> viewers;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "HelpViewer") viewers.append(qobject_cast<HelpWindow*>(w));
  }
  return viewers;
}

void closeHelpViewers() {
  for (HelpWindow* viewer : helpViewers()) viewer->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The entries of the help's contents file in order, its Name and Local texts, read from the source
// with a pattern of their own.
std::vector<std::pair<QString, QString>> contentsOfTheSource() {
  QFile file(QStringLiteral(NX_HELP_SOURCE_DIR "/contents.hhc"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  const QString text = QString::fromUtf8(file.readAll());
  const QRegularExpression entry(
      R"re(<param name="Name" value="([^"]*)"><param name="Local" value="([^"]*)">)re");
  std::vector<std::pair<QString, QString>> entries;
  for (auto it = entry.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    entries.emplace_back(match.captured(1), match.captured(2));
  }
  return entries;
}

// Every entry of the pane, its children after it.
QList<QTreeWidgetItem*> entriesOf(QTreeWidget* pane) {
  QList<QTreeWidgetItem*> items;
  for (QTreeWidgetItemIterator it(pane); *it; ++it) items.append(*it);
  return items;
}

struct HelpViewerTest : ::testing::Test {
  void SetUp() override {
    guiTestApp();
    closeHelpViewers();
  }
  void TearDown() override { closeHelpViewers(); }
};

TEST_F(HelpViewerTest, ShowsTheDefaultTopicInOneViewer) {
  ASSERT_TRUE(displayHelpTopic(NX_HELP_FILE));
  ASSERT_EQ(helpViewers().size(), 1);
  HelpWindow* viewer = helpViewers().front();
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_TRUE(viewer->isWindow());
  EXPECT_EQ(viewer->parentWidget(), nullptr);
  EXPECT_EQ(viewer->windowTitle(), "NX_iParameter Help");
  EXPECT_TRUE(viewer->browser()->toPlainText().contains("computes the iParameter CRC"));

  // Follow the first link with the keyboard, as a reader would. The title names the help, not
  // the page.
  QTextBrowser* browser = viewer->browser();
  browser->setFocus();
  QTest::keyClick(browser, Qt::Key_Tab);
  QTest::keyClick(browser, Qt::Key_Return);
  EXPECT_EQ(browser->documentTitle(), "Your first CRC");
  EXPECT_TRUE(browser->toPlainText().contains("Demo_unit.xml"));
  EXPECT_EQ(viewer->windowTitle(), "NX_iParameter Help");

  // Asking again shows the default topic again, in the same viewer.
  ASSERT_TRUE(displayHelpTopic(NX_HELP_FILE));
  ASSERT_EQ(helpViewers().size(), 1);
  EXPECT_EQ(helpViewers().front(), viewer);
  EXPECT_EQ(browser->documentTitle(), "NX_iParameter Help");
  EXPECT_EQ(viewer->windowTitle(), "NX_iParameter Help");
}

TEST_F(HelpViewerTest, PagesLinkToEachOtherAndShowTheirImages) {
  ASSERT_TRUE(displayHelpTopic(NX_HELP_FILE));
  QTextBrowser* browser = helpViewers().front()->browser();

  browser->setSource(browser->source().resolved(QUrl("info.html")));
  EXPECT_EQ(browser->documentTitle(), "Version information and this help");
  const QVariant image =
      browser->document()->resource(QTextDocument::ImageResource, QUrl("images/info_window.png"));
  EXPECT_FALSE(qvariant_cast<QImage>(image).isNull()) << "the image is read from the help file";

  emit browser->anchorClicked(QUrl("editing.html#rules"));
  EXPECT_EQ(browser->documentTitle(), "Editing values");
  browser->backward();
  EXPECT_EQ(browser->documentTitle(), "Version information and this help");
}

TEST_F(HelpViewerTest, ContentsPaneListsTheContentsFileAndOpensEachEntry) {
  ASSERT_TRUE(displayHelpTopic(NX_HELP_FILE));
  HelpWindow* viewer = helpViewers().front();
  QTreeWidget* pane = viewer->contents();
  QTextBrowser* browser = viewer->browser();
  EXPECT_TRUE(pane->isVisible());

  const std::vector<std::pair<QString, QString>> expected = contentsOfTheSource();
  ASSERT_GE(expected.size(), 10u);
  const QList<QTreeWidgetItem*> items = entriesOf(pane);
  ASSERT_EQ(static_cast<size_t>(items.size()), expected.size());
  EXPECT_EQ(pane->currentItem(), items.front()) << "the start page's entry is marked";

  // Each entry, clicked as a reader does, shows its page and is marked; from the last one up, so
  // that every click moves the mark.
  for (qsizetype i = items.size() - 1; i >= 0; --i) {
    const auto& [name, local] = expected[static_cast<size_t>(i)];
    EXPECT_EQ(items[i]->text(0), name);
    pane->scrollToItem(items[i]);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {},
                      pane->visualItemRect(items[i]).center());
    EXPECT_EQ(browser->source(), ChmBrowser::urlOf("/" + local.toStdString()))
        << name.toStdString();
    EXPECT_FALSE(browser->document()->isEmpty()) << name.toStdString();
    EXPECT_EQ(pane->currentItem(), items[i]) << name.toStdString();
    EXPECT_EQ(viewer->windowTitle(), "NX_iParameter Help") << name.toStdString();
  }

  // The arrow keys move through the contents and show each page.
  pane->setFocus();
  QTest::keyClick(pane, Qt::Key_Down);
  EXPECT_EQ(browser->source(), ChmBrowser::urlOf("/" + expected[1].second.toStdString()));

  // A link in a page marks the entry of the page it leads to, and Back the one before.
  emit browser->anchorClicked(QUrl("editing.html#rules"));
  ASSERT_NE(pane->currentItem(), nullptr);
  EXPECT_EQ(pane->currentItem()->text(0), "Editing values");
  browser->backward();
  EXPECT_EQ(pane->currentItem(), items[1]);
}

// The whole window, frame included, lies within the screen's available area. CTest runs this on
// a 1400 by 1000 screen at QT_SCALE_FACTOR=2 too, where 700 by 500 are left to fit in.
TEST_F(HelpViewerTest, OpensWithinTheAvailableAreaOfTheScreen) {
  ASSERT_TRUE(displayHelpTopic(NX_HELP_FILE));
  HelpWindow* viewer = helpViewers().front();
  const QRect area = viewer->screen()->availableGeometry();
  const QRect frame = viewer->frameGeometry();
  EXPECT_TRUE(area.contains(frame))
      << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
      << ", area " << area.width() << "x" << area.height();
  // The page keeps the larger part of the window.
  EXPECT_GT(viewer->browser()->width(), viewer->contents()->width());
}

// Home shows a house: the desktop theme's "go-home" where the theme has one, a drawn house
// otherwise; never the style's icon of the home folder. It leads back to the start page.
TEST_F(HelpViewerTest, HomeButtonShowsAHouseAndLeadsToTheStartPage) {
  QTemporaryDir themes;
  ASSERT_TRUE(themes.isValid());
  const QString theme = themes.filePath("nx-test-theme");
  ASSERT_TRUE(QDir().mkpath(theme + "/actions/32"));
  QFile index(theme + "/index.theme");
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  index.write(
      "[Icon Theme]\nName=nx-test-theme\nDirectories=actions/32\n\n"
      "[actions/32]\nSize=32\nType=Fixed\n");
  index.close();
  QImage red(32, 32, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(theme + "/actions/32/go-home.png"));

  const QStringList searchPaths = QIcon::themeSearchPaths();
  const QString themeName = QIcon::themeName();
  QIcon::setThemeSearchPaths({themes.path()});
  const struct {
    const char* what;
    const char* theme;
    bool themeIcon;
  } cases[] = {{"a theme with go-home", "nx-test-theme", true},
               {"no such theme", "nx-no-such-theme", false}};
  for (const auto& c : cases) {
    QIcon::setThemeName(c.theme);
    closeHelpViewers();
    ASSERT_TRUE(displayHelpTopic(NX_HELP_FILE)) << c.what;
    HelpWindow* viewer = helpViewers().front();
    auto* home = viewer->findChild<QAction*>("HelpHome");
    ASSERT_NE(home, nullptr) << c.what;
    const QImage shown = home->icon().pixmap(32, 32).toImage();
    const QImage folder =
        viewer->style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(32, 32).toImage();
    EXPECT_FALSE(shown.isNull()) << c.what;
    EXPECT_NE(shown, folder) << c.what;
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::red),
              c.themeIcon)
        << c.what;

    QTextBrowser* browser = viewer->browser();
    emit browser->anchorClicked(QUrl("messages.html"));
    EXPECT_EQ(browser->documentTitle(), "Messages") << c.what;
    home->trigger();
    EXPECT_EQ(browser->documentTitle(), "NX_iParameter Help") << c.what;
  }
  QIcon::setThemeSearchPaths(searchPaths);
  QIcon::setThemeName(themeName);
}

TEST_F(HelpViewerTest, FileThatCannotBeDisplayedShowsNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile help(NX_HELP_FILE);
  ASSERT_TRUE(help.open(QIODevice::ReadOnly));
  const QByteArray compiled = help.readAll();

  struct Case {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"an empty file", {}},
      {"a text file", "<html><title>not compiled</title></html>"},
      {"the header of a help file only", compiled.left(64)},
  };
  for (const Case& c : cases) {
    const QString path = dir.filePath("broken.chm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.bytes);
    file.close();
    EXPECT_FALSE(displayHelpTopic(path.toStdString())) << c.what;
    EXPECT_TRUE(helpViewers().isEmpty()) << c.what;
  }
  EXPECT_FALSE(displayHelpTopic(dir.filePath("missing.chm").toStdString()));
  EXPECT_TRUE(helpViewers().isEmpty());
}

}  // namespace
