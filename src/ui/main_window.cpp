/*
 * The main window shows a two-column grid of features and values, a tooltip line, the set's
 * description, a CRC field with a DEC/HEX choice, a menu and a status bar, all at a fixed size.
 * Every menu item, button and grid hook runs through guarded, which turns exceptions into one
 * error box per user action. Small adapter classes hand the core's commands the grid as a
 * ValueGrid, the dialogs as Messages and the window's labels as an OpenView, while state_ keeps
 * the open documents between commands. Services passed as null are replaced by the real ones in
 * the constructor, so tests can substitute any of them.
 */
#include "ui/main_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <optional>
#include <utility>

#include "base/errors.h"
#include "commands/cell_rules.h"
#include "commands/commands.h"
#include "commands/encoding.h"
#include "commands/open_commands.h"
#include "commands/parameter_set_writer.h"
#include "model/template_reader.h"
#include "platform/help_viewer.h"
#include "platform/system_info.h"
#include "ui/dialogs.h"
#include "ui/plain_label.h"
#include "ui/program_font.h"
#include "ui/shown_text.h"
#include "ui/string_grid.h"

using nx::ui::StringGrid;

namespace {

// Passed to the registry factory in FormCreate.
constexpr uint32_t kRegistryAccess = 0x20119;  // KEY_READ | KEY_WOW64_64KEY
constexpr const char* kExplorerAdvanced =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
constexpr int kClientWidth = 489;
constexpr int kClientHeight = 395;
// The status bar's height comes out of the fixed client height, so the central widget is 489 by
// 376 pixels.
constexpr int kStatusBarHeight = 19;

QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Window, and any value the switch does not list, falls back to the default palette's base colour.
QColor colourOf(nx::Shade shade) {
  switch (shade) {
    case nx::Shade::Silver:
      return QColor(192, 192, 192);
    case nx::Shade::White:
      return QColor(255, 255, 255);
    case nx::Shade::Red:
      return QColor(255, 0, 0);
    case nx::Shade::Window:
      break;
  }
  return QPalette().color(QPalette::Base);
}

// The core's view of `Tabelle1`.
class Tabelle1Values : public nx::ValueGrid {
 public:
  explicit Tabelle1Values(StringGrid& grid) : grid_(grid) {}
  // Row and column numbers pass through unchanged; row 0 is the header row that holds Feature and
  // Value.
  int rowCount() const override { return grid_.rowCount(); }
  void setRowCount(int rows) override { grid_.setRowCount(rows); }
  // Cell texts cross as UTF-8 in both directions: toStdString going out and fromUtf8 coming in.
  std::string cell(int col, int row) const override { return grid_.cell(col, row).toStdString(); }
  void setCell(int col, int row, std::string_view text) override {
    grid_.setCell(col, row, fromView(text));
  }
  void setShade(int col, int row, nx::Shade shade) override {
    grid_.setShade(col, row, colourOf(shade));
  }

 private:
  StringGrid& grid_;
};

class PlainMessages : public nx::Messages {
 public:
  explicit PlainMessages(nx::ui::Dialogs& dialogs) : dialogs_(dialogs) {}
  void plain(const std::string& text) override { dialogs_.plain(QString::fromStdString(text)); }

 private:
  nx::ui::Dialogs& dialogs_;
};

// What opening a template or a set shows: the description, the status bar, the caption and the
// first value cell, whose selection runs the grid's click rule.
class WindowOpenView : public nx::OpenView {
 public:
  WindowOpenView(QMainWindow& window, StringGrid& grid, QLabel& comment, QLabel& status)
      : window_(window), grid_(grid), comment_(comment), status_(status) {}
  // The grid stays under a BulkUpdate for the whole of fill, and leaves it whether fill returns or
  // throws.
  void fillGrid(const std::function<void()>& fill) override {
    StringGrid::BulkUpdate bulk(grid_);
    fill();
  }
  void showComment(std::string_view comment) override {
    comment_.setText(nx::ui::shownText(fromView(comment)));
  }
  void showStatus(std::string_view status) override { status_.setText(fromView(status)); }
  void showCaption(std::string_view device, std::string_view version) override {
    // For example, device X and version 2 give the caption "NX_iParameter  <X> Release 2", passed
    // through shownText.
    window_.setWindowTitle(nx::ui::shownText("NX_iParameter  <" + fromView(device) + "> " +
                                             "Release " + fromView(version)));
  }
  // The state, the grid and the flag are ignored; the method only moves to row 1, then to column
  // 1.
  void selectFirstValue(const nx::ProgramState&, const nx::ValueGrid&, bool) override {
    grid_.setRow(1);
    grid_.setCol(1);
  }

