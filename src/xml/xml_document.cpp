/*
 * Loads XML from a file or from memory into an XmlTree and gives read access through lightweight
 * XmlNode handles. Loading first closes the document, then checks the path and parses through a
 * ByteSource. adopt() then indexes the root's children and those of the first PARAMETER element.
 * Other parents get an index the first time indexOf sees them with more than 32 children. Each
 * XmlNode method uses that index when there is one and asks the tree otherwise, and a name lookup
 * that finds nothing yields a node holding only the name asked for.
 */
#include "xml/xml_document.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/errors.h"
#include "platform/file_system.h"
#include "xml/xml_load_error.h"
#include "xml/xml_parser.h"

namespace nx {

namespace {

[[noreturn]] void fileError(const char* reason) {
  throw loadError(reason, 0, {});
}

class FileSource : public ByteSource {
 public:
  explicit FileSource(std::FILE* f) : f_(f) {}
  ~FileSource() override { std::fclose(f_); }
  size_t read(char* buffer, size_t size) override {
    size_t got = std::fread(buffer, 1, size, f_);
    if (got < size && std::ferror(f_)) fileError("Die Datei kann nicht gelesen werden.");
    return got;
  }
  bool rewind() override { return std::fseek(f_, 0, SEEK_SET) == 0; }

