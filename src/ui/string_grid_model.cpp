/*
 * Keeps a grid of text cells, each with an optional background colour, and serves it to Qt views
 * as a flat table. Cells sit row after row in one vector, so with 3 columns the cell at column 2,
 * row 1 lives at offset 5. Each setText or setShade tells views about that one cell. While a bulk
 * span is open, writes stay silent, and the outermost endBulk announces the whole grid at once.
 */
#include "ui/string_grid_model.h"

#include "ui/shown_text.h"

namespace nx::ui {

StringGridModel::StringGridModel(int columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns), titles_(columns) {}

int StringGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Cell& c = at(index.column(), index.row());
  // Painting lays out what it is given: a value of megabytes is shown cut, edited whole.
  if (role == Qt::DisplayRole) return nx::ui::shownText(c.text);
  if (role == Qt::EditRole) return c.text;
  if (role == Qt::BackgroundRole && c.shade.isValid()) return c.shade;
  return {};
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < columns_)
    return titles_[static_cast<size_t>(section)];
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

void StringGridModel::resize(int rows) {
  if (rows == rows_) return;
  if (rows > rows_) {
    // Rows are only appended or dropped at the end, so existing cells keep their offsets; views
    // hear of the change before the vector changes and after rows_ matches it.
    beginInsertRows({}, rows_, rows - 1);
    cells_.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns_));
    rows_ = rows;
    endInsertRows();
  } else {
    beginRemoveRows({}, rows, rows_ - 1);
    cells_.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns_));
    // Resizing alone keeps the old capacity; this releases it after a large grid is cut down.
    cells_.shrink_to_fit();
    rows_ = rows;
    endRemoveRows();
  }
}

void StringGridModel::setTitle(int col, const QString& text) {
  titles_[static_cast<size_t>(col)] = text;
  emit headerDataChanged(Qt::Horizontal, col, col);
}

void StringGridModel::setText(int col, int row, const QString& text) {
  at(col, row).text = text;
  changed(col, row);
}

void StringGridModel::setShade(int col, int row, const QColor& colour) {
  at(col, row).shade = colour;
  changed(col, row);
}

void StringGridModel::endBulk() {
  // Only the endBulk that brings the count back to zero emits, so begin, begin, end, end emits
  // once; with no rows there is no cell to span.
  if (--bulk_ == 0 && rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

void StringGridModel::changed(int col, int row) {
  if (bulk_ != 0) return;
  const QModelIndex i = index(row, col);
  emit dataChanged(i, i);
}

}  // namespace nx::ui
