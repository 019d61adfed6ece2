#pragma once

#include <cstddef>
#include <cstdint>

#include "xml/xml_tree.h"

namespace nx {

// Where a document's bytes come from. The parser takes them in chunks, so a file is never held
// in memory whole and a file that is no XML fails at its first bytes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `buffer`; 0 at the end. Throws XmlLoadError when reading fails.
  virtual size_t read(char* buffer, size_t size) = 0;
  // Back to the first byte, for the error excerpt; false when that cannot be done.
  virtual bool rewind() = 0;
};

// Parses a whole XML 1.0 document, strictly: anything not well-formed, a reference to an entity
// that is external or not declared, an encoding the system cannot convert, and entities that
// multiply the document beyond the parser's limits all throw XmlLoadError (reason, "\nZeile: "
// and the line as the file counts it, "\n" and the first 40 characters of that line). Nothing
// but `source` is ever read: external entities and DTDs are never loaded. The tree returned
// always has a document element.
//
// A document whose names and texts add up to more than `contentLimit` bytes is refused with a
// reason naming the limit, before memory runs out: far above any real template, but a file of
// gigabytes must not take the machine with it.
//
// A document nested deeper than kMaxDepth elements (the document element is level 1) is refused
// too: no template comes near it, and each open level costs the parser memory.
inline constexpr size_t kMaxDepth = 10000;
inline constexpr uint64_t kDocumentContentLimit = uint64_t{1} << 30;
XmlTree parseDocument(ByteSource& source, uint64_t contentLimit = kDocumentContentLimit);

}  // namespace nx
