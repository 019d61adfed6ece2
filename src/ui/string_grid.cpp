#include "ui/string_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include "ui/balloon.h"
#include "ui/grid_delegate.h"
#include "ui/string_grid_model.h"

namespace nx::ui {

StringGrid::StringGrid(int columns, QWidget* parent) : QTableView(parent) {
  model_ = new StringGridModel(columns, this);
  setModel(model_);
  setItemDelegate(new GridDelegate(this));

  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(18);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setStyleSheet(
      "QHeaderView::section { font-weight: bold; padding-left: 3px; border: none;"
      " border-right: 1px solid gray; border-bottom: 1px solid gray;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 silver); }");
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setTabKeyNavigation(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // No delayed edit on a click into the current cell: it would swallow the key pressed within
  // the double-click time and open an editor on its own later.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);

  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &StringGrid::placeBalloon);

  setRowCount(2);
  QScopedValueRollback<bool> quiet(silent_, true);
  // The empty row before any template is the current one, but a highlighted blank cell would
  // suggest there is something to select.
  selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::Clear);
}

StringGrid::~StringGrid() {
  if (auto* delegate = dynamic_cast<GridDelegate*>(itemDelegate())) delegate->detach();
}

int StringGrid::rowCount() const { return model_->rowCount() + 1; }
int StringGrid::columnCount() const { return model_->columnCount(); }

void StringGrid::setRowCount(int rows) {
  // Qt moves the current cell off removed rows; that clamp is no move of the program's.
  QScopedValueRollback<bool> quiet(silent_, true);
  model_->resize(std::max(rows, 1) - 1);
}

QString StringGrid::cell(int col, int row) const {
  if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount()) return {};
  return row == 0 ? model_->title(col) : model_->text(col, row - 1);
}

void StringGrid::setCell(int col, int row, const QString& text) {
  if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount()) return;
  if (row == 0)
    model_->setTitle(col, text);
  else
    model_->setText(col, row - 1, text);
}

QColor StringGrid::shade(int col, int row) const {
  if (col < 0 || col >= columnCount() || row < 1 || row >= rowCount()) return {};
  return model_->shade(col, row - 1);
}

void StringGrid::setShade(int col, int row, const QColor& colour) {
  if (col < 0 || col >= columnCount() || row < 1 || row >= rowCount()) return;
  model_->setShade(col, row - 1, colour);
}

int StringGrid::col() const {
  QModelIndex current = currentIndex();
  return current.isValid() ? current.column() : 0;
}

int StringGrid::row() const {
  QModelIndex current = currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

void StringGrid::setCol(int col) {
  if (col < 0 || col >= columnCount() || row() < 1) return;
  moveTo(col, row());
}

void StringGrid::setRow(int row) {
  if (row < 1 || row >= rowCount()) return;
  moveTo(col(), row);
}

void StringGrid::moveTo(int col, int row) {
  QModelIndex target = model_->index(row - 1, col);
  if (target == currentIndex()) return;
  selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
}

QWidget* StringGrid::editor() const {
  return state() == QAbstractItemView::EditingState ? editor_.data() : nullptr;
}

StringGrid::BulkUpdate::BulkUpdate(StringGrid& grid) : grid_(grid) { grid_.model_->beginBulk(); }
StringGrid::BulkUpdate::~BulkUpdate() { grid_.model_->endBulk(); }

EditorKind StringGrid::editorKindFor(const QModelIndex& index) {
  if (!onGetEditorType) return EditorKind::Plain;
  return onGetEditorType(index.column(), index.row() + 1);
}

bool StringGrid::commitEdit(const QModelIndex& index, const QString& value) {
  if (value == model_->text(index.column(), index.row())) return true;
  CellCheck check;
  if (onCellValidate) check = onCellValidate(index.column(), index.row() + 1, value);
  if (check.valid) {
    model_->setText(index.column(), index.row(), value);
    return true;
  }
  rejection_ = std::move(check);
  // The model never took the new text, so the old one is still there to be shown again.
  rejected_ = QPersistentModelIndex(index);
  ++rejections_;
  return false;
}

void StringGrid::reopenRejected() {
  const QModelIndex cell = rejected_;
  rejected_ = QPersistentModelIndex();
  if (!cell.isValid()) return;
  if (currentIndex() != cell) {
    // The user never left the cell, so going back to it is no move.
    QScopedValueRollback<bool> quiet(silent_, true);
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
  }
  // The cell may have been scrolled out of view while its editor was open; the user has to see
  // the editor that takes the next keys.
  scrollTo(cell);
  QTableView::edit(cell, QAbstractItemView::AllEditTriggers, nullptr);
  if (!balloon_) balloon_ = new Balloon(window());
  balloonCell_ = QPersistentModelIndex(cell);
  placeBalloon();
}

void StringGrid::hideBalloon() {
  balloonCell_ = QPersistentModelIndex();
  if (balloon_) balloon_->hide();
}

void StringGrid::placeBalloon() {
  if (!balloon_ || !balloonCell_.isValid()) return;
  const QRect rect = visualRect(balloonCell_);
  // Beside a cell the user cannot see, it would point at another row.
  if (!viewport()->rect().contains(rect)) {
    balloon_->hide();
    return;
  }
  QWidget* area = balloon_->parentWidget();
  balloon_->showBeside(QRect(viewport()->mapTo(area, rect.topLeft()), rect.size()),
                       rejection_.title, rejection_.text);
}

void StringGrid::selectCurrentOnly() {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  if (selected.size() != 1 || selected.front() != current)
    selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

void StringGrid::raiseClick() {
  if (onClick) onClick();
}

void StringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  const int rejectionsBefore = rejections_;
  QTableView::currentChanged(current, previous);
  if (rejections_ != rejectionsBefore && rejected_.isValid()) {
    // The value of the cell being left was rejected: the user stays on that cell.
    reopenRejected();
    return;
  }
  if (silent_ || !current.isValid() || current == previous) return;
  hideBalloon();
  raiseClick();
}

void StringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Where Tab leads from an editor is up to the key-release hook, not to the editor.
  if (hint == QAbstractItemDelegate::EditNextItem ||
      hint == QAbstractItemDelegate::EditPreviousItem)
    hint = QAbstractItemDelegate::NoHint;
  QTableView::closeEditor(editor, hint);
  if (editor == editor_) editor_ = nullptr;
  if (rejected_.isValid()) {
    // Editors open only on the current cell. When the rejected one is no longer current, the
    // current cell is moving away from it, and currentChanged takes the user back once the move
    // is through.
    if (rejected_ == currentIndex()) reopenRejected();
  } else {
    hideBalloon();
  }
}

