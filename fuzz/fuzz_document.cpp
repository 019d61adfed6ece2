// Loads a document in a declared encoding and with entities in its internal subset, from memory and
// from a file, and checks the tree and its entry index against the plain access rules.
//   byte 0: the declaration (none, or one of kEncodings); UTF-16 widens the body's bytes
//   byte 1: the document type declaration put before the body (none, or one of kDoctypes)
//   the rest: the body
// Findings besides crashes: the two loads disagree, a load error not laid out as rule 1 says, a
// text that is not UTF-8 or holds whitespace only, an index answer that differs from a walk.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/utf8.h"
#include "fuzz_support.h"
#include "xml/xml_document.h"

using namespace nx;

namespace {

const char* const kEncodings[] = {"UTF-8",        "UTF-16",      "ISO-8859-1", "US-ASCII",
                                  "windows-1252", "ISO-8859-15", "Shift_JIS",  "EUC-JP",
                                  "KOI8-R",       "latin1",      "x-unknown"};
const char* const kDoctypes[] = {
    "<!DOCTYPE T [<!ENTITY e \"LONG\"><!ENTITY be \"Big&#69;ndian\">]>",
    "<!DOCTYPE T [<!ENTITY e \"<a>x</a><!--c-->&#x20AC;\"><!ENTITY f \"&e;&e;\">]>",
    "<!DOCTYPE T [<!ENTITY e \"&f;\"><!ENTITY f \"&e;\">]>",
    "<!DOCTYPE T [<!ENTITY e SYSTEM \"/etc/hostname\">]>",
    "<!DOCTYPE T SYSTEM \"/etc/hostname\">",
    "<!DOCTYPE T [<!ENTITY % p SYSTEM \"/etc/hostname\"> %p; <!ENTITY e \"x\">]>",
    "<!DOCTYPE T [<!ENTITY e \"\n\"><!ATTLIST T a CDATA \"&e;\">]>",
};

std::optional<std::string> document(const uint8_t* data, size_t size) {
  if (size < 2) return std::nullopt;
  size_t encoding = data[0] % (std::size(kEncodings) + 1);
  size_t doctype = data[1] % (std::size(kDoctypes) + 1);
  std::string text;
  if (encoding > 0)
    text += std::string("<?xml version=\"1.0\" encoding=\"") + kEncodings[encoding - 1] + "\"?>";
  if (doctype > 0) text += kDoctypes[doctype - 1];
  text.append(reinterpret_cast<const char*>(data + 2), size - 2);
  if (encoding == 0 || std::string_view(kEncodings[encoding - 1]) != "UTF-16") return text;
  std::string wide = "\xFF\xFE";
  for (char c : text) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

// What a document answers through the access rules, for comparing two loads.
std::string shape(const XmlTree& tree, XmlTree::Id id, int depth = 0) {
  std::string out(tree.name(id));
  if (tree.kind(id) != NodeKind::Element) return out + "=" + std::string(tree.value(id));
  if (depth > 64) return out + "{...}";
  out += "{";
  for (XmlTree::Id c = tree.firstChild(id); c != XmlTree::kNone; c = tree.nextSibling(c))
    out += shape(tree, c, depth + 1) + ",";
  return out + "}";
}

void checkTexts(const XmlTree& tree, XmlTree::Id id, int depth = 0) {
  if (depth > 20000) return;
  for (XmlTree::Id c = tree.firstChild(id); c != XmlTree::kNone; c = tree.nextSibling(c)) {
    std::string_view text = tree.value(c);
    for (size_t pos = 0; pos < text.size();)
      fuzz::require(nextCodePoint(text, pos).has_value(), "a text that is not UTF-8", text);
    if (tree.kind(c) == NodeKind::Text)
      fuzz::require(text.find_first_not_of(" \t\r\n") != std::string_view::npos,
                    "a whitespace-only text became a node", text);
    if (tree.kind(c) == NodeKind::Element) checkTexts(tree, c, depth + 1);
  }
}

// The index of `parent` against walks over its children.
void checkIndex(const XmlDocument& doc, XmlTree::Id parent) {
  const XmlTree& tree = doc.tree();
  const EntryIndex* index = doc.indexOf(parent);
  fuzz::require(index != nullptr, "an indexed parent without its index");
  fuzz::require(index->size() == tree.childCount(parent), "index size differs from the count");
  std::vector<std::string> names = {"CRC",   "PARAMETER", "#text", "#comment", "#cdata-section",
                                    "VALUE", "x",         ""};
  for (uint64_t pos = 0; pos < index->size(); ++pos) {
    XmlTree::Id at = tree.childAt(parent, pos);
    fuzz::require(index->at(pos) == at, "index position differs from the walk");
    std::string_view name = tree.name(at);
    XmlTree::Id first = tree.firstElementNamed(parent, name);
    int64_t firstPos = index->firstElementNamedAsAt(pos);
    fuzz::require(
        first == XmlTree::kNone ? firstPos < 0 : firstPos >= 0 && index->at(firstPos) == first,
        "first element of a position's name differs", name);
    fuzz::require(index->lastNamedAsAt(pos) == tree.lastNamed(parent, name),
                  "last node of a position's name differs", name);
    if (names.size() < 64) names.emplace_back(name);
  }
  for (const std::string& name : names) {
    XmlTree::Id first = tree.firstElementNamed(parent, name);
    int64_t firstPos = index->firstElement(name);
    fuzz::require(
        first == XmlTree::kNone ? firstPos < 0 : firstPos >= 0 && index->at(firstPos) == first,
        "first element of a name differs", name);
    fuzz::require(index->last(name) == tree.lastNamed(parent, name), "last node of a name differs",
                  name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::MemFile file("document");
  std::optional<std::string> bytes = document(data, size);
  if (!bytes) return 0;

  XmlDocument fromFile, fromMemory;
  std::string fileError, memoryError;
  try {
    fromFile.load(file.hold(*bytes));
  } catch (const XmlLoadError& e) {
    fileError = e.what();
    fuzz::checkLoadErrorText(fileError);
  }
  try {
    fromMemory.loadFromBuffer(*bytes, "memory");
  } catch (const XmlLoadError& e) {
    memoryError = e.what();
  }
  fuzz::require(fileError == memoryError, "file and memory loads disagree",
                fileError + " / " + memoryError);
  fuzz::require(fromFile.active() == fileError.empty(), "a failed load left the document open");
  if (!fromFile.active()) return 0;

  const XmlTree& tree = fromFile.tree();
  fuzz::require(shape(tree, tree.root()) == shape(fromMemory.tree(), fromMemory.tree().root()),
                "file and memory trees differ");
  checkTexts(tree, tree.root());
  checkIndex(fromFile, tree.root());
  XmlTree::Id parameter = tree.firstElementNamed(tree.root(), "PARAMETER");
  if (parameter != XmlTree::kNone) checkIndex(fromFile, parameter);
  return 0;
}
