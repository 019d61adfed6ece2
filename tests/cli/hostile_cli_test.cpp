// nx-ipar itself, run as a separate process on files a user might hand it: each run must end with
// exit status 2 and a clear message on stderr, or with status 0 and the correct CRC.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/byte_text.h"
#include "support/hostile_process.h"
#include "support/temp_folder.h"
#include "support/template_fixture.h"

namespace nx {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = NX_IPAR;

// The worked example, CRC 548538125, with `firstName` and `caption` for its first row.
std::string workedTemplate(const std::string& firstName = "B", const std::string& caption = "c") {
  std::vector<test::Entry> entries = test::workedEntries();
  entries[0].name = firstName;
  entries[0].caption = caption;
  return test::templateXml(entries, "BigEndian");
}

// The CRC the program shows, computed bit by bit from its definition (reflected polynomial
// 0xEDB88320, start 0xFFFFFFFF, no final xor), not from the program's table.
class ReferenceCrc {
 public:
  void feed(uint8_t byte) {
    reg_ ^= byte;
    for (int bit = 0; bit < 8; ++bit) reg_ = (reg_ & 1) ? (reg_ >> 1) ^ 0xEDB88320u : reg_ >> 1;
  }
  void feedBigEndian(int64_t value, int width) {
    for (int k = width - 1; k >= 0; --k)
      feed(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * k)));
  }
  uint32_t value() const { return reg_; }

 private:
  uint32_t reg_ = 0xFFFFFFFFu;
};

class HostileCliTest : public test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::permissions(dir, fs::perms::all);  // the unprivileged child writes its output here
  }

  std::string write(const std::string& name, const std::string& content) {
    return put(name, content);
  }
  test::ProgramResult crc(const std::string& path, bool withoutRoot = false) {
    return test::runProgram(kProgram, {"crc", path}, dir.string(), withoutRoot);
  }
};

TEST_F(HostileCliTest, EachFileEndsInAMessageOrTheCorrectCrc) {
  fs::create_directories(dir / "folder.xml");
  std::string gone = write("gone.xml", workedTemplate());
  fs::remove(gone);
  // CAPTION is at level 4: 9,996 levels inside it make the deepest template that reads.
  std::string nested(9996 * 3, ' ');
  for (size_t i = 0; i < nested.size(); i += 3) nested.replace(i, 3, "<n>");
  std::string nestedClose;
  for (int i = 0; i < 9996; ++i) nestedClose += "</n>";
  const std::string tooDeep =
      "Das Dokument ist tiefer als 10000 Ebenen verschachtelt; so tiefe Dokumente werden nicht "
      "gelesen.\nZeile: 1\n";
  const std::string longName = "N" + std::string(9999, 'x');

  struct Case {
    std::string label;
    std::string path;
    int status;
    std::string out;
    std::string err;  // stderr, exactly
  } cases[] = {
      {"a folder", (dir / "folder.xml").string(), 2, "",
       "Der Pfad ist ein Ordner, keine Datei.\nZeile: 0\n\n"},
      {"vanished", gone, 2, "", "Das System kann die angegebene Datei nicht finden.\nZeile: 0\n\n"},
      {"0 bytes", write("empty.xml", ""), 2, "",
       "Das XML-Dokument muss ein Element der obersten Ebene enthalten.\nZeile: 1\n\n"},
      {"UTF-16", write("utf16.xml", test::utf16(workedTemplate())), 0, "548538125\n", ""},
      {"byte-order mark", write("bom.xml", "\xEF\xBB\xBF" + workedTemplate()), 0, "548538125\n",
       ""},
      {"nested caption", write("nested.xml", workedTemplate("B", nested + nestedClose)), 2, "",
       "Element \"CAPTION\" enthält keinen einzelnen Textknoten.\n"},
      {"nested one level too deep",
       write("deeper.xml", workedTemplate("B", "<n>" + nested + nestedClose + "</n>")), 2, "",
       tooDeep + workedTemplate().substr(0, 40) + ".\n"},
      {"nested, never closed", write("open.xml", nested), 2, "",
       "Die Datei endet, bevor das Element \"n\" geschlossen ist.\nZeile: 1\n" +
           nested.substr(0, 40) + ".\n"},
      {"nested far too deep, never closed", write("open2.xml", nested + nested + nested), 2, "",
       tooDeep + nested.substr(0, 40) + ".\n"},
      {"long element name", write("long.xml", workedTemplate(longName)), 0, "548538125\n", ""},
  };
  for (const Case& c : cases) {
    test::ProgramResult r = crc(c.path);
    EXPECT_EQ(r.status, c.status) << c.label << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.label;
    EXPECT_EQ(r.err, c.err) << c.label;
  }
}

TEST_F(HostileCliTest, FileWithoutReadPermission) {
  std::string path = write("locked.xml", workedTemplate());
  ::chmod(path.c_str(), 0);
  // Root reads any file: the program then runs as an ordinary user, whom the bits do stop.
  test::ProgramResult r = crc(path, /*withoutRoot=*/::geteuid() == 0);
  if (r.status == 126)
    GTEST_SKIP() << "running as root, and a child process cannot give up root's rights";
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Auf die Datei kann nicht zugegriffen werden.\nZeile: 0\n\n");
}

