#pragma once

#include <QTextBrowser>
#include <QWidget>
#include <memory>

#include "platform/chm_archive.h"

class QScreen;
class QTreeWidget;
class QTreeWidgetItem;

namespace nx::platform {

struct HelpTopic;

// Shows the pages of a compiled help file: links between pages and images are read from the
// archive; links that leave it go to the desktop's browser.
class ChmBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit ChmBrowser(QWidget* parent = nullptr);
  void setArchive(std::shared_ptr<const ChmArchive> archive) { archive_ = std::move(archive); }
  QVariant loadResource(int type, const QUrl& name) override;

  // The URL under which an archive object is shown; "#anchor" after the path becomes the URL's
  // fragment.
  static QUrl urlOf(const std::string& objectPath);

 private:
  void follow(const QUrl& link);

  std::shared_ptr<const ChmArchive> archive_;
};

// The help window: a top-level window of its own, not owned by the main window, with the help
// file's table of contents beside the page. Its title is the help's, whichever page it shows.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows `topic` (an object path of `archive`) and the archive's table of contents, forgetting
  // the pages visited before.
  void showTopic(std::shared_ptr<const ChmArchive> archive, const std::string& topic);
  // Sizes the window to fit the available area of `screen`, whatever the scale factor, with room
  // left for the window's frame, and centres it there.
  void fitTo(const QScreen& screen);

  ChmBrowser* browser() const { return browser_; }
  QTreeWidget* contents() const { return contents_; }

 private:
  void fillContents();
  void addTopics(QTreeWidgetItem* parent, const std::vector<HelpTopic>& topics);
  void openEntry(QTreeWidgetItem* item);
  // Selects the contents entry of the page `shown`, or none when the contents do not list it.
  void markShownPage(const QUrl& shown);

  QTreeWidget* contents_;
  ChmBrowser* browser_;
  std::shared_ptr<const ChmArchive> archive_;
  std::string home_;
  bool marking_ = false;
};

}  // namespace nx::platform
