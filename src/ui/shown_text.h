#pragma once

#include <QString>
#include <QTextDocument>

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

// `text` with a zero-width space after every kBreakEvery characters of a run that holds no blank,
// so that a box that wraps at blanks can also wrap a long value, path or quoted line instead of
// growing wider than the screen or cutting it off. Only where the text is shown; never stored.
inline constexpr qsizetype kBreakEvery = 32;
inline QString breakableText(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / kBreakEvery);
  qsizetype run = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    out += c;
    run = c.isSpace() ? 0 : run + 1;
    // Between the halves of a surrogate pair there is no character boundary.
    if (run >= kBreakEvery && !c.isHighSurrogate() && i + 1 < text.size() &&
        !text.at(i + 1).isSpace()) {
      out += QChar(0x200B);
      run = 0;
    }
  }
  return out;
}

// A tooltip for `text`. Qt lays out a tooltip that looks like markup as rich text and would load the
// images such a text names; written out as escaped rich text, every character shows as it stands.
inline QString toolTipText(const QString& text) {
  return Qt::convertFromPlainText(shownText(text), Qt::WhiteSpaceNormal);
}

}  // namespace nx::ui