 private:
  QMainWindow& window_;
  StringGrid& grid_;
  QLabel& comment_;
  QLabel& status_;
};

// The height is fixed at 13 pixels, and the width is taken from the text given here.
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
  QLabel* label = nx::ui::plainLabel(text, parent);
  label->setObjectName(name);
  label->move(left, top);
  label->resize(label->sizeHint().width(), 13);
  return label;
}

}  // namespace

TForm_Main_nx::TForm_Main_nx(MainWindowServices services, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(std::move(services.dialogs)),
      registryFactory_(std::move(services.registry)),
      isWow64_(std::move(services.isWow64)),
      programFolder_(std::move(services.programFolder)),
      showHelp_(std::move(services.showHelp)),
      files_(services.files ? *services.files : nx::fs::systemFiles()) {
  // Each missing service is replaced with the real one, so the rest of the class calls them
  // without null checks.
  if (!dialogs_) dialogs_ = std::make_unique<nx::ui::QtDialogs>(this);
  if (!registryFactory_) registryFactory_ = nx::platform::createRegistry;
  if (!isWow64_) isWow64_ = nx::platform::IsWow64;
  if (!programFolder_) programFolder_ = &QCoreApplication::applicationDirPath;
  if (!showHelp_) showHelp_ = nx::platform::displayHelpTopic;

  setObjectName("Form_Main_nx");
  setWindowTitle("NX_iParameter");
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(nx::ui::programFont());

  auto* client = new QWidget(this);
  client->setObjectName("Client");
  // The client holds only the area above the status bar, which createStatusBar adds separately.
  client->setFixedSize(kClientWidth, kClientHeight - kStatusBarHeight);
  setCentralWidget(client);

  createMenu();
  createGrid();
  createControls();
  createStatusBar();
  // The tab order runs grid, CRC field, format list; the tooltip box and the Generate button take
  // focus only by click.
  setTabOrder(Tabelle1, Edit_CRC);
  setTabOrder(Edit_CRC, ComboBox_Format);

  // The window height is the menu bar's plus the client area and status bar; for example, a
  // 20-pixel menu bar gives 415.
  setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
  move(0, 0);

  // FormCreate uses dialogs_ and the registry services filled in above, so it must run after them.
  FormCreate();
}

TForm_Main_nx::~TForm_Main_nx() = default;

void TForm_Main_nx::createMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  auto add = [this](QMenu* menu, const char* text, const char* name,
                    void (TForm_Main_nx::*handler)()) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    // The handler is called through guarded, so an exception from any menu command ends in one
    // error box.
    connect(action, &QAction::triggered, this, [this, handler] { guarded(handler); });
  };
  QMenu* file = bar->addMenu("File");
  file->setObjectName("Datei1");
  add(file, "Open XML template", "Vorlageoeffnen", &TForm_Main_nx::VorlageoeffnenClick);
  add(file, "Open parameter set", "Parametersatzoeffnen",
      &TForm_Main_nx::ParametersatzoeffnenClick);
  add(file, "Save parameter set", "Parametersatzspeichern1",
      &TForm_Main_nx::Parametersatzspeichern1Click);
  add(file, "End", "beenden1", &TForm_Main_nx::beenden1Click);
  QMenu* info = bar->addMenu("Info");
  info->setObjectName("Info1");
  add(info, "Help", "Hilfe1", &TForm_Main_nx::Hilfe1Click);
  add(info, "about NX_iParameter", "anzeigen1", &TForm_Main_nx::anzeigen1Click);
}

