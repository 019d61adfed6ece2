#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace nx {

enum class NodeKind : uint8_t { Document, Element, Text, Cdata, Comment, Pi };

// A loaded document as the access rules see it: the document element and everything inside it,
// in document order (elements, texts, CDATA sections, comments, processing instructions), texts
// with their entities expanded and whitespace-only texts left out. Nodes are numbered; node 0 is
// the document and never anyone's child. Nothing changes after loading.
class XmlTree {
 public:
  using Id = uint32_t;
  static constexpr Id kNone = 0;

  XmlTree();
  XmlTree(XmlTree&&) noexcept;
  XmlTree& operator=(XmlTree&&) noexcept;
  ~XmlTree();

  // The document element, or kNone while there is none.
  Id root() const { return root_; }
  NodeKind kind(Id id) const {
    if ((id & kEmbedded) != 0) return NodeKind::Text;
    const Node& n = node(id);
    if (n.name < kBlockSize) return static_cast<NodeKind>(n.name);
    return (n.count & kPi) != 0 ? NodeKind::Pi : NodeKind::Element;
  }
  // The tag name of an element, the target of a processing instruction, else the DOM's
  // "#text", "#cdata-section", "#comment".
  std::string_view name(Id id) const;
  // The text of a text, CDATA section or comment, the data of a processing instruction.
  std::string_view value(Id id) const { return text(node(id & ~kEmbedded).value); }
  // Nodes are numbered in document order, so an element's first child node is the next one.
  Id firstChild(Id id) const {
    if ((id & kEmbedded) != 0) return kNone;
    const Node& n = node(id);
    if (isElementWithText(n)) return id | kEmbedded;
    return (n.count & ~kPi) != 0 ? id + 1 : kNone;
  }
  Id nextSibling(Id id) const {
    if ((id & kEmbedded) == 0) return node(id).next;
    Id element = id & ~kEmbedded;
    return (node(element).count & ~kPi) > 1 ? element + 1 : kNone;
  }
  uint32_t childCount(Id id) const { return (id & kEmbedded) != 0 ? 0 : node(id).count & ~kPi; }

  // The plain rules, child by child: the first child element named `name` (kNone when none), the
  // child at `pos` (kNone outside), the position of the last child node named `name` (-1).
  Id firstElementNamed(Id parent, std::string_view name) const;
  Id childAt(Id parent, uint64_t pos) const;
  int64_t lastNamed(Id parent, std::string_view name) const;

  // Building, for the parser, in document order: appends a node after `previous` (kNone: as the
  // first child) and copies `name` and `value`. Throws std::bad_alloc past 2^31 - 1 nodes, for a
  // name of 2^24 bytes or more, and past 4 GiB of text.
  Id append(Id parent, Id previous, NodeKind kind, std::string_view name, std::string_view value);
  static constexpr size_t kMaxNameLength = (size_t{1} << 24) - 1;
  void setRoot(Id id) { root_ = id; }

 private:
  // A stored text: its block (high 16 bits) and offset in it (low 16 bits), where its length
  // comes first (7 bits a byte, low bits first). 32 bits instead of a pointer and a length keep
  // a node at 16 bytes: a document of nothing but empty elements must not cost more than eight
  // times its size.
  using TextRef = uint32_t;
  static constexpr unsigned kOffsetBits = 16;
  static constexpr size_t kBlockSize = size_t{1} << kOffsetBits;

  // Block 0 holds only the empty text, so a name below kBlockSize is no text but the kind of a
  // node without a name (document, text, CDATA, comment). An element's value is its first child
  // when that is a text, kept in the element: most elements hold one text, and this halves the
  // nodes of a template. The text's Id is the element's | kEmbedded.
  struct Node {
    TextRef name;
    TextRef value;
    Id next;
    uint32_t count;  // of child nodes; kPi marks a processing instruction
  };
  static constexpr Id kEmbedded = 0x80000000u;
  static constexpr uint32_t kPi = 0x80000000u;
  static constexpr unsigned kNodeBits = 14;

  static bool isElementWithText(const Node& n) {
    return n.name >= kBlockSize && (n.count & kPi) == 0 && n.value != 0;
  }
  const Node& node(Id id) const { return nodes_[id >> kNodeBits][id & ((1u << kNodeBits) - 1)]; }
  Node& node(Id id) { return nodes_[id >> kNodeBits][id & ((1u << kNodeBits) - 1)]; }
  std::string_view text(TextRef ref) const {
    const auto* at = reinterpret_cast<const unsigned char*>(blocks_[ref >> kOffsetBits].get()) +
                     (ref & (kBlockSize - 1));
    size_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
      length |= static_cast<size_t>(*at & 0x7F) << shift;
      if ((*at++ & 0x80) == 0) break;
    }
    return {reinterpret_cast<const char*>(at), length};
  }
  TextRef store(std::string_view text);
  TextRef storeName(std::string_view name);

  // Nodes and texts live in blocks that never move, so that a large document grows without
  // copying what it holds.
  std::vector<std::unique_ptr<Node[]>> nodes_;
  uint64_t nodeCount_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockUsed_ = kBlockSize;  // of the last small-text block
  TextRef lastSmallBlock_ = 0;
  // The names stored last, by a cheap key: a template repeats the same few field names.
  struct KnownName {
    TextRef text = 0;
    size_t length = 0;
  };
  KnownName knownNames_[64];
  Id root_ = kNone;
};

}  // namespace nx
