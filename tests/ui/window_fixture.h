/*
 * Builds the real main window with injected services: scripted dialogs, a fresh in-memory registry
 * unless a factory is passed, a fixed WOW64 answer, the temporary folder as program folder, and a
 * help viewer that only records paths. SetUp creates the window, shows it and waits until it is
 * exposed before any test runs. Tests then drive it through actions and children found by object
 * name. Each create() call builds new services, so `dialogs` always points at the newest window's
 * script.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "gui_support.h"
#include "ui/main_window.h"
#include "ui/string_grid.h"

namespace nx::test {

// The real main window, shown offscreen, with every dialog answered from a script and a temporary
// folder as the program's folder.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guiApp();
    ASSERT_TRUE(dir.isValid());
    window = create();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  MainWindowServices services(nx::platform::RegistryFactory registry = {}, bool wow64 = false) {
    MainWindowServices s;
    auto scripted = std::make_unique<ScriptedDialogs>();
    // The window owns the scripted dialogs through `s.dialogs`; this raw pointer stays valid only
    // while that window lives.
    dialogs = scripted.get();
    s.dialogs = std::move(scripted);
    // An empty factory is replaced by one that returns a new empty MemoryRegistry on every call,
    // whatever the number passed.
    s.registry = registry ? std::move(registry) : [](uint32_t) {
      return std::make_unique<nx::platform::MemoryRegistry>();
    };
    s.isWow64 = [wow64] { return wow64; };
    s.programFolder = [this] { return dir.path(); };
    s.showHelp = [this](const std::string& path) {
      helpAsked.push_back(QString::fromStdString(path));
      return false;
    };
    return s;
  }
  std::unique_ptr<TForm_Main_nx> create(nx::platform::RegistryFactory registry = {},
                                        bool wow64 = false) {
    return std::make_unique<TForm_Main_nx>(services(std::move(registry), wow64));
  }

  QString write(const QString& name, const std::string& content) {
    QString path = dir.filePath(name);
    QFile file(path);
    // Truncate makes a second write under the same name replace the file. A failed open only
    // records a failure, and the path is still returned.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content.data(), static_cast<qint64>(content.size()));
    return path;
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    // An unreadable file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
  }
  void trigger(const char* action) {
    auto* a = window->findChild<QAction*>(action);
    // The assertion ends only this helper on a missing action; the calling test keeps running.
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }
  void openTemplate(const QString& path) {
    // The answer is queued before the action runs, so the open dialog it raises finds it.
    dialogs->openAnswers.push_back(path);
    trigger("Vorlageoeffnen");
  }
  void openTemplateXml(const std::string& xml, const QString& name = "template.xml") {
    openTemplate(write(name, xml));
  }
  void generate() { QTest::mouseClick(child<QPushButton>("Button_berechnen"), Qt::LeftButton); }
  // Picks a format the way a user does, which runs the list's click handler.
  void pickFormat(const QString& format) {
    auto* combo = child<QComboBox>("ComboBox_Format");
    if (combo->currentText() != format)
      QTest::keyClick(combo, format == "HEX" ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentText(), format);
  }

  template <class W>
  W* child(const char* name) {
    W* w = window->findChild<W*>(name);
    // A missing widget records a failure and returns nullptr rather than stopping the test.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  ui::StringGrid* grid() { return child<ui::StringGrid>("Tabelle1"); }
  QString crcField() { return child<QLineEdit>("Edit_CRC")->text(); }
  QString tooltip() { return child<QLineEdit>("Edit_Tooltip")->text(); }
  QString status() { return child<QLabel>("StatusBarPanel")->text(); }
  QString comment() { return child<QLabel>("Label_Comment")->text(); }
  ProgramState& state() { return window->state(); }
  std::vector<QString> column(int col) {
    std::vector<QString> texts;
    // cell() takes the column first, then the row.
    for (int r = 0; r < grid()->rowCount(); ++r) texts.push_back(grid()->cell(col, r));
    return texts;
  }

  QTemporaryDir dir;
  ScriptedDialogs* dialogs = nullptr;
  // The help files the window asked the viewer to show, which shows none of them.
  std::vector<QString> helpAsked;
  std::unique_ptr<TForm_Main_nx> window;
};

}  // namespace nx::test
