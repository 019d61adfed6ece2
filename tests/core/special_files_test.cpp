// Only regular files are documents. A FIFO, a device or a socket must be refused at once: opening
// a FIFO for reading blocks until a writer comes, and a device like /dev/zero never ends. CTest's
// timeout on this program turns a hang into a failure instead of a stuck run.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "cli_runner.h"
#include "documents/errors.h"
#include "documents/file_system.h"
#include "documents/xml_document.h"
#include "documents/xml_parser.h"
#include "temp_folder.h"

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
    auto started = std::chrono::steady_clock::now();
    std::FILE* file = nx::fs::openForReading(c.path);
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
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.path;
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
      auto started = std::chrono::steady_clock::now();
      test::CliResult r = test::runCli(args);
      EXPECT_EQ(r.status, 2) << args[0] << " " << file;
      EXPECT_FALSE(r.err.empty()) << args[0] << " " << file;
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << file;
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

}  // namespace
}  // namespace nx
