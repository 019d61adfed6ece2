// The compiled help as a reader meets it: every message the program can show is explained in its
// message index, and every page, link and picture of it is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/chm_archive.h"
#include "platform/help_contents.h"

namespace {

namespace fs = std::filesystem;
using nx::platform::ChmArchive;
using nx::platform::HelpTopic;

// The folders whose texts the window can show. The texts of `nx-ipar check` (template_check.cpp),
// `report` and `diff` (values_record.cpp, file_digest.cpp) and the findings of `verify`
// (set_findings.cpp) are the command line's own and are described on its page.
const char* const kMessageFolders[] = {"base", "xml", "model", "commands", "ui", "platform"};
const char* const kNotTheWindows[] = {"template_check.cpp", "values_record.cpp", "file_digest.cpp",
                                      "set_findings.cpp"};

// Texts of two or more words in those folders that are no message, each with the reason. Every
// other such text must appear in the message index: a new message fails this test until the help
// explains it, or until it is listed here as no message.
const std::map<std::string, const char*> kNotMessages = {
    {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Actual XML file to set the parameters-->\n",
     "declaration and comment written into a parameter set"},
    {"<IPAR_CRC />\n", "markup written into a parameter set"},
    {"  <PARAMETER />\n", "markup written into a parameter set"},
    {"  /  Parameter set: ", "status bar text naming the files"},
    {"Version 1.0.0.0 => First public version", "info window history"},
    {"Version 2.0.0.0 => Complete in English, Include template and parameter check",
     "info window history"},
    {"Version 2.0.0.1 => Bugfix-Update", "info window history"},
    {"Version 2.0.0.2 => Text reworked", "info window history"},
    {"Program name: ", "info window label, followed by the program file's name"},
    {"Description: Program for CRC-calculation of iParameter", "info window label"},
    {"Liberation Sans", "font name"},
    {"DejaVu Sans Condensed", "font name"},
    {"Open XML template", "menu item"},
    {"Open parameter set", "menu item"},
    {"Save parameter set", "menu item"},
    {"about NX_iParameter", "menu item"},
    {"Tool information:", "label"},
    {"Parameter set description", "label and dialog caption"},
    {"Please enter a description", "dialog prompt"},
    {"Generate CRC", "button"},
    {"iParameter-Template (.xml) (*.xml)", "file dialog filter"},
    {"iParameter-Parameter (.xml) (*.xml)", "file dialog filter"},
    {"iParameter (.xml) (*.xml)", "file dialog filter"},
    {"NX_iParameter  <", "window caption"},
    {"NX_iParameter Help", "help window caption"},
    {"Invalid data type for '", "registry error, shown as \"Windowsregistry acces Error\""},
    {"malformed version", "build-time check of the version number"},
    {"version part too large", "build-time check of the version number"},
    {"QHeaderView::section { font-weight: bold; padding-left: 3px; border: none; border-right: 1px "
     "solid gray; border-bottom: 1px solid gray; background: qlineargradient(x1:0, y1:0, x2:0, "
     "y2:1, stop:0 white, stop:1 silver); }",
     "style sheet"},
};

// The string literals of C++ source text, adjacent literals joined, escapes resolved; comments,
// character literals and #include lines skipped.
std::vector<std::string> stringLiterals(const std::string& text) {
  std::vector<std::string> literals;
  size_t endOfLast = std::string::npos;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "//") == 0 || (text[i] == '#' && text.compare(i, 8, "#include") == 0)) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
      continue;
    }
    if (text[i] == '\'') {
      for (++i; i < text.size() && text[i] != '\''; ++i)
        if (text[i] == '\\') ++i;
      ++i;
      continue;
    }
    if (text[i] != '"') {
      ++i;
      continue;
    }
    const size_t start = i;
    std::string literal;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] != '\\') {
        literal += text[i];
        continue;
      }
      const char escaped = text[++i];
      literal += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    }
    const bool adjacent =
        endOfLast != std::string::npos && text.find_first_not_of(" \t\r\n", endOfLast) == start;
    if (adjacent)
      literals.back() += literal;
    else
      literals.push_back(literal);
    endOfLast = ++i;
  }
  return literals;
}

// Blanks and line ends folded into single blanks, none at either end.
std::string folded(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The text of an HTML page as a reader sees it: tags dropped, the entities we write decoded.
std::string readableText(const std::string& html) {
  std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"},   {"&gt;", ">"},    {"&quot;", "\""},  {"&#39;", "'"},
      {"&nbsp;", " "}, {"&ndash;", "-"}, {"&middot;", "."}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), character);
  }
  return folded(text);
}

// A text a user reads: two or more words with letters. Single words are names and titles.
bool isText(const std::string& literal) {
  const std::string text = folded(literal);
  const bool letters = std::count_if(text.begin(), text.end(), [](char c) {
                         return std::isalpha(static_cast<unsigned char>(c)) != 0;
                       }) >= 2;
  return letters && text.find(' ') != std::string::npos;
}

struct Found {
  std::string text;
  std::string file;
};