bool StringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // The in-place editor only ever opens on the current cell.
  if (!editing_ || index != currentIndex()) return false;
  return QTableView::edit(index, trigger, event);
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
  // This press took the focus from an editor whose value was just rejected: the user stays.
  if (balloonCell_.isValid()) {
    event->accept();
    return;
  }
  const QModelIndex before = currentIndex();
  const QModelIndex pressed = indexAt(event->position().toPoint());
  {
    // A press raises one click, after the view has moved the current cell: a left press raises it
    // even on the current cell, and any press that moved it does too.
    QScopedValueRollback<bool> quiet(silent_, true);
    QTableView::mousePressEvent(event);
  }
  const bool moved = currentIndex() != before;
  if (moved) hideBalloon();
  if (moved || (event->button() == Qt::LeftButton && pressed.isValid())) raiseClick();
  // The click hook may have moved the current cell away from the pressed one.
  if (currentIndex() != pressed) selectCurrentOnly();
}

namespace {

// Keys with which the view moves the current cell while an editor is open (the editor passes
// them on).
bool movesTheCurrentCell(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool StringGrid::event(QEvent* event) {
  // Tab never reaches keyPressEvent: the focus chain takes it first.
  if (event->type() == QEvent::KeyPress) notePress(static_cast<QKeyEvent*>(event));
  return QTableView::event(event);
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
  if (QWidget* open = editor(); open && movesTheCurrentCell(event->key())) {
    // Committed before the move: a rejected value keeps the user on its cell, with the editor
    // and the balloon, as Return and Tab do.
    commitData(open);
    if (rejected_.isValid()) {
      closeEditor(open, QAbstractItemDelegate::NoHint);
      event->accept();
      return;
    }
  }
  QTableView::keyPressEvent(event);
  // The click hook may have moved the current cell away from where the key led.
  selectCurrentOnly();
}

void StringGrid::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) {
    QTableView::keyReleaseEvent(event);
    return;
  }
  event->accept();
  const Qt::Key key = keyOf(event);
  if (!pressed_.removeOne(key)) return;
  if (onKeyUp) onKeyUp(key);
}

void StringGrid::focusOutEvent(QFocusEvent* event) {
  forgetPresses(event->reason());
  QTableView::focusOutEvent(event);
}

void StringGrid::notePress(const QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  const Qt::Key key = keyOf(event);
  if (!pressed_.contains(key)) pressed_.append(key);
}

void StringGrid::forgetPresses(Qt::FocusReason reason) {
  // Another window (a message box) takes the keys: their releases come back without a press.
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) pressed_.clear();
}

// Shift+Tab arrives as Backtab and may be released as Tab: both are the Tab key.
Qt::Key StringGrid::keyOf(const QKeyEvent* event) {
  const auto key = static_cast<Qt::Key>(event->key());
  if (key == Qt::Key_Backtab) return Qt::Key_Tab;
  return key;
}

bool StringGrid::focusNextPrevChild(bool next) {
  if (row() + 1 < rowCount()) return true;
  return QTableView::focusNextPrevChild(next);
}

}  // namespace nx::ui
