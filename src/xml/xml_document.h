#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "xml/entry_index.h"
#include "xml/xml_tree.h"

namespace nx {

class XmlDocument;

// One node of a loaded document, read by the program's access rules:
//  - child(name) is the first child element of that name; a missing one reads as an empty element
//    (empty text, no content, no children). Nothing is added to the document.
//  - childAt(pos) counts every child node from 0, comments and text included.
//  - text() is the value of the single text child; an element without children reads "".
// A node stays valid while its document stays loaded.
class XmlNode {
 public:
  XmlNode() = default;

  // Throws ElementAccessError when this node cannot hold elements (a comment, a text).
  XmlNode child(std::string_view name) const;
  // Throws ListIndexError "Listenindex überschreitet das Maximum (pos)" outside 0 … childCount()-1.
  XmlNode childAt(int64_t pos) const;
  int64_t childCount() const;
  // childAt(pos).child(name).text() and child(entry).child(name).text().
  std::string_view childTextAt(int64_t pos, std::string_view name) const;
  std::string_view childTextByName(std::string_view entry, std::string_view name) const;
  // childAt(pos).name().
  std::string_view childNameAt(int64_t pos) const;
  // child(childAt(pos).name()).child(name).text(): a field of the first element that carries the
  // name of the child at `pos`.
  std::string_view sameNamedChildTextAt(int64_t pos, std::string_view name) const;
  // lastChildNamed(childAt(pos).name()).
  int64_t lastSameNamedAt(int64_t pos) const;
  // The position of the last child node whose name() equals `name`, or -1.
  int64_t lastChildNamed(std::string_view name) const;
  bool hasContent() const { return childCount() > 0; }
  // Throws ElementAccessError "Element "name" enthält keinen einzelnen Textknoten" when the node
  // holds anything but one text node. A text or CDATA node reads as its own text.
  std::string_view text() const;
  // The tag name of an element; "#text", "#cdata-section", "#comment" or the target of a
  // processing instruction for the other kinds, as DOM node names go.
  std::string_view name() const;
  bool isElement() const;
  // False for an element that a lookup by name did not find.
  bool exists() const { return id_ != XmlTree::kNone; }

 private:
  friend class XmlDocument;
  XmlNode(const XmlDocument* doc, XmlTree::Id id) : doc_(doc), id_(id) {}
  const XmlTree& tree() const;
  XmlNode missing(std::string_view name) const;

  const XmlDocument* doc_ = nullptr;
  XmlTree::Id id_ = XmlTree::kNone;  // kNone: missing
  // The name passed to child() for a missing node; refers to the caller's text.
  std::string_view missingName_;
};

// One of the program's XML document objects: closed, or loaded from a file. Loading reads the file
// in chunks through the conforming parser into a compact tree, and indexes the children of the
// root and of its PARAMETER element, which every reader goes through.
class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Closes the document, then loads `path`. Throws XmlLoadError (reason, "\nZeile: n\n", the
  // first 40 characters of the offending line); the document then stays closed.
  void load(const std::string& path);
  // The same from memory; `fileName` is what fileName() reports afterwards.
  void loadFromBuffer(std::string_view xml, const std::string& fileName = {});
  // Closing also clears the file name.
  void close();
  bool active() const { return active_; }
  const std::string& fileName() const { return fileName_; }
  // The document element. Only while active().
  XmlNode root() const;

  // The index of `parent`'s children: the root's and PARAMETER's, built when the document loads,
  // and any other parent's with many children, built when it is first asked for. nullptr for a
  // parent with few children, where a walk is cheaper.
  const EntryIndex* indexOf(XmlTree::Id parent) const;
  const XmlTree& tree() const { return tree_; }

 private:
  void adopt(XmlTree tree, const std::string& fileName);

  XmlTree tree_;
  EntryIndex rootChildren_;
  EntryIndex entries_;  // the children of the root's first PARAMETER element
  mutable std::unordered_map<XmlTree::Id, EntryIndex> others_;
  bool active_ = false;
  std::string fileName_;
};

}  // namespace nx
