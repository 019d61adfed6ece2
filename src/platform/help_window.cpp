#include "platform/help_window.h"

#include <QAction>
#include <QDesktopServices>
#include <QIcon>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "platform/help_contents.h"

namespace nx::platform {
namespace {

const QString kScheme = QStringLiteral("chm");
const QSize kPreferredSize(900, 640);
constexpr int kContentsWidth = 260;
constexpr int kUrlRole = Qt::UserRole;

// The desktop theme's home icon where there is one. The style's own "home" icon is the home
// folder's, which would say "your files" where the button means "the help's first page", so
// without a theme the button gets a house of its own.
QIcon homeIcon(const QPalette& palette) {
  QPixmap house(64, 64);
  house.fill(Qt::transparent);
  QPainter painter(&house);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = palette.color(QPalette::WindowText);
  painter.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygonF({{6, 32}, {32, 8}, {58, 32}}));
  painter.drawPolyline(QPolygonF({{14, 27}, {14, 57}, {50, 57}, {50, 27}}));
  painter.fillRect(QRectF(27, 38, 10, 19), ink);
  painter.end();
  return QIcon::fromTheme(QStringLiteral("go-home"), QIcon(house));
}

}  // namespace

ChmBrowser::ChmBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, &ChmBrowser::follow);
}

QUrl ChmBrowser::urlOf(const std::string& objectPath) {
  const QString path = QString::fromStdString(objectPath);
  const qsizetype hash = path.indexOf('#');
  QUrl url;
  url.setScheme(kScheme);
  url.setPath(path.left(hash));
  if (hash >= 0) url.setFragment(path.mid(hash + 1));
  return url;
}

QVariant ChmBrowser::loadResource(int type, const QUrl& name) {
  const QUrl url = name.isRelative() ? source().resolved(name) : name;
  if (url.scheme() != kScheme || !archive_) return QTextBrowser::loadResource(type, url);
  const std::optional<std::string> bytes = archive_->read(url.path().toStdString());
  if (!bytes) return {};
  return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

void ChmBrowser::follow(const QUrl& link) {
  const QUrl url = source().resolved(link);
  if (url.scheme() == kScheme) {
    setSource(url);
  } else {
    QDesktopServices::openUrl(url);
  }
}

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), contents_(new QTreeWidget), browser_(new ChmBrowser) {
  setObjectName("HelpViewer");
  setWindowTitle(QStringLiteral("NX_iParameter Help"));
  // Closing the help must not keep the program running, nor end it.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(kPreferredSize);

  auto* toolBar = new QToolBar;
  QAction* back = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), "Back");
  QAction* forward = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), "Forward");
  QAction* home = toolBar->addAction(homeIcon(palette()), "Home");
  back->setObjectName("HelpBack");
  forward->setObjectName("HelpForward");
  home->setObjectName("HelpHome");
  back->setEnabled(false);
  forward->setEnabled(false);
  connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
  connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
  connect(home, &QAction::triggered, this,
          [this] { browser_->setSource(ChmBrowser::urlOf(home_)); });
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

  contents_->setObjectName("HelpContents");
  contents_->setHeaderHidden(true);
  contents_->setColumnCount(1);
  // An entry opens its page when it becomes current, by a click or by the arrow keys, and again
  // when clicked while current (after a link led elsewhere on the same page).
  connect(contents_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { openEntry(item); });
  connect(contents_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { openEntry(item); });
  // Told the new page: while the signal is sent, source() may still name the page before.
  connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::markShownPage);

  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(contents_);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({kContentsWidth, kPreferredSize.width() - kContentsWidth});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar);
  layout->addWidget(splitter);
}

void HelpWindow::showTopic(std::shared_ptr<const ChmArchive> archive, const std::string& topic) {
  archive_ = std::move(archive);
  home_ = topic;
  const std::string title = archive_->title();
  if (!title.empty()) setWindowTitle(QString::fromStdString(title));
  browser_->setArchive(archive_);
  fillContents();
  browser_->setSource(ChmBrowser::urlOf(topic));
  browser_->clearHistory();
  markShownPage(browser_->source());
}

void HelpWindow::fitTo(const QScreen& screen) {
  const QRect area = screen.availableGeometry();
  // The frame that the window manager adds is not known before the window is shown; a tenth of
  // the area leaves room for it.
  resize(kPreferredSize.boundedTo(area.size() * 0.9));
  move(area.center() - QPoint(width() / 2, height() / 2));
}

void HelpWindow::fillContents() {
  QScopedValueRollback<bool> quiet(marking_, true);
  contents_->clear();
  const std::string file = archive_->contentsFile();
  const std::optional<std::string> sitemap = file.empty() ? std::nullopt : archive_->read(file);
  if (sitemap) addTopics(nullptr, readHelpContents(*sitemap));
  contents_->expandAll();
  // Branch marks only where an entry has children; a flat list starts at the pane's edge.
  bool nested = false;
  for (int i = 0; i < contents_->topLevelItemCount(); ++i)
    nested = nested || contents_->topLevelItem(i)->childCount() > 0;
  contents_->setRootIsDecorated(nested);
  contents_->setVisible(contents_->topLevelItemCount() > 0);
}

void HelpWindow::addTopics(QTreeWidgetItem* parent, const std::vector<HelpTopic>& topics) {
  for (const HelpTopic& topic : topics) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(contents_);
    item->setText(0, QString::fromStdString(topic.name));
    // The whole name where the pane cuts it; escaped, since Qt would lay out a tooltip that looks
    // like markup as rich text.
    item->setToolTip(0, Qt::convertFromPlainText(item->text(0), Qt::WhiteSpaceNormal));
    if (!topic.local.empty()) {
      // Pages of the contents are named from the archive's root.
      const std::string path = topic.local.front() == '/' ? topic.local : "/" + topic.local;
      item->setData(0, kUrlRole, ChmBrowser::urlOf(path));
    }
    addTopics(item, topic.children);
  }
}

void HelpWindow::openEntry(QTreeWidgetItem* item) {
  if (marking_ || !item) return;
  const QUrl url = item->data(0, kUrlRole).toUrl();
  if (url.isValid()) browser_->setSource(url);
}

void HelpWindow::markShownPage(const QUrl& shown) {
  QScopedValueRollback<bool> quiet(marking_, true);
  QTreeWidgetItem* samePage = nullptr;
  for (QTreeWidgetItemIterator it(contents_); *it; ++it) {
    const QUrl url = (*it)->data(0, kUrlRole).toUrl();
    if (url == shown) {
      samePage = *it;
      break;
    }
    if (!samePage && url.adjusted(QUrl::RemoveFragment) == shown.adjusted(QUrl::RemoveFragment))
      samePage = *it;
  }
  contents_->setCurrentItem(samePage);
  if (samePage) contents_->scrollToItem(samePage);
}

}  // namespace nx::platform
