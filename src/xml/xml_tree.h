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
    return (id & kEmbedded) != 0 ? NodeKind::Text : static_cast<NodeKind>(node(id).kind);
  }
  // The tag name of an element, the target of a processing instruction, else the DOM's
  // "#text", "#cdata-section", "#comment".
  std::string_view name(Id id) const;
  // The text of a text, CDATA section or comment, the data of a processing instruction.
  std::string_view value(Id id) const {
    const Node& n = node(id & ~kEmbedded);
    return {text(n.value), n.valueLength};
  }
  Id firstChild(Id id) const {
    if ((id & kEmbedded) != 0) return kNone;
    const Node& n = node(id);
    return n.embedded ? id | kEmbedded : n.first;
  }
  Id nextSibling(Id id) const {
    return (id & kEmbedded) != 0 ? node(id & ~kEmbedded).first : node(id).next;
  }
  uint32_t childCount(Id id) const { return (id & kEmbedded) != 0 ? 0 : node(id).count; }

  // The plain rules, child by child: the first child element named `name` (kNone when none), the
  // child at `pos` (kNone outside), the position of the last child node named `name` (-1).
  Id firstElementNamed(Id parent, std::string_view name) const;
  Id childAt(Id parent, uint64_t pos) const;
  int64_t lastNamed(Id parent, std::string_view name) const;

  // Building, for the parser: appends a node after `previous` (kNone: as the first child) and
  // copies `name` and `value`. Throws std::bad_alloc past 2^31 - 1 nodes, for a name of 2^24
  // bytes or more, and past 4 GiB of text.
  Id append(Id parent, Id previous, NodeKind kind, std::string_view name, std::string_view value);
  static constexpr size_t kMaxNameLength = (size_t{1} << 24) - 1;
  void setRoot(Id id) { root_ = id; }

 private:
  // A stored text: its block (high 16 bits) and offset in it (low 16 bits). 32 bits instead of a
  // pointer keep a node at 28 bytes; a template's tree is mostly nodes.
  using TextRef = uint32_t;
  static constexpr unsigned kOffsetBits = 16;
  static constexpr size_t kBlockSize = size_t{1} << kOffsetBits;

  struct Node {
    TextRef name;
    TextRef value;
    uint32_t valueLength;
    Id first;
    Id next;
    uint32_t count;
    uint32_t nameLength : 24;
    uint32_t kind : 7;
    // An element's first child is a text, kept in the element's value: most elements hold one
    // text, and this halves the nodes of a template. The text's Id is the element's | kEmbedded.
    uint32_t embedded : 1;
  };
  static constexpr Id kEmbedded = 0x80000000u;
  static constexpr unsigned kNodeBits = 14;

  const Node& node(Id id) const { return nodes_[id >> kNodeBits][id & ((1u << kNodeBits) - 1)]; }
  Node& node(Id id) { return nodes_[id >> kNodeBits][id & ((1u << kNodeBits) - 1)]; }
  const char* text(TextRef ref) const {
    return blocks_[ref >> kOffsetBits].get() + (ref & (kBlockSize - 1));
  }
  TextRef store(std::string_view text);
  TextRef storeName(std::string_view name);

  // Nodes and texts live in blocks that never move, so that a large document grows without
  // copying what it holds. Block 0 holds the empty text.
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