void TForm_Main_nx::createGrid() {
  Tabelle1 = new StringGrid(2, centralWidget());
  Tabelle1->setObjectName("Tabelle1");
  // The grid takes the top 249 pixels; its two columns, 367 and 100 wide, leave 22 of the 489
  // pixels beside the vertical scroll bar, which is always shown.
  Tabelle1->setGeometry(0, 0, 489, 249);
  Tabelle1->setCell(0, 0, "Feature");
  Tabelle1->setCell(1, 0, "Value");
  Tabelle1->setColumnWidth(0, 367);
  Tabelle1->setColumnWidth(1, 100);
  Tabelle1->horizontalHeader()->setFixedHeight(22);
  Tabelle1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Tabelle1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette palette = Tabelle1->palette();
  // This grey shows in the grid's empty area; the delegate gives its editors the application's
  // base colour instead.
  palette.setColor(QPalette::Base, QColor(160, 160, 164));
  Tabelle1->setPalette(palette);
  connectGridRules();
}

void TForm_Main_nx::connectGridRules() {
  Tabelle1->onClick = [this] { guarded(&TForm_Main_nx::Tabelle1Click); };
  Tabelle1->onKeyUp = [this](Qt::Key key) { guarded([this, key] { Tabelle1KeyUp(key); }); };
  // If the rule throws, guarded shows the error and the cell falls back to a plain editor.
  Tabelle1->onGetEditorType = [this](int col, int row) {
    nx::EditorKind kind = nx::EditorKind::Plain;
    guarded([&] { kind = Tabelle1GetEditorType(col, row); });
    return kind;
  };
  Tabelle1->onCellValidate = [this](int col, int row, const QString& value) {
    nx::ui::CellCheck check;
    QString failure;
    // The inner catch records the error text for the balloon and rethrows, so guarded still shows
    // its box and returns false.
    const bool checked = guarded([&] {
      try {
        check = Tabelle1CellValidate(col, row, value);
      } catch (const std::exception& e) {
        failure = QString::fromStdString(nx::errorBoxText(e));
        throw;
      }
    });
    // A value the rules could not check never reaches the cell; the balloon repeats why.
    if (!checked) return nx::ui::CellCheck{false, "Error", failure};
    return check;
  };
}

void TForm_Main_nx::createControls() {
  QWidget* client = centralWidget();
  addLabel(client, "Label1", "Tool information:", 2, 256);

  Edit_Tooltip = new QLineEdit("-", client);
  Edit_Tooltip->setObjectName("Edit_Tooltip");
  Edit_Tooltip->setGeometry(0, 270, 486, 21);
  Edit_Tooltip->setReadOnly(true);
  Edit_Tooltip->setFocusPolicy(Qt::ClickFocus);

  addLabel(client, "Label3", "Parameter set description", 3, 302);
  Label_Comment = addLabel(client, "Label_Comment", "-", 2, 318);
  Label_Comment->setFixedWidth(kClientWidth - 4);

  ComboBox_Format = new QComboBox(client);
  ComboBox_Format->setObjectName("ComboBox_Format");
  // DEC is the starting format; Button_berechnenClick compares the current text with HEX.
  ComboBox_Format->addItems({"DEC", "HEX"});
  ComboBox_Format->setCurrentIndex(0);
  ComboBox_Format->setGeometry(220, 348, 49, 21);
  // activated fires only when the user picks an item, not for the setCurrentIndex call above.
  connect(ComboBox_Format, &QComboBox::activated, this,
          [this] { guarded(&TForm_Main_nx::ComboBox_FormatClick); });

  Edit_CRC = new QLineEdit(client);
  Edit_CRC->setObjectName("Edit_CRC");
  Edit_CRC->setGeometry(275, 348, 121, 21);
  Edit_CRC->setReadOnly(true);
  QLabel* crcLabel = addLabel(client, "Edit_CRCLabel", "F_iPar_CRC", 275, 348 - 13 - 3);
  QFont bold = crcLabel->font();
  bold.setBold(true);
  crcLabel->setFont(bold);
  crcLabel->resize(crcLabel->sizeHint().width(), 13);
  crcLabel->setBuddy(Edit_CRC);

  Button_berechnen = new QPushButton("Generate CRC", client);
  Button_berechnen->setObjectName("Button_berechnen");
  Button_berechnen->setGeometry(402, 345, 76, 25);
  Button_berechnen->setFocusPolicy(Qt::ClickFocus);
  connect(Button_berechnen, &QPushButton::clicked, this,
          [this] { guarded(&TForm_Main_nx::Button_berechnenClick); });
}