std::vector<Found> windowTexts() {
  std::vector<Found> found;
  for (const char* folder : kMessageFolders) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(NX_SOURCE_DIR) / folder)) {
      const fs::path& path = entry.path();
      if (path.extension() != ".cpp" && path.extension() != ".h") continue;
      if (std::find(std::begin(kNotTheWindows), std::end(kNotTheWindows),
                    path.filename().string()) != std::end(kNotTheWindows))
        continue;
      std::ifstream in(path, std::ios::binary);
      std::stringstream content;
      content << in.rdbuf();
      for (const std::string& literal : stringLiterals(content.str()))
        if (isText(literal)) found.push_back({literal, path.filename().string()});
    }
  }
  return found;
}

class HelpContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    help = ChmArchive::open(NX_HELP_FILE);
    ASSERT_NE(help, nullptr) << NX_HELP_FILE;
  }
  std::string page(const std::string& name) { return help->read("/" + name).value_or(""); }

  std::unique_ptr<ChmArchive> help;
};

TEST(HelpMessageScan, FindsTheLiteralsOfSourceText) {
  const std::string source =
      "#include \"ui/not a message.h\"\n"
      "// \"a comment is no message\"\n"
      "/* \"nor is this one\" */\n"
      "char quote = '\"';\n"
      "throw Error(\"The file \\\"\" + path + \"\\\" could not be saved: \" + reason);\n"
      "const char* long_text = \"first half, \"\n"
      "                         \"second half\";\n"
      "f(\"one\", \"two\");\n";
  EXPECT_EQ(stringLiterals(source),
            (std::vector<std::string>{"The file \"", "\" could not be saved: ",
                                      "first half, second half", "one", "two"}));
  EXPECT_EQ(readableText("<td>Value is not in valid range. Min: <i>min</i>\n Max: "
                         "<i>max</i> &amp; &quot;more&quot;</td>"),
            "Value is not in valid range. Min: min Max: max & \"more\"");
}

TEST_F(HelpContentTest, EveryMessageOfTheWindowIsInTheMessageIndex) {
  const std::string index = readableText(page("messages.html"));
  ASSERT_FALSE(index.empty()) << "messages.html is missing from the help file";

  const std::vector<Found> texts = windowTexts();
  // The scan sees the messages it is there for.
  for (const char* known :
       {"Wrong parameter set", "Only integer are allowed", "Windowsregistry acces Error",
        "Ein Attribut kommt in einem Tag doppelt vor."}) {
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const Found& f) {
      return f.text == known;
    })) << known;
  }

  std::set<std::string> listedAndFound;
  for (const Found& f : texts) {
    if (kNotMessages.count(f.text)) {
      listedAndFound.insert(f.text);
      continue;
    }
    EXPECT_NE(index.find(folded(f.text)), std::string::npos)
        << "\"" << f.text << "\" (" << f.file
        << ") is not in help/messages.html: explain it there with its cause and remedy, or list "
           "it in kNotMessages if it is no message";
  }
  // A text that left the program leaves the list too.
  for (const auto& [text, why] : kNotMessages)
    EXPECT_TRUE(listedAndFound.count(text))
        << "\"" << text << "\" (" << why << ") is no longer in the sources";
}

// The pages the help project compiles, from its [FILES] list.
std::vector<std::string> projectPages() {
  std::ifstream project(fs::path(NX_HELP_SOURCE_DIR) / "NX_iParameter.hhp");
  std::vector<std::string> pages;
  bool files = false;
  for (std::string line; std::getline(project, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind('[', 0) == 0) files = line == "[FILES]";
    if (files && line.size() > 5 && line.substr(line.size() - 5) == ".html") pages.push_back(line);
  }
  return pages;
}

void collectPages(const std::vector<HelpTopic>& topics, std::multiset<std::string>& pages) {
  for (const HelpTopic& topic : topics) {
    pages.insert(topic.local.substr(0, topic.local.find('#')));
    collectPages(topic.children, pages);
  }
}

TEST_F(HelpContentTest, EveryPageLinkAndPictureIsThere) {
  const std::vector<std::string> pages = projectPages();
  ASSERT_GE(pages.size(), 10u);

  const std::regex reference("(href|src)=\"([^\"#]*)(#([^\"]*))?\"");
  for (const std::string& name : pages) {
    const std::string html = page(name);
    ASSERT_FALSE(html.empty()) << name;
    EXPECT_NE(html.find("<title>"), std::string::npos) << name;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), reference);
         it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[2].str().empty() ? name : (*it)[2].str();
      const std::optional<std::string> content = help->read("/" + target);
      ASSERT_TRUE(content.has_value()) << name << " refers to " << target;
      if ((*it)[4].matched) {
        const std::string anchor = "id=\"" + (*it)[4].str() + "\"";
        EXPECT_NE(content->find(anchor), std::string::npos)
            << name << " refers to " << target << "#" << (*it)[4].str();
      }
    }
  }
}

// A reader finds every page in the contents, once, and every entry there opens a page of the file.
TEST_F(HelpContentTest, TheContentsListEveryPageOnce) {
  const std::string file = help->contentsFile();
  ASSERT_EQ(file, "/contents.hhc");
  std::multiset<std::string> listed;
  collectPages(nx::platform::readHelpContents(help->read(file).value_or("")), listed);
  for (const std::string& page : projectPages())
    EXPECT_EQ(listed.count(page), 1u) << page << " is not listed once in contents.hhc";
  for (const std::string& page : listed)
    EXPECT_TRUE(help->read("/" + page).has_value()) << "contents.hhc lists " << page;
}

}  // namespace
