#pragma once

#include <QString>

namespace nx::ui {

// Longest text a message box, the balloon, the tooltip box, a label or the caption shows.
// Documents may hold texts of any length (a name of 64 MiB is well-formed XML); laying all of
// that out would freeze the window for minutes. The document keeps the whole text and a saved set
// stores it whole: only what is shown is cut.
inline constexpr qsizetype kShownTextLimit = 500;

// `text` itself when it is short enough, else its first kShownTextLimit characters and "…".
// A surrogate pair is never split.
inline QString shownText(const QString& text, qsizetype limit = kShownTextLimit) {
  if (text.size() <= limit) return text;
  qsizetype cut = limit;
  if (text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut) + QChar(0x2026);
}

}  // namespace nx::ui