 private:
  std::FILE* f_;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  size_t read(char* buffer, size_t size) override {
    // at_ only grows by what was left, so at the end this is 0 and read returns 0.
    size_t n = std::min(size, bytes_.size() - at_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  bool rewind() override {
    at_ = 0;
    return true;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

ListIndexError outOfRange(int64_t pos) {
  return ListIndexError("Listenindex überschreitet das Maximum (" + std::to_string(pos) + ")");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// XmlNode

const XmlTree& XmlNode::tree() const { return doc_->tree(); }

XmlNode XmlNode::missing(std::string_view name) const {
  // The node keeps the document and the name but no id, so name() reports the name asked for,
  // isElement() is true and further child() calls stay missing.
  XmlNode m;
  m.doc_ = doc_;
  m.missingName_ = name;
  return m;
}

XmlNode XmlNode::child(std::string_view name) const {
  // Chaining through a missing node does not throw: child(a).child(b).text() reads "" when a is
  // absent.
  if (!exists()) return missing(name);
  if (!isElement()) {
    throw ElementAccessError("Knoten \"" + std::string(this->name()) +
                             "\" kann keine Elemente enthalten");
  }
  if (const EntryIndex* index = doc_->indexOf(id_)) {
    int64_t pos = index->firstElement(name);
    return pos < 0 ? missing(name) : XmlNode(doc_, index->at(static_cast<uint64_t>(pos)));
  }
  XmlTree::Id found = tree().firstElementNamed(id_, name);
  return found == XmlTree::kNone ? missing(name) : XmlNode(doc_, found);
}

XmlNode XmlNode::childAt(int64_t pos) const {
  // A missing node has childCount 0, so every position throws for it.
  if (pos < 0 || !exists() || pos >= childCount()) throw outOfRange(pos);
  if (const EntryIndex* index = doc_->indexOf(id_))
    return XmlNode(doc_, index->at(static_cast<uint64_t>(pos)));
  return XmlNode(doc_, tree().childAt(id_, static_cast<uint64_t>(pos)));
}

int64_t XmlNode::childCount() const { return exists() ? tree().childCount(id_) : 0; }

std::string_view XmlNode::childTextAt(int64_t pos, std::string_view name) const {
  return childAt(pos).child(name).text();
}

std::string_view XmlNode::childTextByName(std::string_view entry, std::string_view name) const {
  return child(entry).child(name).text();
}

std::string_view XmlNode::childNameAt(int64_t pos) const { return childAt(pos).name(); }

std::string_view XmlNode::sameNamedChildTextAt(int64_t pos, std::string_view name) const {
  XmlNode at = childAt(pos);
  if (const EntryIndex* index = doc_->indexOf(id_)) {
    int64_t first = index->firstElementNamedAsAt(static_cast<uint64_t>(pos));
    XmlNode entry =
        first < 0 ? missing(at.name()) : XmlNode(doc_, index->at(static_cast<uint64_t>(first)));
    return entry.child(name).text();
  }
  return child(at.name()).child(name).text();
}

int64_t XmlNode::lastSameNamedAt(int64_t pos) const {
  XmlNode at = childAt(pos);
  if (const EntryIndex* index = doc_->indexOf(id_))
    return index->lastNamedAsAt(static_cast<uint64_t>(pos));
  return lastChildNamed(at.name());
}

int64_t XmlNode::lastChildNamed(std::string_view name) const {
  if (!exists()) return -1;
  if (const EntryIndex* index = doc_->indexOf(id_)) return index->last(name);
  return tree().lastNamed(id_, name);
}

std::string_view XmlNode::text() const {
  if (!exists()) return {};
  const XmlTree& t = tree();
  switch (t.kind(id_)) {
    case NodeKind::Text:
    case NodeKind::Cdata:
      return t.value(id_);
    case NodeKind::Element: {
      // No children reads "", exactly one text or CDATA child reads its value, and anything else,
      // comments and processing instructions included, falls through to the error.
      uint32_t count = t.childCount(id_);
      if (count == 0) return {};
      XmlTree::Id only = t.firstChild(id_);
      NodeKind kind = t.kind(only);
      if (count == 1 && (kind == NodeKind::Text || kind == NodeKind::Cdata)) return t.value(only);
      break;
    }
    default:
      break;
  }
  throw ElementAccessError("Element \"" + std::string(name()) +
                           "\" enthält keinen einzelnen Textknoten");
}

std::string_view XmlNode::name() const { return exists() ? tree().name(id_) : missingName_; }

bool XmlNode::isElement() const { return !exists() || tree().kind(id_) == NodeKind::Element; }

// ---------------------------------------------------------------------------------------------
// XmlDocument

XmlDocument::XmlDocument() = default;
XmlDocument::~XmlDocument() = default;

void XmlDocument::close() {
  // Indexes refer to the tree, so all of them go with it, the lazily built ones included.
  tree_ = XmlTree();
  rootChildren_ = EntryIndex();
  entries_ = EntryIndex();
  others_.clear();
  active_ = false;
  fileName_.clear();
}

XmlNode XmlDocument::root() const { return XmlNode(this, tree_.root()); }

const EntryIndex* XmlDocument::indexOf(XmlTree::Id parent) const {
  if (parent == XmlTree::kNone) return nullptr;
  // The kNone check comes first because a default EntryIndex, as entries_ is when there is no
  // PARAMETER, has kNone as its parent.
  if (parent == entries_.parent()) return &entries_;
  if (parent == rootChildren_.parent()) return &rootChildren_;
  // Without an index, reading every child of a parent by position would cost a walk each.
  constexpr uint32_t kWalkLimit = 32;
  if (tree_.childCount(parent) <= kWalkLimit) return nullptr;
  auto it = others_.find(parent);
  // Pointers into an unordered_map stay valid while later parents are added, because rehashing
  // does not move elements.
  if (it == others_.end()) it = others_.emplace(parent, EntryIndex(tree_, parent)).first;
  return &it->second;
}

void XmlDocument::adopt(XmlTree tree, const std::string& fileName) {
  tree_ = std::move(tree);
  rootChildren_ = EntryIndex(tree_, tree_.root());
  int64_t parameter = rootChildren_.firstElement("PARAMETER");
  if (parameter >= 0)
    entries_ = EntryIndex(tree_, rootChildren_.at(static_cast<uint64_t>(parameter)));
  active_ = true;
  fileName_ = fileName;
}

void XmlDocument::load(const std::string& path) {
  // Closing first means a throw anywhere below leaves the document closed and without a file name.
  close();
  fs::FileSystem& files = fs::systemFiles();
  fs::PathStatus st = files.statusOf(path);
  if (st.error != 0) {
    int err = st.error;
    // A missing file, or a path through something that is not a folder, reads as not found; any
    // other status error reads as no access.
    fileError(err == ENOENT || err == ENOTDIR ? "Das System kann die angegebene Datei nicht finden."
                                              : "Auf die Datei kann nicht zugegriffen werden.");
  }
  if (st.folder) fileError("Der Pfad ist ein Ordner, keine Datei.");
  // A FIFO would block the program until a writer comes, a device may never end.
  constexpr const char* kNotAFile =
      "Der Pfad ist keine gewöhnliche Datei (eine Pipe, ein Gerät oder ein Socket).";
  if (!st.regular) fileError(kNotAFile);
  std::FILE* f = files.openForReading(path);
  if (f == nullptr)
    fileError(errno == ENODEV ? kNotAFile : "Auf die Datei kann nicht zugegriffen werden.");
  FileSource source(f);
  adopt(parseDocument(source), path);
}

void XmlDocument::loadFromBuffer(std::string_view xml, const std::string& fileName) {
  close();
  MemorySource source(xml);
  adopt(parseDocument(source), fileName);
}

}  // namespace nx
