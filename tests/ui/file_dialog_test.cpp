// The file dialogs of "Open XML template", "Open parameter set" and "Save parameter set": the
// toolkit's own dialogs in the real main window, answered while they run.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "gui_support.h"
#include "ui/dialogs.h"
#include "window_fixture.h"

namespace {

using nx::test::ScriptedDialogs;
using Shown = ScriptedDialogs::Shown;

// Messages are scripted, the file dialogs are the toolkit's own, answered while they run.
class RealFileDialogs : public ScriptedDialogs {
 public:
  QString getOpenFileName(const QString& caption, const QString& folder,
                          const QString& filter) override {
    ScriptedDialogs::getOpenFileName(caption, folder, filter);
    return real.getOpenFileName(caption, folder, filter);
  }
  QString getSaveFileName(const QString& folder, const QString& filter,
                          const QString& defaultSuffix) override {
    ScriptedDialogs::getSaveFileName(folder, filter, defaultSuffix);
    return real.getSaveFileName(folder, filter, defaultSuffix);
  }
  nx::ui::QtDialogs real;
};

class FileDialogTest : public nx::test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    MainWindowServices s = services();
    auto real = std::make_unique<RealFileDialogs>();
    dialogs = real.get();
    s.dialogs = std::move(real);
    window = std::make_unique<TForm_Main_nx>(std::move(s));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override { delete watchdog; }

  // Runs `act` on the file dialog as soon as it runs. Any message box shown on top of it is
  // noted in `asked` and answered Yes (or with its default button) so that the command goes on.
  void whenFileDialogShown(std::function<void(QFileDialog&)> act) {
    QTimer::singleShot(0, [act] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      act(*dialog);
      // A dialog left open would wait for a user who never comes.
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the file dialog stayed open";
        dialog->reject();
      }
    });
    delete watchdog;
    watchdog = new QTimer;
    QObject::connect(watchdog, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked << box->text();
        QAbstractButton* answer = box->button(QMessageBox::Yes);
        if (!answer) answer = box->defaultButton();
        if (!answer && !box->buttons().isEmpty()) answer = box->buttons().front();
        if (answer) answer->click();
      }
    });
    watchdog->start(10);
  }
  // The filter texts the dialog offers the user.
  static QStringList offeredFilters(QFileDialog& dialog) {
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    if (!types) return {"<no list of file types>"};
    QStringList texts;
    for (int i = 0; i < types->count(); ++i) texts << types->itemText(i);
    return texts;
  }
  // Puts `name` into the dialog's file-name box and confirms it, as its button does.
  static void choose(QFileDialog& dialog, const QString& name) {
    dialog.selectFile(name);
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    QPushButton* confirm =
        buttons->button(dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                       : QDialogButtonBox::Open);
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(confirm->isEnabled()) << name.toStdString();
    confirm->click();
  }

  QStringList asked;
  QTimer* watchdog = nullptr;
};

TEST_F(FileDialogTest, FiltersShowTheirDescriptionAlone) {
  write("template.xml", nx::test::templateXml(nx::test::workedEntries()));
  const struct {
    const char* action;
    const char* filter;
  } cases[] = {
      {"Vorlageoeffnen", "iParameter-Template (.xml)"},
      {"Parametersatzoeffnen", "iParameter-Parameter (.xml)"},
      {"Parametersatzspeichern1", "iParameter (.xml)"},
  };
  for (const auto& c : cases) {
    QStringList offered;
    bool xmlOnly = false;
    whenFileDialogShown([&](QFileDialog& dialog) {
      offered = offeredFilters(dialog);
      // The pattern still applies: only .xml files are listed.
      xmlOnly = dialog.nameFilters() == QStringList{QString(c.filter) + " (*.xml)"};
      // The template is opened for the commands that need one.
      if (QString(c.action) == "Vorlageoeffnen")
        choose(dialog, "template.xml");
      else
        dialog.reject();
    });
    dialogs->inputAnswers.push_back("a description");
    trigger(c.action);
    EXPECT_EQ(offered, QStringList{c.filter}) << c.action;
    EXPECT_TRUE(xmlOnly) << c.action;
  }
  EXPECT_EQ(status(), "Template: template.xml  /  Parameter set: ");
  EXPECT_TRUE(asked.isEmpty()) << asked.join(" | ").toStdString();
  EXPECT_TRUE(dialogs->shown.empty()) << dialogs->shown.front();
}

// The chosen file is replaced without asking, whatever spelling of its name was typed. A file
// that only the new extension names ("Set.txt" is saved as "Set.xml") is another file the user
// never picked: the window asks first, and No changes nothing.
TEST_F(FileDialogTest, SaveReplacesTheChosenFileAndAsksBeforeReplacingAnother) {
  write("template.xml", nx::test::templateXml(nx::test::workedEntries()));
  whenFileDialogShown([](QFileDialog& dialog) { choose(dialog, "template.xml"); });
  trigger("Vorlageoeffnen");
  ASSERT_EQ(grid()->rowCount(), 5);
  const QString target = dir.filePath("Set.xml");
#ifdef _WIN32
  const bool caseIsAnotherFile = false;  // Set.XML is the chosen Set.xml itself
#else
  const bool caseIsAnotherFile = true;
#endif
  const struct {
    QString typed;
    bool asks;
    bool yes;
  } cases[] = {
      {"Set.xml", false, false},
      {"Set", false, false},
      {"Set.XML", caseIsAnotherFile, true},
      {"Set.XML", caseIsAnotherFile, false},
      {"Set.txt", true, true},
      {"Set.txt", true, false},
  };
  for (const auto& c : cases) {
    const std::string what = c.typed.toStdString() + (c.yes ? ", Yes" : ", No");
    write("Set.xml", "<earlier/>");
    whenFileDialogShown([&](QFileDialog& dialog) { choose(dialog, c.typed); });
    dialogs->inputAnswers.push_back("typed as " + c.typed);
    dialogs->questionAnswers = {c.yes};
    dialogs->shown.clear();
    trigger("Parametersatzspeichern1");
    EXPECT_TRUE(asked.isEmpty()) << what << ": " << asked.join(" | ").toStdString();
    const std::vector<Shown> question = {
        {ScriptedDialogs::Question, "Set.xml already exists. Replace it?"}};
    EXPECT_EQ(dialogs->shown, c.asks ? question : std::vector<Shown>{}) << what;
    const bool replaced = !c.asks || c.yes;
    EXPECT_EQ(read(target).contains("<COMMENT>typed as " + c.typed.toUtf8() + "</COMMENT>"),
              replaced)
        << what;
    if (!replaced) {
      EXPECT_EQ(read(target), "<earlier/>") << what;
    }
    EXPECT_EQ(QDir(dir.path()).entryList({"Set*"}), QStringList{"Set.xml"}) << what;
    asked.clear();
  }
}

}  // namespace
