#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/template_fixture.h"
#include "ui/dialogs.h"

// Failure messages show QStrings as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace nx::test {

// The one application object of a GUI test executable, offscreen on Linux. It is never
// destroyed: at exit Qt's own globals may already be gone.
inline QApplication& guiApp() {
#ifndef _WIN32
  // The Windows build has only the system's own platform and runs its tests in a real window.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  static int argc = 1;
  static char name[] = "nx_ui_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Records every message and answers every dialog from its queues; an empty queue answers as a
// user who cancels.
class ScriptedDialogs : public ui::Dialogs {
 public:
  enum Kind { Plain, Information, Error, DefaultError, Dialog, Question };
  struct Shown {
    Kind kind;
    QString text;
    bool operator==(const Shown&) const = default;
  };

  void plain(const QString& text) override { shown.push_back({Plain, text}); }
  void information(const QString& text) override { shown.push_back({Information, text}); }
  void error(const QString& text) override { shown.push_back({Error, text}); }
  void defaultError(const QString& text) override { shown.push_back({DefaultError, text}); }
  // An empty queue answers No.
  bool question(const QString& text) override {
    shown.push_back({Question, text});
    if (questionAnswers.empty()) return false;
    const bool yes = questionAnswers.front();
    questionAnswers.pop_front();
    return yes;
  }
  QString getOpenFileName(const QString& caption, const QString& folder,
                          const QString& filter) override {
    openCalls.push_back({caption, folder, filter});
    return take(openAnswers);
  }
  QString getSaveFileName(const QString& folder, const QString& filter,
                          const QString& defaultSuffix) override {
    saveCalls.push_back({defaultSuffix, folder, filter});
    return take(saveAnswers);
  }
  std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                   const QString& initialText, int maxLength) override {
    inputCalls.push_back({caption, prompt, initialText, maxLength});
    QString answer = take(inputAnswers);
    if (answer.isNull()) return std::nullopt;
    return answer;
  }
  int execDialog(QDialog& dialog) override {
    shown.push_back({Dialog, dialog.objectName()});
    return QDialog::Accepted;
  }

  struct FileCall {
    QString captionOrSuffix;
    QString folder;
    QString filter;
  };
  struct InputCall {
    QString caption;
    QString prompt;
    QString initialText;
    int maxLength;
  };
  std::vector<Shown> shown;
  std::vector<InputCall> inputCalls;
  std::vector<FileCall> openCalls;
  std::vector<FileCall> saveCalls;
  std::deque<QString> openAnswers;
  std::deque<QString> saveAnswers;
  // A null QString answers as a user who cancels; QString("") as one who enters nothing.
  std::deque<QString> inputAnswers;
  std::deque<bool> questionAnswers;

 private:
  static QString take(std::deque<QString>& queue) {
    if (queue.empty()) return {};
    QString answer = queue.front();
    queue.pop_front();
    return answer;
  }
};

inline std::ostream& operator<<(std::ostream& out, const ScriptedDialogs::Shown& shown) {
  static const char* kinds[] = {"plain",         "information", "error",
                                "default error", "dialog",      "question"};
  return out << kinds[shown.kind] << " \"" << shown.text.toStdString() << "\"";
}

// One parameter entry of a template written for a test (the shared builder's).
using Param = Entry;

}  // namespace nx::test
