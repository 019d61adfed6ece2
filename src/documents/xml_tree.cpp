/*
 * Holds a loaded XML document as numbered nodes in fixed-size blocks, with every name and value
 * text copied into a separate text arena so their addresses never change. append builds the tree
 * in document order: it takes the next free number, copies the texts with store, and links the
 * node as its parent's first child or after a given sibling. Children form singly linked lists
 * through first and next, with a count kept per parent. The readers walk those lists; node 0 is
 * created by the constructor as the document itself.
 */
#include "documents/xml_tree.h"

#include <cstring>
#include <new>

namespace nx {

namespace {
// Size of a shared text block, 262144 bytes; texts above a quarter of it (65536 bytes) get a block
// of their own.
constexpr size_t kTextBlock = size_t{1} << 18;
}  // namespace

// Node 0: parent and previous are kNone, and append skips linking for id kNone, so the document is
// never anyone's child.
XmlTree::XmlTree() { append(kNone, kNone, NodeKind::Document, {}, {}); }
XmlTree::XmlTree(XmlTree&&) noexcept = default;
XmlTree& XmlTree::operator=(XmlTree&&) noexcept = default;
XmlTree::~XmlTree() = default;

std::string_view XmlTree::name(Id id) const {
  const Node& n = node(id);
  switch (n.kind) {
    case NodeKind::Element:
    case NodeKind::Pi:
      return {n.name, n.nameLength};
    case NodeKind::Text:
      return "#text";
    case NodeKind::Cdata:
      return "#cdata-section";
    case NodeKind::Comment:
      return "#comment";
    case NodeKind::Document:
      break;
  }
  // Document breaks out of the switch and lands here.
  return "#document";
}

XmlTree::Id XmlTree::firstElementNamed(Id parent, std::string_view name) const {
  for (Id c = firstChild(parent); c != kNone; c = nextSibling(c)) {
    const Node& n = node(c);
    // Only elements match, byte for byte; texts, comments and processing instructions are skipped
    // even if their stored name would match.
    if (n.kind == NodeKind::Element && n.nameLength == name.size() &&
        std::memcmp(n.name, name.data(), name.size()) == 0)
      return c;
  }
  return kNone;
}

XmlTree::Id XmlTree::childAt(Id parent, uint64_t pos) const {
  // The bound check against the parent's count means the walk below never steps past the last
  // sibling; pos 0 gives the first child.
  if (pos >= childCount(parent)) return kNone;
  Id c = firstChild(parent);
  for (; pos > 0; --pos) c = nextSibling(c);
  return c;
}

int64_t XmlTree::lastNamed(Id parent, std::string_view name) const {
  int64_t found = -1, at = 0;
  // Counts every child kind and compares with name(), so "#text" or "#comment" match texts and
  // comments; a later match overwrites an earlier one.
  for (Id c = firstChild(parent); c != kNone; c = nextSibling(c), ++at)
    if (this->name(c) == name) found = at;
  return found;
}

const char* XmlTree::store(std::string_view text) {
  // Empty texts share a static literal and take no arena space.
  if (text.empty()) return "";
  if (text.size() > UINT32_MAX) throw std::bad_alloc();
  if (text.size() > textLeft_) {
    // A large text gets a block of its own; the current block keeps serving small ones.
    size_t size = text.size() > kTextBlock / 4 ? text.size() : kTextBlock;
    texts_.push_back(std::make_unique_for_overwrite<char[]>(size));
    char* block = texts_.back().get();
    // A small text that did not fit opens a fresh shared block and the rest of the old one stays
    // unused; a large text, e.g. 100000 bytes, gets an exact block and leaves textFree_ and
    // textLeft_ untouched.
    if (size != kTextBlock) {
      std::memcpy(block, text.data(), text.size());
      return block;
    }
    textFree_ = block;
    textLeft_ = size;
  }
  char* at = textFree_;
  std::memcpy(at, text.data(), text.size());
  textFree_ += text.size();
  textLeft_ -= text.size();
  return at;
}

XmlTree::Id XmlTree::append(Id parent, Id previous, NodeKind kind, std::string_view name,
                            std::string_view value) {
  // Keeps ids within uint32_t, so the highest id is UINT32_MAX - 1.
  if (nodeCount_ >= UINT32_MAX) throw std::bad_alloc();
  Id id = static_cast<Id>(nodeCount_);
  // A new block of 16384 nodes is added each time the id reaches the next block boundary, e.g. id
  // 16384 opens block 1.
  if ((id >> kNodeBits) == nodes_.size())
    nodes_.push_back(std::make_unique_for_overwrite<Node[]>(size_t{1} << kNodeBits));
  Node& n = node(id);
  n.name = store(name);
  n.nameLength = static_cast<uint32_t>(name.size());
  n.value = store(value);
  n.valueLength = static_cast<uint32_t>(value.size());
  n.first = n.next = kNone;
  n.count = 0;
  n.kind = kind;
  ++nodeCount_;
  // Only node 0 has id kNone; every other node is linked into its parent's child list and counted.
  if (id != kNone) {
    if (previous == kNone)
      node(parent).first = id;
    else
      node(previous).next = id;
    ++node(parent).count;
  }
  return id;
}

}  // namespace nx
