#pragma once

#include <string>
#include <string_view>

namespace nx::cli {

// Texts from documents and command lines need not be UTF-8 or free of control characters. The
// JSON and HTML escapers turn every byte that starts no well-formed UTF-8 sequence into U+FFFD, so
// that what they produce always parses; the line escaper only keeps one text on one line.

// A JSON string literal, quotes included.
std::string jsonString(std::string_view s);

// Text for HTML element content and attribute values, well-formed as XML too: & < > " ' become
// references; a control character other than tab, line feed and carriage return, which XML cannot
// carry even as a reference, is shown as \xHH; U+FFFE and U+FFFF become U+FFFD.
std::string htmlText(std::string_view s);

// `text` with every control character escaped (\n, \t, \r, \xHH), for a path printed on a line
// of its own.
std::string escapeControls(const std::string& text);

}  // namespace nx::cli
