#include "xml/xml_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "xml/xml_load_error.h"
#include "support/byte_text.h"
#include "support/temp_folder.h"

namespace nx {
namespace {

// Loads an XML string; the document stays alive for the test.
class XmlTest : public ::testing::Test {
 protected:
  XmlNode load(std::string_view xml) {
    doc.loadFromBuffer(xml, "test.xml");
    return doc.root();
  }
  XmlDocument doc;
};

TEST_F(XmlTest, ChildByNameIsFirstMatchAndCaseSensitive) {
  XmlNode root = load("<R><A>1</A><a>x</a><A>2</A></R>");
  EXPECT_EQ(root.child("A").text(), "1");
  EXPECT_EQ(root.child("a").text(), "x");
}

TEST_F(XmlTest, MissingElementReadsEmptyWithoutContent) {
  XmlNode root = load("<R><A>1</A></R>");
  XmlNode missing = root.child("B");
  EXPECT_FALSE(missing.exists());
  EXPECT_EQ(missing.text(), "");
  EXPECT_FALSE(missing.hasContent());
  EXPECT_EQ(missing.childCount(), 0);
  EXPECT_EQ(missing.child("C").child("D").text(), "");
  EXPECT_EQ(missing.name(), "B");
}

TEST_F(XmlTest, PositionsCountCommentsButNotWhitespace) {
  XmlNode root = load("<R>\n  <A/>\n  <!-- note -->\n  <B>t</B>\n</R>");
  EXPECT_EQ(root.childCount(), 3);
  EXPECT_EQ(root.childAt(0).name(), "A");
  EXPECT_EQ(root.childAt(1).name(), "#comment");
  EXPECT_EQ(root.childAt(2).name(), "B");
}

TEST_F(XmlTest, PositionOutsideTheListNamesThePosition) {
  XmlNode root = load("<R><A/><B/></R>");
  struct Case {
    int64_t pos;
  } cases[] = {{2}, {-1}, {100}};
  for (const Case& c : cases) {
    try {
      root.childAt(c.pos);
      ADD_FAILURE() << "no error at " << c.pos;
    } catch (const ListIndexError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Listenindex überschreitet das Maximum (" + std::to_string(c.pos) + ")");
    }
  }
}

TEST_F(XmlTest, TextRules) {
  struct Case {
    const char* xml;
    const char* text;  // nullptr: the element-access error
  } cases[] = {
      {"<R><A>abc</A></R>", "abc"},
      {"<R><A></A></R>", ""},
      {"<R><A/></R>", ""},
      {"<R><A>   </A></R>", ""},
      {"<R><A> x </A></R>", " x "},
      {"<R><A>a &amp; &lt;b&gt;</A></R>", "a & <b>"},
      {"<R><A><![CDATA[<x>]]></A></R>", "<x>"},
      {"<R><A><B/></A></R>", nullptr},
      {"<R><A>x<B/></A></R>", nullptr},
      {"<R><A>x<!--c--></A></R>", nullptr},
      {"<R><A><!--c-->x</A></R>", nullptr},
      {"<R><A><!--c--></A></R>", nullptr},
  };
  for (const Case& c : cases) {
    XmlNode a = load(c.xml).child("A");
    if (c.text) {
      EXPECT_EQ(a.text(), c.text) << c.xml;
    } else {
      try {
        a.text();
        ADD_FAILURE() << "no error for " << c.xml;
      } catch (const ElementAccessError& e) {
        EXPECT_STREQ(e.what(), "Element \"A\" enthält keinen einzelnen Textknoten") << c.xml;
      }
    }
  }
}

TEST_F(XmlTest, ContentAndCountsIncludeTheTextNode) {
  XmlNode root = load("<R><A>x<B/>y</A><E></E><C><!--only--></C></R>");
  XmlNode a = root.child("A");
  EXPECT_EQ(a.childCount(), 3);
  EXPECT_EQ(a.childAt(0).name(), "#text");
  EXPECT_EQ(a.childAt(1).name(), "B");
  EXPECT_EQ(a.childAt(2).name(), "#text");
  EXPECT_TRUE(a.hasContent());
  EXPECT_FALSE(root.child("E").hasContent());
  EXPECT_TRUE(root.child("C").hasContent());
}

TEST_F(XmlTest, CommentCannotHoldElements) {
  XmlNode comment = load("<R><!--c--></R>").childAt(0);
  EXPECT_THROW(comment.child("CAPTION"), ElementAccessError);
}

// Large parents go through an index (the root's children from the load on, any other parent's
// once it is asked); it must keep first-match and last-match semantics.
TEST_F(XmlTest, LargeParentKeepsFirstAndLastMatch) {
  std::string children;
  for (int i = 0; i < 1000; ++i)
    children +=
        "<E" + std::to_string(i) + ">" + std::to_string(i) + "</E" + std::to_string(i) + ">";
  children += "<E5>second</E5><!--c--><E7>x</E7><!--d-->";
  for (bool nested : {false, true}) {
    XmlNode root = load(nested ? "<R><X>" + children + "</X></R>" : "<R>" + children + "</R>");
    XmlNode parent = nested ? root.child("X") : root;
    EXPECT_EQ(parent.childCount(), 1004) << nested;
    EXPECT_EQ(parent.child("E5").text(), "5") << nested;
    EXPECT_EQ(parent.child("E999").text(), "999") << nested;
    EXPECT_FALSE(parent.child("E1000").exists()) << nested;
    EXPECT_EQ(parent.lastChildNamed("E5"), 1000) << nested;
    EXPECT_EQ(parent.lastChildNamed("E7"), 1002) << nested;
    EXPECT_EQ(parent.lastChildNamed("#comment"), 1003) << nested;
    EXPECT_EQ(parent.lastChildNamed("none"), -1) << nested;
    EXPECT_EQ(parent.childAt(1001).name(), "#comment") << nested;
    EXPECT_EQ(parent.childAt(999).text(), "999") << nested;
    EXPECT_EQ(parent.sameNamedChildTextAt(1000, "X"), "") << nested;
    EXPECT_EQ(parent.lastSameNamedAt(5), 1000) << nested;
    EXPECT_THROW(parent.childAt(1004), ListIndexError) << nested;
    EXPECT_FALSE(parent.child("#comment").exists()) << nested;  // lookups by name find elements
  }
}

// Texts are kept in blocks; sizes around the block and large-text limits must read back whole,
// in order, also when many small texts fill several blocks between the large ones.
TEST_F(XmlTest, TextsOfEverySizeReadBackExactly) {
  const size_t sizes[] = {1, 15, 4095, 4096, 4097, 65535, 65536, 65537, 200000};
  std::string xml = "<R>";
  std::vector<std::string> texts;
  for (int round = 0; round < 3; ++round) {
    for (size_t size : sizes) {
      std::string text(size, static_cast<char>('a' + texts.size() % 26));
      text.back() = '#';
      for (int k = 0; k < 40; ++k) {  // small ones between, so blocks fill up
        texts.push_back("s" + std::to_string(texts.size()));
        xml += "<S>" + texts.back() + "</S>";
      }
      texts.push_back(text);
      xml += "<L>" + text + "</L>";
    }
  }
  xml += "</R>";
  XmlNode root = load(xml);
  ASSERT_EQ(root.childCount(), static_cast<int64_t>(texts.size()));
  for (size_t i = 0; i < texts.size(); ++i)
    ASSERT_EQ(root.childAt(static_cast<int64_t>(i)).text(), texts[i]) << "text " << i;
}

TEST_F(XmlTest, LoadErrorNamesReasonLineAndExcerpt) {
  try {
    load("<R>\n  <A>1</A>\n  <B>2</C>\n</R>");
    FAIL() << "no error";
  } catch (const XmlLoadError& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("\nZeile: 3\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "  <B>2</C>") << text;
  }
  EXPECT_FALSE(doc.active());
}

TEST_F(XmlTest, LoadErrorExcerptIsFortyCharacters) {
  std::string line = "<R><A>" + std::string(30, 'x') + "äöü" + std::string(30, 'y') + "</B></R>";
  try {
    load(line);
    FAIL() << "no error";
  } catch (const XmlLoadError& e) {
    std::string text = e.what();
    std::string excerpt = text.substr(text.rfind('\n') + 1);
    EXPECT_EQ(excerpt, "<R><A>" + std::string(30, 'x') + "äöü" + "y");
  }
}

// The excerpt quotes a line of any file, a binary one included: its control characters are written
// out, so that the line can neither drive a terminal nor show as unreadable glyphs; the forty
// characters are counted before that.
TEST(LoadError, ExcerptWritesControlCharactersOut) {
  const struct {
    const char* what;
    std::string line;
    std::string excerpt;
  } cases[] = {
      {"C0 controls", "<A>\x01\x1B[2J</A>", "<A>\\x01\\x1B[2J</A>"},
      {"NUL and DEL", std::string("a\0b\x7F", 4), "a\\x00b\\x7F"},
      {"C1 control", "x\xC2\x85y", "x\\x85y"},
      {"tab, no-break space, letters", "\tA\xC2\xA0\xC3\xA4\xE2\x82\xAC", "\tA\xC2\xA0\xC3\xA4\xE2\x82\xAC"},
      {"replacement character", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"forty characters before escaping", std::string(45, '\x02'), [] {
         std::string out;
         for (int i = 0; i < 40; ++i) out += "\\x02";
         return out;
       }()},
  };
  for (const auto& c : cases) {
    const XmlLoadError e = loadError("Grund.", 3, c.line);
    EXPECT_EQ(e.excerpt(), c.excerpt) << c.what;
    EXPECT_EQ(std::string(e.what()), "Grund.\nZeile: 3\n" + c.excerpt) << c.what;
    EXPECT_EQ(e.reason(), "Grund.") << c.what;
    EXPECT_EQ(e.line(), 3) << c.what;
  }
}

// The default error box adds a full stop; after a quoted line it would read as part of the file.
TEST(LoadError, ErrorBoxEndsWithTheLineNumber) {
  EXPECT_EQ(errorBoxText(loadError("Grund.", 7, "<A></B>")), "Grund.\n<A></B>\nZeile: 7.");
  // Without a quote the text is the load error's own, with the box's full stop rule.
  EXPECT_EQ(errorBoxText(loadError("Grund.", 0, "")), "Grund.\nZeile: 0\n");
  EXPECT_EQ(errorBoxText(Error("Wert")), "Wert.");
  EXPECT_EQ(errorBoxText(std::runtime_error("(x).")), "(x).");
}

// A token larger than many read chunks (the reader grows its chunk while one is unfinished):
// the token reads back whole, and an error after it still names its line and excerpt.
TEST_F(XmlTest, TokensLargerThanManyChunks) {
  std::string big(5 << 20, 'v');
  for (size_t i = 1000; i < big.size(); i += 65536) big[i] = '\n';  // lines inside the token
  const int64_t bigLines = std::count(big.begin(), big.end(), '\n');
  struct Case {
    const char* label;
    std::string before, after;  // around the big text
    bool readable;              // the access rules read it back as the first child's text
  } cases[] = {
      {"attribute value", "<A v=\"", "\"/>", false},
      {"text", "<A>", "</A>", true},
      {"comment", "<!--", "-->", false},
      {"CDATA section", "<A><![CDATA[", "]]></A>", true},
  };
  for (const Case& c : cases) {
    std::string part = c.before + big + c.after;
    XmlNode root = load("<R>\n" + part + "<B/></R>");
    EXPECT_EQ(root.childCount(), 2) << c.label;
    EXPECT_EQ(root.childAt(1).name(), "B") << c.label;
    if (c.readable) {
      EXPECT_TRUE(root.childAt(0).text() == big) << c.label;
    }
    try {
      load("<R>\n" + part + "\n<B></C></R>");
      ADD_FAILURE() << "no error after the " << c.label;
    } catch (const XmlLoadError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Das Endtag stimmt nicht mit dem Starttag überein.\nZeile: " +
                    std::to_string(3 + bigLines) + "\n<B></C></R>")
          << c.label;
    }
  }
}

TEST_F(XmlTest, EmptyAndGarbageInputFailToLoad) {
  for (std::string_view input :
       {std::string_view(""), std::string_view("   "), std::string_view("\0\x01\x02garbage", 10),
        std::string_view("<A>"), std::string_view("<!-- only a comment -->")}) {
    EXPECT_THROW(load(input), XmlLoadError) << "input size " << input.size();
    EXPECT_FALSE(doc.active());
  }
}

// Ten thousand levels read; one more is refused at the start tag that goes too deep, with the
// reader's own reason, its line and excerpt.
TEST_F(XmlTest, NestingDeeperThanTenThousandLevelsIsRefused) {
  auto deep = [](int depth) {
    std::string xml;
    for (int i = 1; i <= depth; ++i) xml += "<a" + std::to_string(i) + ">\n";
    for (int i = depth; i >= 1; --i) xml += "</a" + std::to_string(i) + ">";
    return xml;
  };
  XmlNode node = load(deep(10000));
  for (int level = 2; level <= 10000; ++level) node = node.child("a" + std::to_string(level));
  EXPECT_EQ(node.childCount(), 0);

  for (int depth : {10001, 200000}) {
    try {
      load(deep(depth));
      ADD_FAILURE() << "loaded " << depth << " levels";
    } catch (const XmlLoadError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Das Dokument ist tiefer als 10000 Ebenen verschachtelt; so tiefe Dokumente werden "
                "nicht gelesen.\nZeile: 10001\n<a10001>")
          << depth;
    }
    EXPECT_FALSE(doc.active());
  }
}

TEST(XmlFile, EncodingsLoadAlike) {
  std::string body = "<R><A>Grüße</A></R>";
  struct Case {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"utf-8", body},
      {"utf-8 with bom", "\xEF\xBB\xBF" + body},
      {"utf-16le bom", test::utf16(body, true, true)},
      {"utf-16be bom", test::utf16(body, false, true)},
      {"utf-16le no bom", test::utf16(body, true, false)},
  };
  const std::filesystem::path folder = test::uniqueTempFolder("nx_encoding_test");
  const std::filesystem::path path = folder / "encoded.xml";
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary) << c.bytes;
    XmlDocument doc;
    doc.load(path.string());
    EXPECT_EQ(doc.root().child("A").text(), "Grüße") << c.label;
    EXPECT_EQ(doc.fileName(), path.string());
  }
  std::filesystem::remove_all(folder);
}

TEST(XmlFile, UnreadableFilesFailWithALoadError) {
  const std::filesystem::path dir = test::uniqueTempFolder("nx_unreadable_test");
  XmlDocument doc;
  EXPECT_THROW(doc.load((dir / "missing.xml").string()), XmlLoadError);
  EXPECT_THROW(doc.load(dir.string()), XmlLoadError);
  std::ofstream(dir / "empty.xml");
  EXPECT_THROW(doc.load((dir / "empty.xml").string()), XmlLoadError);
  EXPECT_FALSE(doc.active());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nx
