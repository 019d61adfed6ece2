/*
 * Item delegate for the StringGrid. It asks the grid which editor a cell wants and builds either a
 * combo box of the grid's choices or a frameless line edit. Every finished value goes to the
 * grid's commitEdit, never straight into the model. Each editor it makes is recorded in the grid,
 * and typing or picking hides the grid's balloon. It also drops the focus frame on unselected
 * cells, shows tooltips only for clipped text, and reports editor key presses and focus loss to
 * the grid.
 */
#include "ui/grid_delegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QToolTip>

#include "ui/shown_text.h"
#include "ui/string_grid.h"

namespace nx::ui {

GridDelegate::GridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
  StringGrid* grid = grid_;
  QWidget* editor = nullptr;
  // The grid decides per cell, and any kind other than List gets the line edit.
  if (grid->editorKindFor(index) == EditorKind::List) {
    auto* box = new QComboBox(parent);
    box->setObjectName("DropDownEditor");
    box->setEditable(false);
    // choices() is read right after editorKindFor, so the list holds whatever that call left in
    // the grid.
    box->addItems(grid->choices());
    // The signals are emitted from a lambda created inside a const method, hence the cast.
    auto* self = const_cast<GridDelegate*>(this);
    // Picking a choice ends the edit at once, as a list editor should.
    connect(box, &QComboBox::activated, grid, [self, box, grid] {
      grid->hideBalloon();
      emit self->commitData(box);
      emit self->closeEditor(box, QAbstractItemDelegate::NoHint);
    });
    editor = box;
  } else {
    auto* line = new QLineEdit(parent);
    line->setObjectName("PlainEditor");
    line->setFrame(false);
    connect(line, &QLineEdit::textEdited, grid, [grid] { grid->hideBalloon(); });
    editor = line;
  }
  // The grid's base colour is the grey of its empty area; an editor in it would look disabled.
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Base, QGuiApplication::palette().color(QPalette::Base));
  palette.setColor(QPalette::Text, QGuiApplication::palette().color(QPalette::Text));
  editor->setPalette(palette);
  editor->setAutoFillBackground(true);
  grid->editor_ = editor;
  return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  // A text that is not among the choices gives index -1, which leaves the box with nothing picked.
  if (auto* box = qobject_cast<QComboBox*>(editor))
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  else if (auto* line = qobject_cast<QLineEdit*>(editor))
    line->setText(text);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                const QModelIndex& index) const {
  // After detach there is no grid to receive the value, so the edit is dropped.
  if (grid_ == nullptr) return;
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    // Nothing picked: a text the list does not offer never reaches the cell.
    if (box->currentIndex() < 0) return;
    grid_->commitEdit(index, box->currentText());
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    grid_->commitEdit(index, line->text());
  }
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
  editor->setGeometry(option.rect);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (!(option->state & QStyle::State_Selected)) option->state &= ~QStyle::State_HasFocus;
}

bool GridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                             const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QStyle* style = view->style();
  // The text's width is compared with the style's text rectangle less a margin on each side. For
  // example, if the margin comes to 3, a 110-pixel room fits at most 104 pixels, so a 120-pixel
  // text gets the tooltip.
  const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
  // The style's text margin on each side.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  if (item.fontMetrics.horizontalAdvance(item.text) > room.width() - 2 * margin) {
    QToolTip::showText(event->globalPos(), toolTipText(item.text), view, option.rect);
  } else {
    QToolTip::hideText();
  }
  // The method returns true in both branches, so the base class never shows the model's own
  // tooltip.
  return true;
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
  if (grid_ == nullptr) return QStyledItemDelegate::eventFilter(object, event);
  // Noted before the editor handles it: a Tab press here closes the editor, and its release
  // then reaches the grid.
  if (event->type() == QEvent::KeyPress)
    grid_->notePress(static_cast<QKeyEvent*>(event));
  else if (event->type() == QEvent::FocusOut)
    grid_->forgetPresses(static_cast<QFocusEvent*>(event)->reason());
  return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace nx::ui
