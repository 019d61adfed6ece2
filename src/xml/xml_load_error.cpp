/*
 * Builds the XmlLoadError messages for failed loads. parserReason turns an expat error code into a
 * German reason. loadError adds the line number and an excerpt of at most 40 characters. formOf
 * picks how the source is encoded, and sourceLine uses that to recover the offending line.
 * sourceLine rewinds the source, splits it into lines, keeps at most kExcerptBytes of the wanted
 * line and decodes them to UTF-8. A failure while recovering the line yields an empty excerpt
 * instead of a second error.
 */
#include "xml/xml_load_error.h"

#include <expat.h>

#include <optional>
#include <vector>

#include "base/ascii.h"
#include "base/errors.h"
#include "base/utf8.h"
#include "platform/text_codec.h"
#include "xml/xml_parser.h"

namespace nx {

namespace {

constexpr int kExcerptCharacters = 40;
// Enough bytes for 40 characters in any form the parser reads (at most four bytes each).
constexpr size_t kExcerptBytes = 4 * kExcerptCharacters + 4;

std::string decodeLine(const std::vector<uint8_t>& units, const SourceForm& form);

// The line decoded; a line break that a codec produced would split the message, so it becomes "?".
std::string decode(const std::vector<uint8_t>& units, const SourceForm& form) {
  std::string line = decodeLine(units, form);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = '?';
  return line;
}

std::string decodeLine(const std::vector<uint8_t>& units, const SourceForm& form) {
  std::string out;
  switch (form.kind) {
    case SourceForm::Utf16Le:
    case SourceForm::Utf16Be: {
      bool le = form.kind == SourceForm::Utf16Le;
      auto unit = [&](size_t i) -> uint32_t {
        // A trailing odd byte is never read, because the loop needs two bytes per unit.
        return le ? units[i] | units[i + 1] << 8 : units[i] << 8 | units[i + 1];
      };
      for (size_t i = 0; i + 1 < units.size(); i += 2) {
        uint32_t u = unit(i);
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner becomes U+FFFD.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < units.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) < 0xE000) {
          u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
          i += 2;
        } else if (u >= 0xD800 && u < 0xE000) {
          u = 0xFFFD;
        }
        appendUtf8(out, u);
      }
      return out;
    }
    case SourceForm::Latin1:
      // Each byte becomes the code point of the same value, which also covers US-ASCII.
      for (uint8_t b : units) appendUtf8(out, b);
      return out;
    case SourceForm::Codec:
      for (size_t i = 0; i < units.size();) {
        int length = form.codec->lengthOf(units[i]);
        int32_t cp = -1;
        if (length > 0 && i + static_cast<size_t>(length) <= units.size())
          cp = form.codec->decode(reinterpret_cast<const char*>(&units[i]), length);
        // An unknown lead byte, a character cut by the end of the units, or a value outside
        // Unicode scalar values costs one byte and one U+FFFD, so decoding always moves forward.
        if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
          appendUtf8(out, 0xFFFD);
          ++i;
        } else {
          appendUtf8(out, static_cast<char32_t>(cp));
          i += static_cast<size_t>(length);
        }
      }
      return out;
    case SourceForm::Utf8:
      break;
  }
  std::string_view text(reinterpret_cast<const char*>(units.data()), units.size());
  for (size_t pos = 0; pos < text.size();) {
    if (std::optional<char32_t> cp = nextCodePoint(text, pos)) {
      appendUtf8(out, *cp);
    } else {
      // An undecodable byte is replaced and skipped alone, so the rest of the line still decodes.
      appendUtf8(out, 0xFFFD);
      ++pos;
    }
  }
  return out;
}

}  // namespace

