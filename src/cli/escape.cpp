/*
 * Implements the three escapers declared in escape.h. jsonString and htmlText walk the input byte
 * by byte: they escape ASCII specials and control bytes, copy each well-formed multi-byte UTF-8
 * sequence whole after measuring it with nextCodePoint, and replace one byte at a time where no
 * such sequence starts. escapeControls touches only control bytes and passes every other byte
 * through unchanged, ill-formed UTF-8 included.
 */
#include "cli/escape.h"

#include <cstdio>

#include "base/ascii.h"
#include "base/utf8.h"

namespace nx::cli {

namespace {

// The length of the well-formed UTF-8 sequence that starts `s`, or 0.
size_t utf8Length(std::string_view s) {
  // nextCodePoint moves pos past one sequence when that sequence is well-formed, so pos is then
  // its length, 2 for a two-byte sequence.
  size_t pos = 0;
  return nextCodePoint(s, pos) ? pos : 0;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string jsonString(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else if (size_t len = utf8Length(s.substr(i)); len > 1) {
      out.append(s.substr(i, len));
      i += len;
      continue;
    } else if (len == 0) {
      // Only the bad byte is consumed, so the scan picks up again at the next byte.
      out += "\\ufffd";
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out + "\"";
}

std::string htmlText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
      case '\n':
      case '\r':
        out += static_cast<char>(c);
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char hex[8];
          // Example: byte 0x1B becomes the four visible characters \x1B, since XML allows no
          // reference to it.
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else if (c < 0x80) {
          out += static_cast<char>(c);
        } else if (size_t len = utf8Length(s.substr(i)); len == 0) {
          out += kReplacement;
        } else {
          std::string_view sequence = s.substr(i, len);
          // The two non-characters at the end of the Basic Multilingual Plane are not XML.
          bool xmlChar = sequence != "\xEF\xBF\xBE" && sequence != "\xEF\xBF\xBF";
          out += xmlChar ? sequence : kReplacement;
          i += len;
          continue;
        }
    }
    ++i;
  }
  return out;
}

std::string escapeControls(const std::string& text) {
  std::string escaped;
  // Works on single bytes, so non-ASCII and ill-formed bytes pass unchanged.
  for (unsigned char c : text) {
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      // \x followed by the two hex digits that appendHexByte writes for the byte.
      escaped += "\\x";
      appendHexByte(escaped, c);
    } else {
      escaped += static_cast<char>(c);
    }
  }
  return escaped;
}

}  // namespace nx::cli
