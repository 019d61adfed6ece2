#include "xml/entry_index.h"

#include <cstring>

namespace nx {

namespace {

// Eight bytes at a time: entry names are long and many.
uint64_t hashOf(std::string_view s) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  size_t i = 0;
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

std::string_view EntryIndex::Name::text(const EntryIndex& index) const {
  return index.tree_->name(index.positions_[static_cast<size_t>(last)].node);
}

EntryIndex::EntryIndex(const XmlTree& tree, XmlTree::Id parent) : tree_(&tree), parent_(parent) {
  size_t count = tree.childCount(parent);
  positions_.reserve(count);
  names_.reserve(count);
  size_t capacity = 16;
  while (capacity < count * 2) capacity <<= 1;
  table_.assign(capacity, 0);
  size_t mask = capacity - 1;
  int32_t pos = 0;
  for (XmlTree::Id c = tree.firstChild(parent); c != XmlTree::kNone; c = tree.nextSibling(c)) {
    std::string_view name = tree.name(c);
    bool element = tree.kind(c) == NodeKind::Element;
    uint64_t h = hashOf(name);
    size_t at = h & mask;
    while (table_[at] != 0) {
      const Name& e = names_[table_[at] - 1];
      if (e.hash == h && e.text(*this) == name) break;
      at = (at + 1) & mask;
    }
    if (table_[at] == 0) {
      names_.push_back({h, element ? pos : -1, pos});
      table_[at] = static_cast<uint32_t>(names_.size());
    } else {
      Name& e = names_[table_[at] - 1];
      e.last = pos;
      if (element && e.first < 0) e.first = pos;
    }
    positions_.push_back({c, table_[at] - 1});
    ++pos;
  }
}

const EntryIndex::Name* EntryIndex::find(std::string_view name) const {
  if (lastFound_ != nullptr && lastFound_->text(*this) == name) return lastFound_;
  if (table_.empty()) return nullptr;
  uint64_t h = hashOf(name);
  size_t mask = table_.size() - 1;
  for (size_t at = h & mask; table_[at] != 0; at = (at + 1) & mask) {
    const Name& e = names_[table_[at] - 1];
    if (e.hash == h && e.text(*this) == name) {
      lastFound_ = &e;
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
