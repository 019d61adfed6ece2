// Only regular files are documents. A FIFO, a device or a socket must be refused at once: opening
// a FIFO for reading blocks until a writer comes, and a device like /dev/zero never ends. CTest's
// timeout on this program turns a hang into a failure instead of a stuck run; how fast the
// refusals come is measured by the benchmark, not here.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/errors.h"
#include "platform/file_system.h"
#include "support/cli_runner.h"
#include "support/temp_folder.h"
#include "xml/xml_document.h"
#include "xml/xml_parser.h"

namespace nx {
namespace {

namespace stdfs = std::filesystem;

class SpecialFilesTest : public test::TempFolderTest {};

TEST_F(SpecialFilesTest, OnlyRegularFilesOpenAndNothingBlocks) {
  const std::string fifo = path("pipe.xml");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = path("socket.xml");
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string regular = put("plain.xml", "<T/>");
  stdfs::create_symlink(regular, dir / "link.xml");
  stdfs::create_symlink(fifo, dir / "link_to_pipe.xml");

  struct Case {
    std::string path;
    bool opens;
  } cases[] = {
      {fifo, false},        {path("link_to_pipe.xml"), false},
      {"/dev/zero", false}, {"/dev/null", false},
      {socketPath, false},  {dir.string(), false},
      {regular, true},      {path("link.xml"), true},
  };
  for (const Case& c : cases) {
    std::FILE* file = nx::fs::systemFiles().openForReading(c.path);
    EXPECT_EQ(file != nullptr, c.opens) << c.path;
    if (file) std::fclose(file);
    XmlDocument document;
    if (c.opens) {
      EXPECT_NO_THROW(document.load(c.path)) << c.path;
    } else {
      try {
        document.load(c.path);
        ADD_FAILURE() << c.path << " loaded";
      } catch (const XmlLoadError& e) {
        const std::string reason = c.path == dir.string()
                                       ? "Der Pfad ist ein Ordner, keine Datei."
                                       : "Der Pfad ist keine gewöhnliche Datei (eine Pipe, ein "
                                         "Gerät oder ein Socket).";
        EXPECT_EQ(std::string(e.what()).rfind(reason + "\nZeile: 0", 0), 0u)
            << c.path << ": " << e.what();
      }
    }
  }
  ::close(sock);
}

TEST_F(SpecialFilesTest, CommandLineRefusesThemWithStatusTwo) {
  const std::string fifo = path("pipe.xml");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& file : {fifo, std::string("/dev/zero"), std::string("/dev/urandom")}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"crc", file},
                                                 {"check", file},
                                                 {"verify", file, "--template", file}}) {
      test::CliResult r = test::runCli(args);
      EXPECT_EQ(r.status, 2) << args[0] << " " << file;
      EXPECT_FALSE(r.err.empty()) << args[0] << " " << file;
    }
  }
}

// A document of more names and texts than any template holds is refused once the limit is
// passed, naming the limit, however long the rest of the file is.
TEST(DocumentContentLimit, RefusedPastTheLimitWithTheLimitNamed) {
  struct Source : ByteSource {
    std::string text;
    size_t at = 0;
    size_t read(char* buffer, size_t size) override {
      size_t n = std::min(size, text.size() - at);
      text.copy(buffer, n, at);
      at += n;
      return n;
    }
    bool rewind() override {
      at = 0;
      return true;
    }
  };
  const uint64_t limit = uint64_t{1} << 20;
  struct Case {
    std::string label;
    std::string xml;
    bool loads;
  } cases[] = {
      {"one long text", "<T>" + std::string(limit + 1, 'x') + "</T>", false},
      {"many short texts",
       "<T>" +
           [] {
             std::string many;
             for (int i = 0; i < 50000; ++i) many += "<e>0123456789012345678901234</e>";
             return many;
           }() +
           "</T>",
       false},
      {"just under", "<T>" + std::string(limit - 16, 'x') + "</T>", true},
  };
  // A name the tree cannot hold is said to be too long, not reported as a lack of memory.
  {
    Source source;
    const std::string name(XmlTree::kMaxNameLength + 1, 'A');
    source.text = "<T><" + name + "/></T>";
    try {
      parseDocument(source);
      ADD_FAILURE() << "a name of 16 MiB loaded";
    } catch (const XmlLoadError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Ein Elementname ist länger als 16 MiB", 0), 0u)
          << std::string(e.what()).substr(0, 200);
    }
  }
  for (Case& c : cases) {
    Source source;
    source.text = c.xml;
    if (c.loads) {
      EXPECT_NO_THROW(parseDocument(source, limit)) << c.label;
      continue;
    }
    try {
      parseDocument(source, limit);
      ADD_FAILURE() << c.label << " loaded";
    } catch (const XmlLoadError& e) {
      EXPECT_EQ(
          std::string(e.what()).rfind("Das Dokument enthält mehr als 1 MiB Namen und Texte", 0), 0u)
          << c.label << ": " << std::string(e.what()).substr(0, 200);
    }
  }
}

// A file that is not XML from its first byte fails there, whatever its size: 2 GiB of zeros
// (sparse, so it costs no disk) are not read to their end, and the error names line 1.
TEST_F(SpecialFilesTest, HugeFileOfZerosFailsAtItsFirstByte) {
  const std::string zeros = path("zeros.xml");
  std::FILE* f = std::fopen(zeros.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(::ftruncate(::fileno(f), off_t{2} << 30), 0);
  std::fclose(f);
  XmlDocument document;
  try {
    document.load(zeros);
    ADD_FAILURE() << "loaded";
  } catch (const XmlLoadError& e) {
    EXPECT_NE(std::string(e.what()).find("\nZeile: 1\n"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace nx
