#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"

namespace nx {

class ByteSource;
class TextCodec;

// The parser's reason for one of its error codes, in the platform's language.
const char* parserReason(int code);

// The load error reason + "\nZeile: " + line + "\n" + the first 40 characters of lineText
// (UTF-8), with its control characters written as \xNN: a binary file's line must neither
// move a terminal's cursor nor show as unreadable glyphs. A tab stays a tab.
XmlLoadError loadError(std::string_view reason, int64_t line, std::string_view lineText);

// How the bytes of a source are characters, for the excerpt of a load error.
struct SourceForm {
  enum Kind { Utf8, Utf16Le, Utf16Be, Latin1, Codec } kind = Utf8;
  const TextCodec* codec = nullptr;  // for Codec
};

// The form of a source that starts with `head` (its first bytes) and declares `declared` ("" when
// its declaration was not read), when the parser needed no codec.
SourceForm formOf(std::string_view head, std::string_view declared);

// Line `line` (from 1) of `source` in UTF-8, at most 40 characters: a byte-order mark is no part
// of it, and CR, LF and CR LF each end a line. Bytes that are no character become U+FFFD. "" when
// the source has no such line or cannot be read again.
std::string sourceLine(ByteSource& source, uint64_t line, const SourceForm& form);

}  // namespace nx
