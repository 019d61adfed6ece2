#pragma once

#include <QFont>
#include <QStringList>

namespace nx::ui {

// Tahoma 8 point where it exists; otherwise a face of about its width, so the captions fit their
// fixed-size controls. Every window of the program uses it: a bare "Tahoma" request falls back to
// the system's default face where Tahoma is missing (a serif one under Wine, whose metrics left
// the info window's version box blank).
inline QFont programFont() {
  QFont font;
  font.setFamilies(QStringList{"Tahoma", "Liberation Sans", "Arial", "DejaVu Sans Condensed"});
  font.setPointSize(8);
  return font;
}

}  // namespace nx::ui
