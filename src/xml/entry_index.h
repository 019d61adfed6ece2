#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "xml/xml_tree.h"

namespace nx {

// The children of one parent by position and by name, built once when the document loads, so
// that a template's rows cost no walk. Answers exactly as the plain rules of XmlTree do:
// firstElement is the first child element of a name, last the last child node of a name
// (elements or not, by their node name).
//
// Memory grows with the distinct names, not with the children: a document of ten million empty
// children must not need an index larger than itself.
class EntryIndex {
 public:
  EntryIndex() = default;
  EntryIndex(const XmlTree& tree, XmlTree::Id parent);

  XmlTree::Id parent() const { return parent_; }
  uint64_t size() const { return size_; }
  // The child at `pos` (< size()); reading the children in order costs one step each.
  XmlTree::Id at(uint64_t pos) const;
  // Positions from 0, or -1 when there is none.
  int64_t firstElement(std::string_view name) const;
  int64_t last(std::string_view name) const;
  // The same for the name of the child at `pos` (< size()).
  int64_t firstElementNamedAsAt(uint64_t pos) const { return firstElement(tree_->name(at(pos))); }
  int64_t lastNamedAsAt(uint64_t pos) const { return last(tree_->name(at(pos))); }

 private:
  // Every kStride-th child is kept; the others are a few sibling steps away.
  static constexpr uint64_t kStride = 8;
  struct Name {
    uint64_t hash;
    int32_t first;  // first element of this name, -1 when only other nodes carry it
    int32_t last;
    XmlTree::Id node;  // a child that carries the name
  };
  const Name* find(std::string_view name) const;
  void grow();

  const XmlTree* tree_ = nullptr;
  XmlTree::Id parent_ = XmlTree::kNone;
  uint64_t size_ = 0;
  std::vector<XmlTree::Id> every_;  // the children at 0, kStride, 2 kStride, ...
  std::vector<Name> names_;
  std::vector<uint32_t> table_;  // open addressing: 0 empty, else 1 + index into names_
  // Readers ask for the same name many times in a row (PARAMETER under the root, row by row),
  // and read the children in order.
  mutable uint32_t lastFound_ = 0;  // 1 + index into names_, 0 none
  mutable uint64_t lastPos_ = 0;
  mutable XmlTree::Id lastAt_ = XmlTree::kNone;
};

}  // namespace nx
