/*
 * Keeps nodes as 16-byte records in blocks of 2^14, and texts, each behind its length, in 64 KiB
 * blocks, so nothing moves as the tree grows. The parser must append in document order. That order
 * makes an element's first non-text child id + 1 and lets a leading text live inside its element.
 * Reads resolve a TextRef by its block and offset.
 */
#include "xml/xml_tree.h"

#include <cstring>
#include <new>

namespace nx {

namespace {
// A text longer than this gets a block of its own.
constexpr size_t kLargeText = 1 << 12;
}  // namespace

// Block 0 is a single zero byte, the length of the empty text. Ref 0 therefore reads as "", and
// every other text has a ref of at least kBlockSize. The document then becomes node 0.
XmlTree::XmlTree() {
  blocks_.push_back(std::make_unique<char[]>(1));
  append(kNone, kNone, NodeKind::Document, {}, {});
}
XmlTree::XmlTree(XmlTree&&) noexcept = default;
XmlTree& XmlTree::operator=(XmlTree&&) noexcept = default;
XmlTree::~XmlTree() = default;

std::string_view XmlTree::name(Id id) const {
  switch (kind(id)) {
    case NodeKind::Element:
    case NodeKind::Pi:
      return text(node(id).name);
    case NodeKind::Text:
      return "#text";
    case NodeKind::Cdata:
      return "#cdata-section";
    case NodeKind::Comment:
      return "#comment";
    case NodeKind::Document:
      break;
  }
  return "#document";
}

XmlTree::Id XmlTree::firstElementNamed(Id parent, std::string_view name) const {
  for (Id c = firstChild(parent); c != kNone; c = nextSibling(c)) {
    if (kind(c) == NodeKind::Element && text(node(c).name) == name) return c;
  }
  return kNone;
}

XmlTree::Id XmlTree::childAt(Id parent, uint64_t pos) const {
  if (pos >= childCount(parent)) return kNone;
  Id c = firstChild(parent);
  for (; pos > 0; --pos) c = nextSibling(c);
  return c;
}

// Compares name(), so "#text" or "#comment" find the last node of that kind; positions count every
// child node from 0.
int64_t XmlTree::lastNamed(Id parent, std::string_view name) const {
  int64_t found = -1, at = 0;
  for (Id c = firstChild(parent); c != kNone; c = nextSibling(c), ++at)
    if (this->name(c) == name) found = at;
  return found;
}

XmlTree::TextRef XmlTree::store(std::string_view text) {
  if (text.empty()) return 0;
  if (text.size() > UINT32_MAX) throw std::bad_alloc();
  // Example: a 300-byte text (0x12C) gets the length bytes 0xAC 0x02, the low seven bits with the
  // continue bit set, then the rest.
  unsigned char length[5];
  size_t lengthBytes = 0;
  for (size_t rest = text.size(); lengthBytes == 0 || rest != 0; rest >>= 7)
    length[lengthBytes++] = static_cast<unsigned char>((rest & 0x7F) | (rest > 0x7F ? 0x80 : 0));
  const size_t size = lengthBytes + text.size();
  // A text above kLargeText gets a block of exactly its size and a ref with offset 0. Smaller
  // texts share 64 KiB blocks, which keeps each offset within 16 bits.
  bool large = text.size() > kLargeText;
  if (large || size > kBlockSize - blockUsed_) {
    if (blocks_.size() >= (size_t{1} << (32 - kOffsetBits))) throw std::bad_alloc();
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(large ? size : kBlockSize));
    TextRef block = static_cast<TextRef>(blocks_.size() - 1) << kOffsetBits;
    if (large) {
      std::memcpy(blocks_.back().get(), length, lengthBytes);
      std::memcpy(blocks_.back().get() + lengthBytes, text.data(), text.size());
      return block;
    }
    // A large block leaves lastSmallBlock_ as it was, so small texts keep filling the earlier
    // block.
    lastSmallBlock_ = block;
    blockUsed_ = 0;
  }
  TextRef ref = lastSmallBlock_ | static_cast<TextRef>(blockUsed_);
  char* at = blocks_[lastSmallBlock_ >> kOffsetBits].get() + blockUsed_;
  std::memcpy(at, length, lengthBytes);
  std::memcpy(at + lengthBytes, text.data(), text.size());
  blockUsed_ += size;
  return ref;
}

XmlTree::TextRef XmlTree::storeName(std::string_view name) {
  if (name.empty()) return 0;
  // Example key for "Speed": 5·31 + 'S'·7 + 'd' = 155 + 581 + 100 = 836, and 836 & 63 = 4. A slot
  // holding another name is overwritten, and that name is stored anew when it comes again.
  size_t key = (name.size() * 31 + static_cast<unsigned char>(name[0]) * 7 +
                static_cast<unsigned char>(name.back())) &
               63;
  KnownName& known = knownNames_[key];
  if (known.length == name.size() && text(known.text) == name) return known.text;
  known.text = store(name);
  known.length = name.size();
  return known.text;
}

XmlTree::Id XmlTree::append(Id parent, Id previous, NodeKind kind, std::string_view name,
                            std::string_view value) {
  // Never empty: the parser drops whitespace-only texts, so a value of 0 means "no text".
  if (kind == NodeKind::Text && previous == kNone && parent != kNone) {
    Node& p = node(parent);
    p.value = store(value);
    ++p.count;
    return parent | kEmbedded;
  }
  if (nodeCount_ >= kEmbedded - 1 || name.size() > kMaxNameLength) throw std::bad_alloc();
  Id id = static_cast<Id>(nodeCount_);
  if ((id >> kNodeBits) == nodes_.size())
    nodes_.push_back(std::make_unique_for_overwrite<Node[]>(size_t{1} << kNodeBits));
  Node& n = node(id);
  const bool named = kind == NodeKind::Element || kind == NodeKind::Pi;
  n.name = named ? storeName(name) : static_cast<TextRef>(kind);
  n.value = store(value);
  n.next = kNone;
  n.count = kind == NodeKind::Pi ? kPi : 0;
  ++nodeCount_;
  // A node appended with parent kNone, as the document element is, counts as a child of node 0.
  // After an embedded text no link is set, because nextSibling finds element + 1 from the count.
  if (id != kNone) {
    if (previous != kNone && (previous & kEmbedded) == 0) node(previous).next = id;
    ++node(parent).count;
  }
  return id;
}

}  // namespace nx
