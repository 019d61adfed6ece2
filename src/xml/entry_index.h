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
class EntryIndex {
 public:
  EntryIndex() = default;
  EntryIndex(const XmlTree& tree, XmlTree::Id parent);

  XmlTree::Id parent() const { return parent_; }
  uint64_t size() const { return positions_.size(); }
  // The child at `pos` (< size()).
  XmlTree::Id at(uint64_t pos) const { return positions_[pos].node; }
  // Positions from 0, or -1 when there is none.
  int64_t firstElement(std::string_view name) const;
  int64_t last(std::string_view name) const;
  // The same for the name of the child at `pos` (< size()), without looking the name up.
  int64_t firstElementNamedAsAt(uint64_t pos) const { return names_[positions_[pos].name].first; }
  int64_t lastNamedAsAt(uint64_t pos) const { return names_[positions_[pos].name].last; }

 private:
  struct Position {
    XmlTree::Id node;
    uint32_t name;  // into names_
  };
  // 24 bytes: a large template has as many names as entries. The name's text is that of the
  // child at `last`.
  struct Name {
    uint64_t hash;
    int32_t first;  // first element of this name, -1 when only other nodes carry it
    int32_t last;
    std::string_view text(const EntryIndex& index) const;
  };
  const Name* find(std::string_view name) const;

  const XmlTree* tree_ = nullptr;
  XmlTree::Id parent_ = XmlTree::kNone;
  std::vector<Position> positions_;
  std::vector<Name> names_;
  std::vector<uint32_t> table_;  // open addressing: 0 empty, else 1 + index into names_
  // Readers ask for the same name many times in a row (PARAMETER under the root, row by row).
  mutable const Name* lastFound_ = nullptr;
};

}  // namespace nx