void TForm_Main_nx::createStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  bar->setSizeGripEnabled(false);
  bar->setFixedHeight(kStatusBarHeight);
  // This text stays until an open or a save replaces it.
  StatusPanel = nx::ui::plainLabel("Open XML template!", bar);
  StatusPanel->setObjectName("StatusBarPanel");
  bar->addWidget(StatusPanel, 1);
}

bool TForm_Main_nx::guarded(void (TForm_Main_nx::*handler)()) {
  return guarded([this, handler] { (this->*handler)(); });
}

bool TForm_Main_nx::guarded(const std::function<void()>& handler) {
  // Handlers nest (a move of the grid inside a click, a button clicked by the format list); the
  // user action as a whole shows one box, with the error that arose first.
  const bool outermost = guardDepth_ == 0;
  bool completed = false;
  ++guardDepth_;
  try {
    handler();
    completed = true;
  } catch (const std::exception& e) {
    // Only std::exception is caught, and its text is kept only when no error is already pending.
    if (!pendingError_) pendingError_ = QString::fromStdString(nx::errorBoxText(e));
  }
  --guardDepth_;
  if (outermost && pendingError_) {
    // The pending error is cleared before the box opens, so a guarded call made while the box is
    // open starts with nothing pending.
    const QString text = *std::exchange(pendingError_, std::nullopt);
    dialogs_->defaultError(text);
  }
  // The result is false whenever the handler threw, whether or not this call was the one that
  // showed the box.
  return completed;
}

void TForm_Main_nx::FormCreate() {
  // A 32-bit process on 64-bit Windows 7 would read the redirected view: skip the check there.
  if (isWow64_()) return;
  try {
    // Any exception from creating the registry, opening the key or reading a value sets
    // RegFehler_, and FormShow then closes the window.
    regist = registryFactory_(kRegistryAccess);
    regist->openKey(kExplorerAdvanced, true);
    // The values are read only to prove the registry answers; none of them is acted on.
    regist->readString("DisplayName");
    regist->readString("DisplayVersion");
    if (regist->valueExists("EnableBalloonTips")) regist->readInteger("EnableBalloonTips");
    RegFehler_ = false;
  } catch (const std::exception&) {
    dialogs_->error("Windowsregistry acces Error");
    RegFehler_ = true;
  }
}

void TForm_Main_nx::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous show events come from the system; FormShow runs only for shows the program itself
  // causes.
  if (!event->spontaneous()) FormShow();
}

