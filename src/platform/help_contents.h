#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nx::platform {

// One entry of a help file's table of contents: the text shown and the page it opens (an object
// path of the archive, possibly with "#anchor"; empty for a heading without a page of its own).
struct HelpTopic {
  std::string name;
  std::string local;
  std::vector<HelpTopic> children;
};

// The entries of a contents file (the HTML sitemap of an .hhc): every OBJECT of type
// "text/sitemap" with a "Name" is one entry, and a UL after it holds the entry's children. Tag,
// attribute and parameter names are read in any letter case; the entities of attribute values
// are decoded. Whatever else the text holds is skipped, so a damaged file gives fewer entries,
// never an error.
std::vector<HelpTopic> readHelpContents(std::string_view sitemap);

}  // namespace nx::platform
