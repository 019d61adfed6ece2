#pragma once

#include <QStyledItemDelegate>

namespace nx::ui {

class StringGrid;

// Opens the editor kind the grid's hook asks for and hands every finished edit to the grid.
class GridDelegate : public QStyledItemDelegate {
 public:
  explicit GridDelegate(StringGrid* grid);

  // The grid is going away: an editor closed by its destruction still sends focus and key events
  // here, and they must not reach a grid that is no longer one.
  void detach() { grid_ = nullptr; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  // A cell too narrow for its text shows the whole text as a tooltip; other cells none.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;
  // The current cell is selected whenever the user can act on it; before a template, the empty
  // row's current cell is not, and a focus frame there would mark a blank cell all the same.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  StringGrid* grid_;
};

}  // namespace nx::ui
