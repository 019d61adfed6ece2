#pragma once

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
  NodeKind kind(Id id) const { return node(id).kind; }
  // The tag name of an element, the target of a processing instruction, else the DOM's
  // "#text", "#cdata-section", "#comment".
  std::string_view name(Id id) const;
  // The text of a text, CDATA section or comment, the data of a processing instruction.
  std::string_view value(Id id) const {
    const Node& n = node(id);
    return {n.value, n.valueLength};
  }
  Id firstChild(Id id) const { return node(id).first; }
  Id nextSibling(Id id) const { return node(id).next; }
  uint32_t childCount(Id id) const { return node(id).count; }

  // The plain rules, child by child: the first child element named `name` (kNone when none), the
  // child at `pos` (kNone outside), the position of the last child node named `name` (-1).
  Id firstElementNamed(Id parent, std::string_view name) const;
  Id childAt(Id parent, uint64_t pos) const;
  int64_t lastNamed(Id parent, std::string_view name) const;

  // Building, for the parser: appends a node after `previous` (kNone: as the first child) and
  // copies `name` and `value`. Throws std::bad_alloc past 2^32 - 1 nodes.
  Id append(Id parent, Id previous, NodeKind kind, std::string_view name, std::string_view value);
  void setRoot(Id id) { root_ = id; }

 private:
  struct Node {
    const char* name;
    const char* value;
    uint32_t nameLength;
    uint32_t valueLength;
    Id first;
    Id next;
    uint32_t count;
    NodeKind kind;
  };
  // Nodes and texts live in blocks that never move, so that a large document grows without
  // copying what it holds and a text's address stays put.
  static constexpr unsigned kNodeBits = 14;
  const Node& node(Id id) const { return nodes_[id >> kNodeBits][id & ((1u << kNodeBits) - 1)]; }
  Node& node(Id id) { return nodes_[id >> kNodeBits][id & ((1u << kNodeBits) - 1)]; }
  const char* store(std::string_view text);

  std::vector<std::unique_ptr<Node[]>> nodes_;
  uint64_t nodeCount_ = 0;
  std::vector<std::unique_ptr<char[]>> texts_;
  char* textFree_ = nullptr;
  size_t textLeft_ = 0;
  Id root_ = kNone;
};

}  // namespace nx
