#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nx {

// Only the letters A to Z and a to z have a case here: no locale and no other script can make two
// texts equal that the program keeps apart.
constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLower(c);
  return out;
}

inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  return true;
}

// Two upper-case hexadecimal digits.
inline void appendHexByte(std::string& out, uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

// "0A FF 01": each byte as two upper-case hexadecimal digits, one blank between.
inline std::string hexBytes(const uint8_t* data, size_t size) {
  std::string text;
  text.reserve(size * 3);
  for (size_t i = 0; i < size; ++i) {
    if (i > 0) text += ' ';
    appendHexByte(text, data[i]);
  }
  return text;
}

}  // namespace nx
