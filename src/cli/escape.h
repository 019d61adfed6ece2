#pragma once

#include <string>
#include <string_view>

namespace nx::cli {

// Texts from documents and command lines need not be UTF-8 or free of control characters; both
// escapers turn every byte that starts no well-formed UTF-8 sequence into U+FFFD, so that what
// they produce always parses.

// A JSON string literal, quotes included.
std::string jsonString(std::string_view s);

// Text for HTML element content and attribute values, well-formed as XML too: & < > " ' become
// references; a control character other than tab, line feed and carriage return, which XML cannot
// carry even as a reference, is shown as \xHH; U+FFFE and U+FFFF become U+FFFD.
std::string htmlText(std::string_view s);

}  // namespace nx::cli
