/*
 * A modal one-line input dialog laid out in dialog units: a width unit is a quarter of the font's
 * average character width, and a height unit is an eighth of its height. MyInputBox returns false
 * on Cancel, Esc or close and leaves Value alone; on OK it writes the edited text back.
 */
#include "ui/input_box.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "ui/plain_label.h"

namespace nx::ui {

namespace {

// Multiply, then divide, rounding to the nearest integer: how dialog units become pixels.
int mulDiv(int value, int numerator, int denominator) {
  // The product is taken in 64 bits so it cannot overflow, and half the denominator is added away
  // from zero to round. For example, mulDiv(5, 7, 4) = (35 + 2) / 4 = 9, since 8.75 rounds up.
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

}  // namespace

QSize GetAveCharSize(const QFont& font) {
  const QFontMetrics metrics(font);
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // The average width is the advance of the 52 letters divided by 52, truncated; the height is the
  // font's line height.
  return {metrics.horizontalAdvance(letters) / 52, metrics.height()};
}

bool MyInputBox(const QString& ACaption, const QString& APrompt, QString& Value, QWidget* owner,
                int maxLength) {
  QDialog form(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  form.setObjectName("MyInputBox");
  form.setWindowTitle(ACaption);
  form.setFont(QApplication::font());
  const QSize unit = GetAveCharSize(form.font());
  auto dx = [&unit](int h) { return mulDiv(h, unit.width(), 4); };
  auto dy = [&unit](int v) { return mulDiv(v, unit.height(), 8); };
  // The form is 180 by 63 dialog units; with an average character of 7 by 16 pixels, that makes
  // 315 by 126 pixels.
  form.setFixedSize(dx(180), dy(63));

  QLabel* prompt = nx::ui::plainLabel(APrompt, &form);
  prompt->setObjectName("Prompt");
  prompt->move(dx(8), dy(8));
  prompt->adjustSize();

  auto* edit = new QLineEdit(&form);
  edit->setObjectName("Edit");
  edit->setMaxLength(maxLength);
  edit->setGeometry(prompt->x(), dy(19), dx(164), edit->sizeHint().height());
  edit->setText(Value);
  // The user always starts from today's date, whatever `Value` held.
  edit->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
  edit->selectAll();

  auto* ok = new QPushButton("OK", &form);
  ok->setObjectName("OK");
  ok->setGeometry(dx(38), dy(41), dx(50), dy(14));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);

  auto* cancel = new QPushButton("Cancel", &form);
  cancel->setObjectName("Cancel");
  cancel->setGeometry(dx(92), dy(41), dx(50), dy(14));
  cancel->setAutoDefault(false);
  // Esc rejects a QDialog by itself; the button does the same by mouse.
  QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

  edit->setFocus();
  if (form.exec() != QDialog::Accepted) return false;
  Value = edit->text();
  return true;
}

}  // namespace nx::ui
