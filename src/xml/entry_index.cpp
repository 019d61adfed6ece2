/*
 * Indexes one parent's children by position and by name, so lookups avoid walking the children.
 * The constructor walks the children once. It records every kStride-th child and, for each
 * distinct name, one entry with the first element position and the last node position, reached
 * through an open-addressed hash table. at() and find() remember their last answer, so reading in
 * order or asking the same name again costs little.
 */
#include "xml/entry_index.h"

#include <cstring>

namespace nx {

namespace {

// Eight bytes at a time: entry names are long and many.
uint64_t hashOf(std::string_view s) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  size_t i = 0;
  // Whole eight-byte words are mixed first and the remaining 0 to 7 bytes go into tail, so a
  // 13-byte name takes one word and a 5-byte tail.
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, s.data() + i, s.size() - i);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

}  // namespace

// The table stays at most half full, so that a probe ends soon.
void EntryIndex::grow() {
  // Sizes are powers of two, starting at 16, so hash & mask picks a slot; every entry is placed
  // again because its slot depends on the size.
  std::vector<uint32_t> table(table_.empty() ? 16 : table_.size() * 2, 0);
  size_t mask = table.size() - 1;
  for (size_t i = 0; i < names_.size(); ++i) {
    size_t at = names_[i].hash & mask;
    while (table[at] != 0) at = (at + 1) & mask;
    table[at] = static_cast<uint32_t>(i + 1);
  }
  table_.swap(table);
}

EntryIndex::EntryIndex(const XmlTree& tree, XmlTree::Id parent) : tree_(&tree), parent_(parent) {
  size_ = tree.childCount(parent);
  every_.reserve((size_ + kStride - 1) / kStride);
  grow();
  int32_t pos = 0;
  for (XmlTree::Id c = tree.firstChild(parent); c != XmlTree::kNone; c = tree.nextSibling(c)) {
    if (pos % kStride == 0) every_.push_back(c);
    std::string_view name = tree.name(c);
    bool element = tree.kind(c) == NodeKind::Element;
    uint64_t h = hashOf(name);
    size_t mask = table_.size() - 1;
    size_t at = h & mask;
    while (table_[at] != 0) {
      const Name& e = names_[table_[at] - 1];
      if (e.hash == h && tree.name(e.node) == name) break;
      at = (at + 1) & mask;
    }
    if (table_[at] == 0) {
      names_.push_back({h, element ? pos : -1, pos, c});
      table_[at] = static_cast<uint32_t>(names_.size());
      // Keeps the table at most half full: with 16 slots, the ninth distinct name doubles it to
      // 32.
      if (names_.size() * 2 > table_.size()) grow();
    } else {
      Name& e = names_[table_[at] - 1];
      e.last = pos;
      if (element && e.first < 0) e.first = pos;
    }
    ++pos;
  }
}

XmlTree::Id EntryIndex::at(uint64_t pos) const {
  XmlTree::Id c;
  // A position up to seven past the previous answer walks on from it. Any other position starts at
  // the nearest stored child, so 19 starts at child 16 and takes three sibling steps.
  if (lastAt_ != XmlTree::kNone && pos >= lastPos_ && pos - lastPos_ < kStride) {
    c = lastAt_;
    for (uint64_t k = lastPos_; k < pos; ++k) c = tree_->nextSibling(c);
  } else {
    c = every_[pos / kStride];
    for (uint64_t k = pos % kStride; k > 0; --k) c = tree_->nextSibling(c);
  }
  lastPos_ = pos;
  lastAt_ = c;
  return c;
}

const EntryIndex::Name* EntryIndex::find(std::string_view name) const {
  if (lastFound_ != 0) {
    const Name& e = names_[lastFound_ - 1];
    // Checking the name alone is enough, since each distinct name has exactly one entry.
    if (tree_->name(e.node) == name) return &e;
  }
  if (table_.empty()) return nullptr;
  uint64_t h = hashOf(name);
  size_t mask = table_.size() - 1;
  for (size_t at = h & mask; table_[at] != 0; at = (at + 1) & mask) {
    const Name& e = names_[table_[at] - 1];
    if (e.hash == h && tree_->name(e.node) == name) {
      lastFound_ = table_[at];
      return &e;
    }
  }
  return nullptr;
}

int64_t EntryIndex::firstElement(std::string_view name) const {
  const Name* e = find(name);
  return e == nullptr ? -1 : e->first;
}

int64_t EntryIndex::last(std::string_view name) const {
  const Name* e = find(name);
  return e == nullptr ? -1 : e->last;
}

}  // namespace nx
