#pragma once

#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <functional>

#include "commands/cell_rules.h"

namespace nx::ui {

class Balloon;
class StringGridModel;

// The in-place editor a cell gets: the core's choice (a plain line or the two-choice list).
using EditorKind = nx::EditorKind;

// The validation hook's verdict on a changed text. A rejection names what the balloon says.
struct CellCheck {
  bool valid = true;
  QString title;
  QString text;
};

// A grid of texts with a fixed title row, one colour per cell and hooks for the program's editing
// rules. Rows are counted as the program sees them: row 0 holds the titles (shown as the frozen
// header), data rows start at 1. Row heights are fixed, so a grid of any size scrolls without
// per-row layout work.
class StringGrid : public QTableView {
  Q_OBJECT

 public:
  explicit StringGrid(int columns, QWidget* parent = nullptr);
  ~StringGrid() override;

  // Title row included; never below 1. Growing adds empty, unshaded rows.
  int rowCount() const;
  void setRowCount(int rows);
  int columnCount() const;

  // Row 0 addresses the titles. Out-of-range cells read "" and ignore writes.
  QString cell(int col, int row) const;
  void setCell(int col, int row, const QString& text);
  // An invalid colour paints the grid's background.
  QColor shade(int col, int row) const;
  void setShade(int col, int row, const QColor& colour);

  // The current cell. Setting it to another cell raises `onClick` before returning; setting it
  // to the cell it already is raises nothing. Out-of-range values are ignored.
  int col() const;
  int row() const;
  void setCol(int col);
  void setRow(int row);

  // When off, no in-place editor opens; an open one stays open.
  bool editing() const { return editing_; }
  void setEditing(bool on) { editing_ = on; }

  // The choices of the drop-down list editor.
  const QStringList& choices() const { return choices_; }
  void clearChoices() { choices_.clear(); }
  void appendChoice(const QString& choice) { choices_.append(choice); }

  // The open in-place editor, or nullptr.
  QWidget* editor() const;
  // The warning balloon; visible while a rejection is being shown and its cell is in view.
  const Balloon* balloon() const { return balloon_; }

  // While one of these lives, cell writes repaint nothing; the whole grid repaints at its end.
  class BulkUpdate {
   public:
    explicit BulkUpdate(StringGrid& grid);
    ~BulkUpdate();
    BulkUpdate(const BulkUpdate&) = delete;
    BulkUpdate& operator=(const BulkUpdate&) = delete;

   private:
    StringGrid& grid_;
  };

  // A mouse click on a cell, and every change of the current cell.
  std::function<void()> onClick;
  // A key released while the grid itself has the focus. Modifiers are not passed, and Shift+Tab
  // (Qt's Backtab) arrives as Qt::Key_Tab: the rules know one Tab key. Only a key whose press the
  // grid or its editor received counts: the release of a key that closed a message box is not
  // the user's key for the grid. An open editor keeps its own keys, so a Tab whose value was
  // rejected there moves nowhere. Tab keeps the focus in the grid so that its
  // release arrives here, except on the last row, where it passes the focus on to the next
  // control.
  std::function<void(Qt::Key key)> onKeyUp;
  // Asked before an editor opens on (col, row); without it every editor is Plain.
  std::function<EditorKind(int col, int row)> onGetEditorType;
  // Asked when an edit ends with a changed text; without it every text is valid. On a rejection
  // the cell keeps its old text, the editor opens again and the balloon shows the verdict's title
  // and text.
  std::function<CellCheck(int col, int row, const QString& value)> onCellValidate;

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void keyboardSearch(const QString&) override {}

 private:
  friend class GridDelegate;
  EditorKind editorKindFor(const QModelIndex& index);
  // False when the value was rejected.
  bool commitEdit(const QModelIndex& index, const QString& value);
  void reopenRejected();
  void moveTo(int col, int row);
  void hideBalloon();
  // Shows the balloon beside its cell while that cell is in view, hides it otherwise.
  void placeBalloon();
  // The current cell is the one cell selected.
  void selectCurrentOnly();
  // Keys pressed in the grid or its editor and not yet released there.
  void notePress(const QKeyEvent* event);
  void forgetPresses(Qt::FocusReason reason);
  static Qt::Key keyOf(const QKeyEvent* event);
  void raiseClick();

  StringGridModel* model_;
  Balloon* balloon_ = nullptr;
  QPointer<QWidget> editor_;
  bool editing_ = true;
  QStringList choices_;
  // What the balloon says: the last rejection's verdict.
  CellCheck rejection_;
  QPersistentModelIndex rejected_;
  // The cell whose rejection the balloon reports; invalid while there is none.
  QPersistentModelIndex balloonCell_;
  QList<Qt::Key> pressed_;
  int rejections_ = 0;
  bool silent_ = false;
};

}  // namespace nx::ui
