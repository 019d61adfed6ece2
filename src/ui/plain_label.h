#pragma once

#include <QLabel>

namespace nx::ui {

// Every label of the program. Qt would take a text that merely looks like HTML for rich text and
// load the images it names; a label here may show a document's text, a file name or what the
// user typed, so it only ever shows its text as it stands.
inline QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

}  // namespace nx::ui