const char* parserReason(int code) {
  // Codes not listed here read as an internal parser error.
  switch (static_cast<XML_Error>(code)) {
    case XML_ERROR_NO_MEMORY:
      return "Nicht genügend Speicher.";
    case XML_ERROR_SYNTAX:
      return "Syntaxfehler.";
    case XML_ERROR_NO_ELEMENTS:
      return "Das XML-Dokument muss ein Element der obersten Ebene enthalten.";
    case XML_ERROR_INVALID_TOKEN:
      return "Das Dokument ist nicht wohlgeformt: ungültiges Zeichen oder ungültige Markierung.";
    case XML_ERROR_UNCLOSED_TOKEN:
      return "Die Datei endet in einer unvollständigen Markierung.";
    case XML_ERROR_PARTIAL_CHAR:
      return "Die Datei endet in einem unvollständigen Zeichen.";
    case XML_ERROR_TAG_MISMATCH:
      return "Das Endtag stimmt nicht mit dem Starttag überein.";
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
      return "Ein Attribut kommt in einem Tag doppelt vor.";
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
      return "Nach dem Element der obersten Ebene folgt weiterer Inhalt.";
    case XML_ERROR_PARAM_ENTITY_REF:
      return "Unzulässiger Verweis auf eine Parameter-Entität.";
    case XML_ERROR_UNDEFINED_ENTITY:
      return "Verweis auf eine nicht deklarierte Entität.";
    case XML_ERROR_RECURSIVE_ENTITY_REF:
      return "Eine Entität verweist auf sich selbst.";
    case XML_ERROR_ASYNC_ENTITY:
      return "Eine Entität enthält unvollständige Markierungen.";
    case XML_ERROR_BAD_CHAR_REF:
      return "Der Zeichenverweis bezeichnet kein zulässiges Zeichen.";
    case XML_ERROR_BINARY_ENTITY_REF:
      return "Verweis auf eine nicht analysierte Entität.";
    case XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF:
      return "Verweis auf eine externe Entität in einem Attributwert.";
    case XML_ERROR_MISPLACED_XML_PI:
      return "Eine XML-Deklaration steht nicht am Anfang der Datei.";
    case XML_ERROR_UNKNOWN_ENCODING:
      return "Die Codierung der Datei wird nicht unterstützt.";
    case XML_ERROR_INCORRECT_ENCODING:
      return "Die in der XML-Deklaration angegebene Codierung passt nicht zur Datei.";
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
      return "Ein CDATA-Abschnitt wird nicht geschlossen.";
    case XML_ERROR_EXTERNAL_ENTITY_HANDLING:
      return "Verweis auf eine externe Entität: externe Entitäten werden nicht geladen.";
    case XML_ERROR_NOT_STANDALONE:
      return "Das Dokument ist nicht eigenständig.";
    case XML_ERROR_ENTITY_DECLARED_IN_PE:
      return "Eine Entität ist in einer Parameter-Entität deklariert.";
    case XML_ERROR_INCOMPLETE_PE:
      return "Eine Parameter-Entität ist unvollständig.";
    case XML_ERROR_XML_DECL:
      return "Fehlerhafte XML-Deklaration.";
    case XML_ERROR_TEXT_DECL:
      return "Fehlerhafte Textdeklaration.";
    case XML_ERROR_PUBLICID:
      return "Ungültiges Zeichen in einem öffentlichen Bezeichner.";
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH:
      return "Die Entitäten vervielfachen den Inhalt über die zulässige Grenze.";
    default:
      return "Interner Fehler des XML-Parsers.";
  }
}

