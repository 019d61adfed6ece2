/*
 * Tests that readHelpContents turns a sitemap into a tree of HelpTopic entries, each with a name,
 * a local page and children. The outline helper flattens that tree into one string, so each case
 * of the table compares plain text. The entry helper builds the usual list item that most cases
 * are made of. The table covers markup variants, entities, nesting and malformed input, and a
 * second test checks that a very deep file loses no entry.
 */
#include "platform/help_contents.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nx::platform::HelpTopic;
using nx::platform::readHelpContents;

// The entries as one line: "name=local" each, children in brackets after their entry.
std::string outline(const std::vector<HelpTopic>& topics) {
  std::string text;
  for (const HelpTopic& topic : topics) {
    // The separator goes only between entries, so an empty list gives "", which is what the "not a
    // sitemap" and "nothing" cases expect.
    if (!text.empty()) text += ", ";
    text += topic.name + "=" + topic.local;
    // Recursion puts children in brackets after their parent: Tasks with children Open and Save
    // gives "Tasks=tasks.html [Open=open.html, Save=save.html#rules]".
    if (!topic.children.empty()) text += " [" + outline(topic.children) + "]";
  }
  return text;
}

// Name and local are pasted in unescaped, so a case can put raw entities or a '>' into a value and
// test how the reader decodes them.
std::string entry(const std::string& name, const std::string& local) {
  return R"(<LI><OBJECT type="text/sitemap"><param name="Name" value=")" + name +
         R"("><param name="Local" value=")" + local + R"("></OBJECT>)";
}

TEST(HelpContents, ReadsTheEntriesOfASitemap) {
  const struct {
    const char* what;
    std::string sitemap;
    std::string expected;
  } cases[] = {
      {"the form the help compiler reads",
       "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML><HEAD></HEAD><BODY>\n<UL>\n  " +
           entry("Start", "index.html") + "\n  " + entry("Messages", "messages.html") +
           "\n</UL>\n</BODY></HTML>",
       "Start=index.html, Messages=messages.html"},
      {"a list after an entry holds its children",
       "<UL>" + entry("Tasks", "tasks.html") + "<UL>" + entry("Open", "open.html") +
           entry("Save", "save.html#rules") + "</UL>" + entry("End", "end.html") + "</UL>",
       "Tasks=tasks.html [Open=open.html, Save=save.html#rules], End=end.html"},
      {"letter case of tags and names, single quotes and bare values",
       "<ul><li><object TYPE='Text/Sitemap'><PARAM NAME=name VALUE='Über'>"
       "<Param Name=LOCAL Value=ueber.html></object></ul>",
       "Über=ueber.html"},
      {"entities in values",
       "<UL>" +
           entry("Fish &amp; chips &lt;b&gt; &quot;q&quot; &#228;&#xE4; &amp", "a&amp;b.html") +
           "</UL>",
       "Fish & chips <b> \"q\" ää &amp=a&b.html"},
      {"a '>' inside a quoted value", "<UL>" + entry("1 > 0", "gt.html") + "</UL>",
       "1 > 0=gt.html"},
      {"a heading without a page",
       R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="Reference"></OBJECT>)"
       "<UL>" +
           entry("Messages", "messages.html") + "</UL></UL>",
       "Reference= [Messages=messages.html]"},
      {"the properties object and comments are no entries",
       R"(<OBJECT type="text/site properties"><param name="Name" value="Props"></OBJECT>)"
       "<!-- " +
           entry("Hidden", "hidden.html") + " --><UL>" + entry("Shown", "shown.html") + "</UL>",
       "Shown=shown.html"},
      {"the first Name and Local of an entry count",
       R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="First">)"
       R"(<param name="Name" value="Second"><param name="Local" value="a.html">)"
       R"(<param name="Local" value="b.html"></OBJECT></UL>)",
       "First=a.html"},
      {"an object without a name, an unclosed one at the end",
       R"(<UL><LI><OBJECT type="text/sitemap"><param name="Local" value="a.html"></OBJECT>)" +
           entry("Kept", "k.html") +
           R"(<LI><OBJECT type="text/sitemap"><param name="Name" value="Cut off">)",
       "Kept=k.html"},
      {"a stray end of list and a list that follows no entry",
       "</UL><UL><UL>" + entry("Deep", "d.html") + "</UL>" + entry("Next", "n.html") + "</UL>",
       "Deep=d.html, Next=n.html"},
      {"not a sitemap", "plain text < with a bracket", ""},
      {"nothing", "", ""},
  };
  // The case's description is streamed after a failure so that the failing case is named.
  for (const auto& c : cases) EXPECT_EQ(outline(readHelpContents(c.sitemap)), c.expected) << c.what;
}

// However deep a file nests, every entry is kept; the deepest lists are read as one.
TEST(HelpContents, KeepsEveryEntryOfADeeplyNestedFile) {
  std::string sitemap;
  const int depth = 10000;
  // Each step opens a new list after an entry and none is closed, so the result is 10000 "<UL>"
  // entry pairs, each one level deeper than the last.
  for (int i = 0; i < depth; ++i) sitemap += "<UL>" + entry("E" + std::to_string(i), "p.html");
  int count = 0;
  std::vector<HelpTopic> level = readHelpContents(sitemap);
  // An explicit stack of pointers walks the tree, so the test's own walk does not recurse 10000
  // levels. The pointers stay valid because level is not changed after reading.
  std::vector<const HelpTopic*> pending;
  for (const HelpTopic& topic : level) pending.push_back(&topic);
  while (!pending.empty()) {
    const HelpTopic* topic = pending.back();
    pending.pop_back();
    ++count;
    for (const HelpTopic& child : topic->children) pending.push_back(&child);
  }
  // The total is checked, not the shape, so an entry dropped at any depth fails.
  EXPECT_EQ(count, depth);
}

}  // namespace
