#include <iconv.h>

#include <bit>
#include <cerrno>
#include <string>

#include "platform/text_codec.h"

namespace nx {

namespace {

class IconvCodec : public TextCodec {
 public:
  explicit IconvCodec(iconv_t cd) : cd_(cd) {}
  ~IconvCodec() override { iconv_close(cd_); }

  int lengthOf(unsigned char lead) const override { return lengths_[lead]; }

  int32_t decode(const char* bytes, int length) const override {
    int error = 0;
    int32_t cp = convert(bytes, static_cast<size_t>(length), error);
    return error == 0 ? cp : -1;
  }

  // Learns each lead byte's length by converting it alone and then with trail bytes. Returns false
  // when one lead byte starts characters of different lengths, which the parser cannot take.
  bool learnLengths() {
    for (int lead = 0; lead < 256; ++lead) {
      int length = probe(static_cast<unsigned char>(lead));
      if (length < 0) return false;
      lengths_[lead] = length;
    }
    return true;
  }

 private:
  // The code point, or error EILSEQ (not a character) or EINVAL (the start of a longer one).
  int32_t convert(const char* bytes, size_t length, int& error) const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // no state carried between characters
    char32_t out[2] = {0, 0};
    char* in = const_cast<char*>(bytes);
    size_t inLeft = length;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    if (iconv(cd_, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      error = errno == EINVAL ? EINVAL : EILSEQ;
      return -1;
    }
    // Some conversions hold a character back until they are flushed.
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
    if (inLeft != 0 || outLeft != sizeof out - sizeof(char32_t)) {
      error = EILSEQ;
      return -1;
    }
    error = 0;
    return static_cast<int32_t>(out[0]);
  }

  // 0: no character starts with `lead`; 1 to 4 its length; -1 ambiguous.
  int probe(unsigned char lead) const {
    char bytes[4] = {static_cast<char>(lead), 0, 0, 0};
    int error = 0;
    convert(bytes, 1, error);
    if (error == 0) return 1;
    if (error != EINVAL) return 0;
    // Trail bytes of each value in turn: one that completes a character fixes the length, one
    // that still asks for more leads to the next length.
    for (int length = 2; length <= 4; ++length) {
      bool complete = false, longer = false;
      for (int trail = 0; trail < 256; ++trail) {
        for (int k = 1; k < length; ++k) bytes[k] = static_cast<char>(trail);
        convert(bytes, static_cast<size_t>(length), error);
        complete = complete || error == 0;
        longer = longer || error == EINVAL;
      }
      if (complete && longer) return -1;
      if (complete) return length;
      if (!longer) return 0;
    }
    return 0;
  }

  iconv_t cd_;
  int lengths_[256] = {};
};

}  // namespace

std::unique_ptr<TextCodec> TextCodec::open(std::string_view name) {
  // UTF-32 in the machine's order, so that one code point is one char32_t.
  const char* target = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
  iconv_t cd = iconv_open(target, std::string(name).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  auto codec = std::make_unique<IconvCodec>(cd);
  if (!codec->learnLengths()) return nullptr;
  return codec;
}

}  // namespace nx
