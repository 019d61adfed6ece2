#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <vector>

namespace nx::ui {

// The texts and colours behind `StringGrid`. Data rows only: program row r is model row r - 1,
// and the titles live in the header. Cells are addressed (column, model row) and must be in
// range.
class StringGridModel : public QAbstractTableModel {
 public:
  StringGridModel(int columns, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  // The display role shows a long text cut; the edit role gives it whole.
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Data rows; growing adds empty, unshaded cells.
  void resize(int rows);

  const QString& title(int col) const { return titles_[static_cast<size_t>(col)]; }
  void setTitle(int col, const QString& text);
  const QString& text(int col, int row) const { return at(col, row).text; }
  void setText(int col, int row, const QString& text);
  QColor shade(int col, int row) const { return at(col, row).shade; }
  void setShade(int col, int row, const QColor& colour);

  // Between these, cell writes announce nothing; the end announces the whole grid once. They nest.
  void beginBulk() { ++bulk_; }
  void endBulk();

 private:
  struct Cell {
    QString text;
    QColor shade;
  };

  Cell& at(int col, int row) { return cells_[offset(col, row)]; }
  const Cell& at(int col, int row) const { return cells_[offset(col, row)]; }
  size_t offset(int col, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(col);
  }
  void changed(int col, int row);

  int columns_;
  int rows_ = 0;
  std::vector<QString> titles_;
  std::vector<Cell> cells_;
  int bulk_ = 0;
};

}  // namespace nx::ui
