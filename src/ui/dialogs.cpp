#include "ui/dialogs.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>

#include "ui/input_box.h"
#include "ui/shown_text.h"

namespace nx::ui {

namespace {

// Boxes quote file names, cell values and document texts: never markup, and a long word wraps
// like the rest. The buttons carry their text alone, as the system's own boxes do.
void prepareBox(QMessageBox& box, const QString& text) {
  box.setTextFormat(Qt::PlainText);
  box.setText(nx::ui::breakableText(nx::ui::shownText(text)));
  for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
  QMessageBox box(icon, caption, QString(), QMessageBox::Ok, parent);
  prepareBox(box, text);
  box.exec();
}

QString applicationTitle() { return QCoreApplication::applicationName(); }

}  // namespace

void QtDialogs::plain(const QString& text) {
  showBox(parent_, QMessageBox::NoIcon, applicationTitle(), text);
}

void QtDialogs::information(const QString& text) {
  showBox(parent_, QMessageBox::Information, QMessageBox::tr("Information"), text);
}

void QtDialogs::error(const QString& text) {
  showBox(parent_, QMessageBox::Critical, QMessageBox::tr("Error"), text);
}

void QtDialogs::defaultError(const QString& text) {
  showBox(parent_, QMessageBox::Critical, applicationTitle(), text);
}

bool QtDialogs::question(const QString& text) {
  QMessageBox box(QMessageBox::Question, applicationTitle(), QString(),
                  QMessageBox::Yes | QMessageBox::No, parent_);
  prepareBox(box, text);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::getOpenFileName(const QString& caption, const QString& folder,
                                   const QString& filter) {
  return QFileDialog::getOpenFileName(parent_, caption, folder, filter, nullptr,
                                      QFileDialog::HideNameFilterDetails);
}

QString QtDialogs::getSaveFileName(const QString& folder, const QString& filter,
                                   const QString& defaultSuffix) {
  QFileDialog dialog(parent_, QString(), folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  // The program replaces an existing file without asking, whatever spelling of its name was
  // typed; the save is atomic, so a failed one never costs the earlier file.
  dialog.setOptions(QFileDialog::HideNameFilterDetails | QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

std::optional<QString> QtDialogs::inputText(const QString& caption, const QString& prompt,
                                            const QString& initialText, int maxLength) {
  QString value = initialText;
  if (!MyInputBox(caption, prompt, value, parent_, maxLength)) return std::nullopt;
  return value;
}

int QtDialogs::execDialog(QDialog& dialog) { return dialog.exec(); }

}  // namespace nx::ui
