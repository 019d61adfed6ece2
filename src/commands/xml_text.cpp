/*
 * Checks texts and element names against the character and name classes of XML 1.0. Each check
 * decodes the UTF-8 one code point at a time with nextCodePoint. Any undecodable sequence or
 * disallowed code point rejects the whole string.
 */
#include "commands/xml_text.h"

#include <optional>

#include "base/utf8.h"

namespace nx {

namespace {

// Leaves out the surrogates D800 to DFFF and the code points FFFE and FFFF.
bool isXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isNameStart(char32_t c) {
  return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c) {
  return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

}  // namespace

bool isXmlText(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    // nextCodePoint moves pos past the decoded character, so the loop needs no increment of its
    // own.
    std::optional<char32_t> c = nextCodePoint(text, pos);
    if (!c || !isXmlChar(*c)) return false;
  }
  return true;
}

bool isXmlName(std::string_view name) {
  if (name.empty()) return false;
  for (size_t pos = 0; pos < name.size();) {
    // This is read before nextCodePoint moves pos, so only the first code point must be a name
    // start.
    bool first = pos == 0;
    std::optional<char32_t> c = nextCodePoint(name, pos);
    if (!c || !(first ? isNameStart(*c) : isNameChar(*c))) return false;
  }
  return true;
}

bool isStorable(std::string_view text) {
  return isXmlText(text) && text.find('\r') == std::string_view::npos;
}

}  // namespace nx
