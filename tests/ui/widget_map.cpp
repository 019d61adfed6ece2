// Prints where the main window's and the info window's named controls are, as this system lays
// them out, so that a script driving the real program in an X window (xdotool) clicks on controls
// by name instead of on coordinates copied from the window's code. One line per control:
//   WINDOW/NAME X Y WIDTH HEIGHT
// with X and Y relative to the top-left corner of the window's client area (below the caption,
// above the menu bar). The menus of the menu bar are named "menu:" and their object name.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <cstdio>

#include "platform/registry.h"
#include "ui/info_window.h"
#include "ui/startup.h"

namespace {

void print(const QWidget& window, const QString& name, const QRect& rect) {
  std::printf("%s/%s %d %d %d %d\n", qPrintable(window.objectName()), qPrintable(name), rect.x(),
              rect.y(), rect.width(), rect.height());
}

void printControls(const QWidget& window) {
  for (const QWidget* child : window.findChildren<QWidget*>()) {
    if (child->objectName().isEmpty() || child->window() != &window) continue;
    print(window, child->objectName(),
          QRect(child->mapTo(&window, QPoint(0, 0)), child->size()));
  }
  for (const QMenuBar* bar : window.findChildren<QMenuBar*>()) {
    for (const QMenu* menu : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
      QRect rect = bar->actionGeometry(menu->menuAction());
      print(window, "menu:" + menu->objectName(),
            QRect(bar->mapTo(&window, rect.topLeft()), rect.size()));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  MainWindowServices services;
  // The layout does not depend on the registry; the machine's own must not be read or changed.
  services.registry = [](uint32_t) { return std::make_unique<nx::platform::MemoryRegistry>(); };
  nx::ui::ApplicationWindows windows = nx::ui::createApplicationWindows(std::move(services));
  windows.mainWindow->show();
  windows.infoWindow->show();
  QApplication::processEvents();
  printControls(*windows.mainWindow);
  printControls(*windows.infoWindow);
  return 0;
}
