/*
 * Implements TextCodec with Windows code pages. open folds the declared name, looks it up in a
 * fixed table, and builds a codec whose length for each lead byte is learned once from the system
 * before any decoding. decode converts one character at a time to UTF-16 and joins a surrogate
 * pair into a single code point.
 */
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/text_codec.h"

namespace nx {

namespace {

// Declaration names and the code pages that convert them. Names compare without case, blanks,
// "-" and "_", so "ISO-8859-15", "iso8859_15" and "ISO_8859-15" meet one entry.
struct Known {
  const char* name;
  UINT codePage;
};
constexpr Known kKnown[] = {
    {"windows1250", 1250}, {"windows1251", 1251}, {"windows1252", 1252}, {"windows1253", 1253},
    {"windows1254", 1254}, {"windows1255", 1255}, {"windows1256", 1256}, {"windows1257", 1257},
    {"windows1258", 1258}, {"cp1250", 1250},      {"cp1251", 1251},      {"cp1252", 1252},
    {"cp1253", 1253},      {"cp1254", 1254},      {"cp1255", 1255},      {"cp1256", 1256},
    {"cp1257", 1257},      {"cp1258", 1258},      {"iso88591", 28591},   {"latin1", 28591},
    {"ascii", 20127},      {"usascii", 20127},    {"iso88592", 28592},   {"iso88593", 28593},
    {"iso88594", 28594},   {"iso88595", 28595},   {"iso88596", 28596},   {"iso88597", 28597},
    {"iso88598", 28598},   {"iso88599", 28599},   {"iso885913", 28603},  {"iso885915", 28605},
    {"latin2", 28592},     {"latin3", 28593},     {"latin4", 28594},     {"latin5", 28599},
    {"latin9", 28605},     {"koi8r", 20866},      {"koi8u", 21866},      {"ibm437", 437},
    {"cp437", 437},        {"ibm850", 850},       {"cp850", 850},        {"ibm852", 852},
    {"cp852", 852},        {"ibm866", 866},       {"cp866", 866},        {"windows874", 874},
    {"tis620", 874},       {"shiftjis", 932},     {"sjis", 932},         {"windows31j", 932},
    {"cp932", 932},        {"gb2312", 936},       {"gbk", 936},          {"cp936", 936},
    {"euckr", 949},        {"cp949", 949},        {"big5", 950},         {"cp950", 950},
    {"utf8", CP_UTF8},     {"macintosh", 10000},  {"macroman", 10000},
};

// Lowercases only ASCII letters, so "Shift_JIS" becomes "shiftjis"; all other bytes pass
// unchanged.
std::string folded(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

class CodePageCodec : public TextCodec {
 public:
  explicit CodePageCodec(UINT codePage) : codePage_(codePage) {}

  int lengthOf(unsigned char lead) const override { return lengths_[lead]; }

  int32_t decode(const char* bytes, int length) const override {
    wchar_t units[2];
    // MB_ERR_INVALID_CHARS makes bytes that are not a character fail with 0 units; a character
    // needing more than two units also fails, since the buffer holds two.
    int n = MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, bytes, length, units, 2);
    if (n == 1 && (units[0] < 0xD800 || units[0] > 0xDFFF)) return units[0];
    // A high then a low surrogate, such as D83D DE00, gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600; a lone surrogate gives -1.
    if (n == 2 && units[0] >= 0xD800 && units[0] < 0xDC00 && units[1] >= 0xDC00 &&
        units[1] < 0xE000)
      return 0x10000 + ((units[0] - 0xD800) << 10) + (units[1] - 0xDC00);
    return -1;
  }

  // Single-byte pages: one byte each. Double-byte pages: the system names the lead bytes. UTF-8
  // by its own rule. Other multi-byte pages (GB18030) mix lengths behind one lead byte.
  bool learnLengths() {
    CPINFO info;
    if (!GetCPInfo(codePage_, &info)) return false;
    for (int b = 0; b < 256; ++b) {
      char byte = static_cast<char>(b);
      int length = 1;
      if (codePage_ == CP_UTF8) {
        // UTF-8 lead bytes: 0x00 to 0x7F take one byte, 0xC2 to 0xDF two, 0xE0 to 0xEF three, 0xF0
        // to 0xF4 four; continuation bytes and 0xC0, 0xC1 and 0xF5 to 0xFF start nothing, so 0xE3
        // gives 3.
        length = b < 0x80 ? 1 : b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
      } else if (info.MaxCharSize == 2 && IsDBCSLeadByteEx(codePage_, static_cast<BYTE>(b))) {
        length = 2;
      } else if (info.MaxCharSize > 2) {
        return false;
      } else if (decode(&byte, 1) < 0) {
        length = 0;
      }
      lengths_[b] = length;
    }
    return true;
  }

 private:
  UINT codePage_;
  int lengths_[256] = {};
};

}  // namespace

std::unique_ptr<TextCodec> TextCodec::open(std::string_view name) {
  std::string key = folded(name);
  for (const Known& k : kKnown) {
    // A matching name whose page is not installed is passed over, and the search ends in nullptr.
    if (key != k.name || !IsValidCodePage(k.codePage)) continue;
    auto codec = std::make_unique<CodePageCodec>(k.codePage);
    // A page that learnLengths rejects gives nullptr at once, without trying the remaining
    // entries.
    if (!codec->learnLengths()) return nullptr;
    return codec;
  }
  return nullptr;
}

}  // namespace nx
