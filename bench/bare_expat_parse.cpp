// The floor nx-ipar crc is measured against: one conforming parse of the file with Debian's expat,
// read in the same chunks the core reads, with handlers that only count what they see.
//   bare_expat_parse [--one-piece] FILE
// --one-piece hands expat the whole file in one call: no token is ever split, so no token is
// scanned twice. It is the floor for a file made of one huge token.
#include <expat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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
  bool onePiece = argc == 3 && std::strcmp(argv[1], "--one-piece") == 0;
  if (argc != 2 && !onePiece) {
    std::fprintf(stderr, "usage: bare_expat_parse [--one-piece] FILE\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    std::perror(path);
    return 1;
  }
  XML_Parser p = XML_ParserCreate(nullptr);
  Counts counts;
  XML_SetUserData(p, &counts);
  XML_SetElementHandler(p, onStart, onEnd);
  XML_SetCharacterDataHandler(p, onText);
  XML_SetCommentHandler(p, onComment);
  auto failed = [&] {
    std::fprintf(stderr, "%s: %s at line %lu\n", path, XML_ErrorString(XML_GetErrorCode(p)),
                 static_cast<unsigned long>(XML_GetCurrentLineNumber(p)));
    return 1;
  };
  if (onePiece) {
    std::vector<char> whole;
    char block[1 << 16];
    for (size_t got; (got = std::fread(block, 1, sizeof block, f)) > 0;)
      whole.insert(whole.end(), block, block + got);
    if (XML_Parse(p, whole.data(), static_cast<int>(whole.size()), XML_TRUE) != XML_STATUS_OK)
      return failed();
  } else {
    constexpr int kChunk = 1 << 18;
    bool last = false;
    while (!last) {
      void* buffer = XML_GetBuffer(p, kChunk);
      size_t got = buffer ? std::fread(buffer, 1, kChunk, f) : 0;
      last = got == 0;
      if (buffer == nullptr || XML_ParseBuffer(p, static_cast<int>(got), last) != XML_STATUS_OK)
        return failed();
    }
  }
  std::fclose(f);
  XML_ParserFree(p);
  // Printed so that no compiler can drop the counting.
  std::printf("%llu elements, %llu text bytes, %llu comments\n", counts.elements, counts.textBytes,
              counts.comments);
  return 0;
}
