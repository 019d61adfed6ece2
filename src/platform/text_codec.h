#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace nx {

// A character encoding that the system converts, for the encodings a document declares and the
// XML parser does not know itself (windows-1252, ISO-8859-15, Shift_JIS, ...). One implementation
// per system: iconv, or the Windows code pages.
class TextCodec {
 public:
  virtual ~TextCodec() = default;

  // The codec for the encoding `name` (as a declaration spells it, case-insensitive), or nullptr
  // when the system does not know it or cannot tell a character's length from its first byte
  // (stateful encodings, GB18030).
  static std::unique_ptr<TextCodec> open(std::string_view name);

  // The number of bytes (1 to 4) of every character that starts with `lead`, or 0 when no
  // character starts with it.
  virtual int lengthOf(unsigned char lead) const = 0;

  // The code point of the `length` bytes at `bytes`, or -1 when they are not a character.
  virtual int32_t decode(const char* bytes, int length) const = 0;
};

}  // namespace nx