XmlLoadError loadError(std::string_view reason, int64_t line, std::string_view lineText) {
  // Forty characters, not bytes: never cut a UTF-8 sequence.
  std::string excerpt;
  size_t at = 0;
  // Each pass takes a lead byte plus the continuation bytes after it, so 50 ASCII bytes keep 40,
  // while 40 two-byte characters keep all 80 bytes.
  for (int chars = 0; at < lineText.size() && chars < kExcerptCharacters; ++chars) {
    size_t end = at + 1;
    while (end < lineText.size() && (static_cast<unsigned char>(lineText[end]) & 0xC0) == 0x80)
      ++end;
    const std::string_view character = lineText.substr(at, end - at);
    const auto first = static_cast<unsigned char>(character[0]);
    // C0 controls and DEL are one byte; the C1 controls U+0080..U+009F are C2 80..C2 9F.
    const bool c0 = (first < 0x20 && first != '\t') || first == 0x7F;
    const bool c1 = character.size() == 2 && first == 0xC2 &&
                    static_cast<unsigned char>(character[1]) < 0xA0;
    // Controls would garble or break the message, so they become \x followed by the byte as
    // appendHexByte writes it; for C1 that is the second byte, so U+0085 gives 85. Tab stays as
    // is.
    if (c0 || c1) {
      excerpt += "\\x";
      appendHexByte(excerpt, c0 ? first : static_cast<uint8_t>(character[1]));
    } else {
      excerpt.append(character);
    }
    at = end;
  }
  std::string text(reason);
  text += "\nZeile: ";
  text += std::to_string(line);
  text += '\n';
  text += excerpt;
  return XmlLoadError(std::move(text), std::string(reason), line, std::move(excerpt));
}

SourceForm formOf(std::string_view head, std::string_view declared) {
  auto starts = [&](std::string_view prefix) { return head.substr(0, prefix.size()) == prefix; };
  // UTF-16 is recognised by its byte order mark or, without one, by a first '<' with a zero byte
  // after it (little-endian) or before it (big-endian).
  if (starts("\xFF\xFE") || starts(std::string_view("<\0", 2))) return {SourceForm::Utf16Le};
  if (starts("\xFE\xFF") || starts(std::string_view("\0<", 2))) return {SourceForm::Utf16Be};
  // Any other declaration, or none, decodes as UTF-8.
  if (equalsIgnoringAsciiCase(declared, "ISO-8859-1") ||
      equalsIgnoringAsciiCase(declared, "US-ASCII"))
    return {SourceForm::Latin1};
  return {SourceForm::Utf8};
}

std::string sourceLine(ByteSource& source, uint64_t line, const SourceForm& form) {
  try {
    if (!source.rewind()) return {};
    const bool wide = form.kind == SourceForm::Utf16Le || form.kind == SourceForm::Utf16Be;
    const size_t unitSize = wide ? 2 : 1;
    std::vector<uint8_t> units;  // of the line asked for
    std::vector<char> chunk(size_t{1} << 16);
    uint8_t carry[2];
    size_t carried = 0;
    uint64_t at = 1;
    bool first = true, afterCr = false;
    for (;;) {
      size_t got = source.read(chunk.data(), chunk.size());
      if (got == 0) break;
      size_t i = 0;
      // A UTF-8 byte order mark is skipped only at the start of the first chunk, so it is neither
      // text nor part of the excerpt.
      if (first && !wide && std::string_view(chunk.data(), got).substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;
      for (; i < got; ++i) {
        carry[carried++] = static_cast<uint8_t>(chunk[i]);
        // carry survives across chunks, so a UTF-16 unit split between two reads is still joined.
        if (carried < unitSize) continue;
        carried = 0;
        uint32_t u = !wide                              ? carry[0]
                     : form.kind == SourceForm::Utf16Le ? carry[0] | carry[1] << 8
                                                        : carry[0] << 8 | carry[1];
        bool wasFirst = first;
        first = false;
        if (wasFirst && wide && u == 0xFEFF) continue;
        if (u == '\n' && afterCr) {
          afterCr = false;
          continue;
        }
        afterCr = u == '\r';
        if (u == '\r' || u == '\n') {
          if (++at > line) return decode(units, form);
          continue;
        }
        if (at == line && units.size() < kExcerptBytes) {
          units.push_back(carry[0]);
          if (wide) units.push_back(carry[1]);
        }
      }
      // Once the wanted line's buffer is full nothing more can be added, so reading stops after
      // this chunk.
      if (at == line && units.size() >= kExcerptBytes) break;
    }
    // A line number past the end gives no excerpt; a last line without a closing break is decoded
    // here.
    if (at != line) return {};
    return decode(units, form);
  } catch (const Error&) {
    return {};
  }
}

}  // namespace nx