void TForm_Main_nx::FormShow() {
  // Closing from inside the show event would leave the platform window half shown; the close
  // runs as the first thing the event loop does instead.
  if (RegFehler_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// The adapters are stack objects that live only for this call. Any outcome other than Opened is
// explained in a plain box.
void TForm_Main_nx::openThroughWindow(OpenFunction open, const QString& path) {
  WindowOpenView view(*this, *Tabelle1, *Label_Comment, *StatusPanel);
  Tabelle1Values grid(*Tabelle1);
  PlainMessages messages(*dialogs_);
  const nx::OpenOutcome outcome = open(state_, grid, messages, path.toStdString(), view);
  if (outcome != nx::OpenOutcome::Opened) dialogs_->plain(nx::refusalMessage(outcome));
}

void TForm_Main_nx::VorlageoeffnenClick() {
  // The CRC field is emptied first, even when the command is then cancelled or refused.
  Edit_CRC->clear();
  const QString path =
      dialogs_->getOpenFileName(QString(), programFolder_(), "iParameter-Template (.xml) (*.xml)");
  if (path.isEmpty()) return;
  openThroughWindow(nx::openTemplate, path);
}

void TForm_Main_nx::ParametersatzoeffnenClick() {
  Edit_CRC->clear();
  // Without an active template the path dialog is never shown.
  if (!state_.XMLDocument_Vorlage.active()) {
    dialogs_->information("At first open the template!");
    return;
  }
  const QString path =
      dialogs_->getOpenFileName(QString(), programFolder_(), "iParameter-Parameter (.xml) (*.xml)");
  if (path.isEmpty()) return;
  openThroughWindow(nx::openParameterSet, path);
}

void TForm_Main_nx::Parametersatzspeichern1Click() {
  Edit_CRC->clear();
  const QString folder = programFolder_();
  if (!state_.XMLDocument_Vorlage.active()) {
    dialogs_->information("At first open the template!");
    return;
  }
  // The real dialog ignores the empty initial text and starts from today's date; a cancel ends the
  // save.
  const std::optional<QString> description =
      dialogs_->inputText("Parameter set description", "Please enter a description", QString(),
                          static_cast<int>(nx::kDescriptionMaxLength));
  if (!description) return;
  const std::string descriptionText = description->toStdString();
  // The core decides whether a description is long enough; a refusal shows its fixed message and
  // nothing is saved.
  if (!nx::descriptionAccepted(descriptionText)) {
    dialogs_->plain(fromView(nx::kDescriptionTooShort));
    return;
  }
  const QString chosen = dialogs_->getSaveFileName(folder, "iParameter (.xml) (*.xml)", "xml");
  if (chosen.isEmpty()) return;
  if (!nx::fileNameAccepted(chosen.toStdString())) {
    dialogs_->plain(fromView(nx::kFileNameTooShort));
    return;
  }
  // The system's own separators, so that a message names the file as the user knows it.
  const std::string chosenPath = QDir::toNativeSeparators(chosen).toStdString();
  // target is the path actually written, with the .xml extension applied by the core.
  const std::string target = nx::withXmlExtension(chosenPath);
  // The new extension may name a file the user never picked; it is replaced only when confirmed.
  if (std::optional<std::string> other = nx::otherFileReplaced(chosenPath)) {
    // A No answer abandons the save before anything is written.
    if (!dialogs_->question(QString::fromStdString(nx::replaceQuestion(*other)))) return;
  }

  // The one save of the core, as nx-ipar's: built whole before the disk is touched, so a value
  // that cannot be encoded writes nothing, and the file is replaced only once complete.
  Tabelle1Values grid(*Tabelle1);
  PlainMessages messages(*dialogs_);
  // files_ is either the file system the window was given or the system's own, and the save goes
  // through it.
  nx::saveParameterSet(state_, grid, messages, target, descriptionText, files_);

  // The status and description change only after the save returns; an exception from the save
  // skips both and reaches guarded.
  StatusPanel->setText(
      QString::fromStdString(nx::statusText(state_.XMLDocument_Vorlage.fileName(), target)));
  Label_Comment->setText(*description);
}

void TForm_Main_nx::beenden1Click() { close(); }

void TForm_Main_nx::Hilfe1Click() {
  // The help file is looked for in a help folder next to the program.
  const QString path = programFolder_() + "/help/NX_iParameter.chm";
  if (!QFileInfo::exists(path)) {
    dialogs_->information("No Help available");
    return;
  }
  showHelp_(path.toStdString());
}

void TForm_Main_nx::anzeigen1Click() {
  // When infoWindow_ is null, the menu item does nothing.
  if (infoWindow_) dialogs_->execDialog(*infoWindow_);
}

void TForm_Main_nx::Button_berechnenClick() {
  if (!state_.XMLDocument_Vorlage.active()) {
    dialogs_->information("Please first open the template!");
    return;
  }
  Tabelle1Values grid(*Tabelle1);
  // Only the crc field of the result is used; the format list chooses between hexadecimal and
  // decimal text.
  const uint32_t crc = nx::generateCrc(state_, grid).crc;
  Edit_CRC->setText(
      QString::fromStdString(nx::crcText(crc, ComboBox_Format->currentText() == "HEX")));
}

void TForm_Main_nx::ComboBox_FormatClick() {
  // The CRC is recomputed only when one is shown, so switching the format never fills an empty
  // field. The click runs Button_berechnenClick nested inside this guarded call.
  if (!Edit_CRC->text().isEmpty()) Button_berechnen->click();
}

// The decimal mark comes from the current locale and is passed to the cell checks, for example a
// comma in a German locale.
std::string TForm_Main_nx::decimalSeparator() { return QLocale().decimalPoint().toStdString(); }

void TForm_Main_nx::showInTooltipBox(const std::string& tooltip) {
  const QString text = nx::ui::shownText(QString::fromStdString(tooltip));
  Edit_Tooltip->setText(text);
  // A long tooltip makes sense from its start, which the box would otherwise scroll away from;
  // where the box cuts it, the whole text is one hover away.
  Edit_Tooltip->setCursorPosition(0);
  // The room is the box width less both frames and 4 more pixels; a 486-pixel box with 2-pixel
  // frames leaves 478.
  const int room = Edit_Tooltip->width() -
                   2 * Edit_Tooltip->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 4;
  const bool cut = Edit_Tooltip->fontMetrics().horizontalAdvance(text) > room;
  Edit_Tooltip->setToolTip(cut ? nx::ui::toolTipText(text) : QString());
}

void TForm_Main_nx::Tabelle1Click() {
  // Column 0 never keeps the current cell; moving off it runs this rule once more, nested.
  Tabelle1->setCol(1);
  const int y_wert = Tabelle1->row();
  // Row 0 is the header row, so nothing follows for it.
  if (y_wert < 1) return;
  showInTooltipBox(nx::tooltipFor(state_, y_wert));
  // The core decides per row whether the value cell is editable after a click, and the cell is
  // then painted white.
  if (Tabelle1->col() == 1) Tabelle1->setEditing(nx::editingAfterClick(state_, y_wert));
  Tabelle1->setShade(1, y_wert, colourOf(nx::Shade::White));
}

void TForm_Main_nx::Tabelle1KeyUp(Qt::Key Key) {
  // Tab moves down one row in the value column, unless the current row is the last one.
  if (Key == Qt::Key_Tab && Tabelle1->row() + 1 < Tabelle1->rowCount()) {
    Tabelle1->setCol(1);
    Tabelle1->setRow(Tabelle1->row() + 1);
  }
  const int x_wert = Tabelle1->col();
  const int y_wert = Tabelle1->row();
  if (y_wert < 1) return;
  showInTooltipBox(nx::tooltipFor(state_, y_wert));
  // No value from the core means the editing state stays as it is.
  if (std::optional<bool> on = nx::editingAfterKeyUp(state_, x_wert, y_wert))
    Tabelle1->setEditing(*on);
  const nx::XmlDocument& vorlage = state_.XMLDocument_Vorlage;
  // Only parameters of the bool type are repainted white after a key.
  if (nx::Get_Parametertype(vorlage, nx::Get_ParaName(vorlage, y_wert)) == nx::kTypeBool)
    Tabelle1->setShade(1, y_wert, colourOf(nx::Shade::White));
}

// The row comes from the current cell, not from the argument. The choices are refilled on each
// call before a list editor opens, and any kind other than List becomes Plain.
nx::EditorKind TForm_Main_nx::Tabelle1GetEditorType(int ACol, int) {
  nx::EditorChoice choice = nx::editorFor(state_, ACol, Tabelle1->row());
  if (choice.kind != nx::EditorKind::List) return nx::EditorKind::Plain;
  Tabelle1->clearChoices();
  for (const std::string& text : choice.choices)
    Tabelle1->appendChoice(QString::fromStdString(text));
  return nx::EditorKind::List;
}

// The column and row arguments are ignored, and the current row is checked instead. A valid
// verdict returns a default CellCheck; an invalid one carries the core's title and text for the
// grid's balloon.
nx::ui::CellCheck TForm_Main_nx::Tabelle1CellValidate(int, int, const QString& Value) {
  const int r = Tabelle1->row();
  const nx::CellVerdict verdict =
      nx::validateCell(state_, r, Value.toStdString(), decimalSeparator());
  if (verdict.shadeWhite) Tabelle1->setShade(1, r, colourOf(nx::Shade::White));
  if (verdict.emptyCrc) Edit_CRC->clear();
  if (verdict.valid) return {};
  return {false, QString::fromStdString(verdict.title), QString::fromStdString(verdict.text)};
}
