// The floor nx-ipar crc is measured against: one conforming parse of the file with Debian's expat,
// read in the same chunks the core reads, with handlers that only count what they see.
#include <expat.h>

#include <cstdio>
#include <memory>

namespace {

struct Counts {
  unsigned long long elements = 0, textBytes = 0, comments = 0;
};

void XMLCALL onStart(void* data, const XML_Char*, const XML_Char**) {
  ++static_cast<Counts*>(data)->elements;
}
void XMLCALL onEnd(void*, const XML_Char*) {}
void XMLCALL onText(void* data, const XML_Char*, int length) {
  static_cast<Counts*>(data)->textBytes += static_cast<unsigned>(length);
}
void XMLCALL onComment(void* data, const XML_Char*) { ++static_cast<Counts*>(data)->comments; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_expat_parse FILE\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "rb");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  XML_Parser p = XML_ParserCreate(nullptr);
  Counts counts;
  XML_SetUserData(p, &counts);
  XML_SetElementHandler(p, onStart, onEnd);
  XML_SetCharacterDataHandler(p, onText);
  XML_SetCommentHandler(p, onComment);
  constexpr int kChunk = 1 << 18;
  bool last = false;
  while (!last) {
    void* buffer = XML_GetBuffer(p, kChunk);
    size_t got = buffer ? std::fread(buffer, 1, kChunk, f) : 0;
    last = got == 0;
    if (buffer == nullptr || XML_ParseBuffer(p, static_cast<int>(got), last) != XML_STATUS_OK) {
      std::fprintf(stderr, "%s: %s at line %lu\n", argv[1], XML_ErrorString(XML_GetErrorCode(p)),
                   static_cast<unsigned long>(XML_GetCurrentLineNumber(p)));
      return 1;
    }
  }
  std::fclose(f);
  XML_ParserFree(p);
  // Printed so that no compiler can drop the counting.
  std::printf("%llu elements, %llu text bytes, %llu comments\n", counts.elements, counts.textBytes,
              counts.comments);
  return 0;
}
