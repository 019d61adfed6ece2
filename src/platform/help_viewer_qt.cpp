#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <memory>

#include "platform/chm_archive.h"
#include "platform/help_viewer.h"
#include "platform/help_window.h"

namespace nx::platform {

bool displayHelpTopic(const std::string& chmPath) {
  std::shared_ptr<const ChmArchive> archive = ChmArchive::open(chmPath);
  if (!archive) return false;
  const std::string topic = archive->defaultTopic();
  if (topic.empty()) return false;

  // One viewer for the whole run; it deletes itself when the user closes it.
  static QPointer<HelpWindow> viewer;
  if (!viewer) {
    viewer = new HelpWindow;
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // On the screen of the window that asked, usually the main window. Once open, the viewer
    // keeps the size and place the user gives it.
    const QWidget* asking = QApplication::activeWindow();
    if (const QScreen* screen = asking ? asking->screen() : QGuiApplication::primaryScreen())
      viewer->fitTo(*screen);
  }
  viewer->showTopic(std::move(archive), topic);
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return true;
}

}  // namespace nx::platform
