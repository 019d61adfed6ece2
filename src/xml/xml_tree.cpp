#include "xml/xml_tree.h"

#include <cstring>
#include <new>

namespace nx {

namespace {
// A text longer than this gets a block of its own.
constexpr size_t kLargeText = 1 << 12;
}  // namespace

XmlTree::XmlTree() {
  blocks_.push_back(std::make_unique<char[]>(1));
  append(kNone, kNone, NodeKind::Document, {}, {});
}
XmlTree::XmlTree(XmlTree&&) noexcept = default;
XmlTree& XmlTree::operator=(XmlTree&&) noexcept = default;
XmlTree::~XmlTree() = default;

std::string_view XmlTree::name(Id id) const {
  if ((id & kEmbedded) != 0) return "#text";
  const Node& n = node(id);
  switch (static_cast<NodeKind>(n.kind)) {
    case NodeKind::Element:
    case NodeKind::Pi:
      return {text(n.name), n.nameLength};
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
    if ((c & kEmbedded) != 0) continue;
    const Node& n = node(c);
    if (static_cast<NodeKind>(n.kind) == NodeKind::Element && n.nameLength == name.size() &&
        std::memcmp(text(n.name), name.data(), name.size()) == 0)
      return c;
  }
  return kNone;
}

XmlTree::Id XmlTree::childAt(Id parent, uint64_t pos) const {
  if (pos >= childCount(parent)) return kNone;
  Id c = firstChild(parent);
  for (; pos > 0; --pos) c = nextSibling(c);
  return c;
}

int64_t XmlTree::lastNamed(Id parent, std::string_view name) const {
  int64_t found = -1, at = 0;
  for (Id c = firstChild(parent); c != kNone; c = nextSibling(c), ++at)
    if (this->name(c) == name) found = at;
  return found;
}

XmlTree::TextRef XmlTree::store(std::string_view text) {
  if (text.empty()) return 0;
  if (text.size() > UINT32_MAX) throw std::bad_alloc();
  bool large = text.size() > kLargeText;
  if (large || text.size() > kBlockSize - blockUsed_) {
    if (blocks_.size() >= (size_t{1} << (32 - kOffsetBits))) throw std::bad_alloc();
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(large ? text.size() : kBlockSize));
    TextRef block = static_cast<TextRef>(blocks_.size() - 1) << kOffsetBits;
    if (large) {
      std::memcpy(blocks_.back().get(), text.data(), text.size());
      return block;
    }
    lastSmallBlock_ = block;
    blockUsed_ = 0;
  }
  TextRef ref = lastSmallBlock_ | static_cast<TextRef>(blockUsed_);
  std::memcpy(blocks_[lastSmallBlock_ >> kOffsetBits].get() + blockUsed_, text.data(), text.size());
  blockUsed_ += text.size();
  return ref;
}

XmlTree::TextRef XmlTree::storeName(std::string_view name) {
  if (name.empty()) return 0;
  size_t key = (name.size() * 31 + static_cast<unsigned char>(name[0]) * 7 +
                static_cast<unsigned char>(name.back())) &
               63;
  KnownName& known = knownNames_[key];
  if (known.length == name.size() && std::memcmp(text(known.text), name.data(), name.size()) == 0)
    return known.text;
  known.text = store(name);
  known.length = name.size();
  return known.text;
}

XmlTree::Id XmlTree::append(Id parent, Id previous, NodeKind kind, std::string_view name,
                            std::string_view value) {
  if (kind == NodeKind::Text && previous == kNone && parent != kNone) {
    Node& p = node(parent);
    p.value = store(value);
    p.valueLength = static_cast<uint32_t>(value.size());
    p.embedded = 1;
    ++p.count;
    return parent | kEmbedded;
  }
  if (nodeCount_ >= kEmbedded - 1 || name.size() > kMaxNameLength) throw std::bad_alloc();
  Id id = static_cast<Id>(nodeCount_);
  if ((id >> kNodeBits) == nodes_.size())
    nodes_.push_back(std::make_unique_for_overwrite<Node[]>(size_t{1} << kNodeBits));
  Node& n = node(id);
  n.name = storeName(name);
  n.nameLength = static_cast<uint32_t>(name.size());
  n.value = store(value);
  n.valueLength = static_cast<uint32_t>(value.size());
  n.first = n.next = kNone;
  n.count = 0;
  n.kind = static_cast<uint32_t>(kind);
  n.embedded = 0;
  ++nodeCount_;
  if (id != kNone) {
    if (previous == kNone || (previous & kEmbedded) != 0)
      node(parent).first = id;
    else
      node(previous).next = id;
    ++node(parent).count;
  }
  return id;
}

}  // namespace nx
