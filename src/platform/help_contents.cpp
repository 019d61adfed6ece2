#include "platform/help_contents.h"

#include <cstdint>
#include <utility>

#include "base/ascii.h"
#include "base/utf8.h"

namespace nx::platform {
namespace {

// Lists nested deeper than this are read as one more entry of the deepest list: the pane shows
// them all the same, and nothing needs a stack as deep as the file is nested.
constexpr size_t kMaxDepth = 32;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }



// The code point of "#65" or "#x41"; 0 when the text is no character reference.
uint32_t characterReference(std::string_view entity) {
  if (entity.size() < 2 || entity[0] != '#') return 0;
  const bool hex = asciiLower(entity[1]) == 'x';
  std::string_view digits = entity.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return 0;
  uint32_t cp = 0;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && asciiLower(c) >= 'a' && asciiLower(c) <= 'f') digit = asciiLower(c) - 'a' + 10;
    if (digit < 0) return 0;
    cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  return cp;
}

std::string decodeEntities(std::string_view text) {
  static constexpr std::pair<std::string_view, uint32_t> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t semicolon = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    if (semicolon == std::string_view::npos || semicolon - i > 10) {
      out += text[i++];
      continue;
    }
    const std::string_view entity = text.substr(i + 1, semicolon - i - 1);
    uint32_t cp = characterReference(entity);
    for (const auto& [name, value] : kNamed)
      if (entity == name) cp = value;
    if (cp == 0) {
      out += text[i++];
      continue;
    }
    // A reference to no character (a surrogate, beyond U+10FFFF) shows as the replacement mark.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    appendUtf8(out, cp);
    i = semicolon + 1;
  }
  return out;
}

struct Tag {
  std::string name;  // in lower case, "/" first for an end tag
  std::vector<std::pair<std::string, std::string>> attributes;

  std::string_view attribute(std::string_view wanted) const {
    for (const auto& [name, value] : attributes)
      if (equalsIgnoringAsciiCase(name, wanted)) return value;
    return {};
  }
};

// The tag that starts at text[pos] ('<'); pos moves past its '>'. A '>' inside a quoted value
// does not end the tag.
Tag readTag(std::string_view text, size_t& pos) {
  Tag tag;
  size_t i = pos + 1;
  if (i < text.size() && text[i] == '/') {
    tag.name += '/';
    ++i;
  }
  while (i < text.size() && !isSpace(text[i]) && text[i] != '>' && text[i] != '/')
    tag.name += asciiLower(text[i++]);
  while (i < text.size()) {
    if (isSpace(text[i]) || text[i] == '/') {
      ++i;
      continue;
    }
    if (text[i] == '>') {
      ++i;
      break;
    }
    std::string name;
    while (i < text.size() && !isSpace(text[i]) && text[i] != '=' && text[i] != '>' &&
           text[i] != '/')
      name += text[i++];
    while (i < text.size() && isSpace(text[i])) ++i;
    std::string_view value;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && isSpace(text[i])) ++i;
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const size_t close = text.find(text[i], i + 1);
        const size_t end = close == std::string_view::npos ? text.size() : close;
        value = text.substr(i + 1, end - i - 1);
        i = close == std::string_view::npos ? end : end + 1;
      } else {
        const size_t start = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != '>') ++i;
        value = text.substr(start, i - start);
      }
    }
    if (!name.empty()) tag.attributes.emplace_back(std::move(name), decodeEntities(value));
  }
  pos = i;
  return tag;
}

}  // namespace

std::vector<HelpTopic> readHelpContents(std::string_view sitemap) {
  std::vector<HelpTopic> top;
  // The lists being filled, innermost last. Only the innermost one grows, so the pointers to the
  // ones around it stay valid.
  std::vector<std::vector<HelpTopic>*> lists{&top};
  bool inEntry = false;
  HelpTopic entry;
  for (size_t i = sitemap.find('<'); i < sitemap.size(); i = sitemap.find('<', i)) {
    if (sitemap.compare(i, 4, "<!--") == 0) {
      const size_t end = sitemap.find("-->", i + 4);
      i = end == std::string_view::npos ? sitemap.size() : end + 3;
      continue;
    }
    const Tag tag = readTag(sitemap, i);
    if (tag.name == "ul") {
      std::vector<HelpTopic>* current = lists.back();
      // A list that follows no entry belongs to the list around it.
      const bool nests = !current->empty() && lists.size() < kMaxDepth;
      lists.push_back(nests ? &current->back().children : current);
    } else if (tag.name == "/ul") {
      if (lists.size() > 1) lists.pop_back();
    } else if (tag.name == "object") {
      inEntry = equalsIgnoringAsciiCase(tag.attribute("type"), "text/sitemap");
      entry = {};
    } else if (tag.name == "param" && inEntry) {
      const std::string_view name = tag.attribute("name");
      const std::string_view value = tag.attribute("value");
      if (equalsIgnoringAsciiCase(name, "Name") && entry.name.empty()) entry.name = value;
      if (equalsIgnoringAsciiCase(name, "Local") && entry.local.empty()) entry.local = value;
    } else if (tag.name == "/object") {
      if (inEntry && !entry.name.empty()) lists.back()->push_back(std::move(entry));
      inEntry = false;
    }
  }
  return top;
}

}  // namespace nx::platform