TEST_F(HostileCliTest, TwoHundredMegabyteTemplate) {
  constexpr uintmax_t kSize = 200u << 20;
  const std::string padding(900, 'p');
  struct Type {
    const char* name;
    int width;
  } const types[] = {{"LONG", 4},   {"INT", 2},  {"BYTE", 1},
                     {"DOUBLE", 8}, {"BOOL", 1}, {"STRING", 0}};

  std::string path = (dir / "huge.xml").string();
  ReferenceCrc reference;
  {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<T>\n<CRC><VENDOR>NORVEXA</VENDOR>"
           "<ENDIAN>BigEndian</ENDIAN><DEFAULT>1</DEFAULT></CRC>\n<PARAMETER>\n";
    std::string entry;
    for (uint64_t i = 0; static_cast<uintmax_t>(out.tellp()) < kSize; ++i) {
      const Type& type = types[i % std::size(types)];
      int64_t value = static_cast<int64_t>((i * 2654435761u) % 4000000) - 2000000;
      bool isBool = std::string(type.name) == "BOOL";
      std::string text = isBool ? (i % 4 ? "On" : "Off") : std::to_string(value);
      entry = "<P" + std::to_string(i) + "><CAPTION>Parameter " + std::to_string(i) +
              "</CAPTION><DEFAULT>" + text + "</DEFAULT><TYPE>" + type.name +
              "</TYPE><MIN>Off</MIN><MAX>On</MAX><ENABLE>Yes</ENABLE><TOOLTIP>" + padding +
              "</TOOLTIP></P" + std::to_string(i) + ">\n";
      out << entry;
      if (isBool)
        reference.feed(text == "On" ? 1 : 0);
      else
        reference.feedBigEndian(value, type.width);
    }
    out << "</PARAMETER>\n</T>\n";
  }
  ASSERT_GE(fs::file_size(path), kSize);

  test::ProgramResult r = crc(path);
  fs::remove(path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, std::to_string(reference.value()) + "\n");
}

// Whatever the file holds, reading it must not take more than 8 times its size + 64 MiB. The
// files are as dense in what costs the reader memory as XML allows: one node every few bytes,
// one token as large as the file, nesting as deep as the bytes allow.
TEST_F(HostileCliTest, PeakMemoryStaysWithinEightTimesTheFileSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory is no figure of the program's own";
#endif
  auto repeat = [](const std::string& part, size_t times) {
    std::string text;
    text.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i) text += part;
    return text;
  };
  const size_t kBig = size_t{32} << 20;
  const std::string kTooDeep =
      "Das Dokument ist tiefer als 10000 Ebenen verschachtelt; so tiefe Dokumente werden nicht "
      "gelesen.";
  struct Case {
    std::string label;
    std::function<std::string()> content;
    std::string errStart;  // what stderr begins with: the file is no template, or too deep
  } cases[] = {
      {"10^7 empty elements", [&] { return "<T>" + repeat("<a/>", 10000000) + "</T>"; }, ""},
      {"10^7 texts between empty elements",
       [&] { return "<T>" + repeat("x<a/>", 10000000) + "</T>"; }, ""},
      {"10^7 empty comments", [&] { return "<T>" + repeat("<!---->", 10000000) + "</T>"; }, ""},
      {"10^7 empty CDATA sections",
       [&] { return "<T>" + repeat("<![CDATA[]]>", 10000000) + "</T>"; }, ""},
      {"10^7 empty processing instructions",
       [&] { return "<T>" + repeat("<?a?>", 10000000) + "</T>"; }, ""},
      {"5,000,000 nested elements",
       [&] { return repeat("<a>", 5000000) + repeat("</a>", 5000000); }, kTooDeep},
      {"one attribute value of 32 MiB", [&] { return "<T a=\"" + std::string(kBig, 'v') + "\"/>"; },
       ""},
      {"one text of 32 MiB", [&] { return "<T>" + std::string(kBig, 'v') + "</T>"; }, ""},
      {"one comment of 32 MiB", [&] { return "<T><!--" + std::string(kBig, 'v') + "--></T>"; }, ""},
  };
  for (const Case& c : cases) {
    std::string path = write("dense.xml", c.content());
    const long limitKb = static_cast<long>(fs::file_size(path) / 1024 * 8) + 64 * 1024;
    test::ProgramResult r = crc(path);
    fs::remove(path);
    // Read whole, the file is no template: the vendor test refuses it.
    EXPECT_EQ(r.status, 2) << c.label;
    if (!c.errStart.empty()) {
      EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << c.label;
    } else {
      EXPECT_EQ(r.err.find("Zeile:"), std::string::npos) << c.label << ": " << r.err;
    }
    EXPECT_LE(r.peakKb, limitKb) << c.label;
  }
}

}  // namespace
}  // namespace nx
