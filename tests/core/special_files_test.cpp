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
      EXPECT_THROW(document.load(c.path), XmlLoadError) << c.path;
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

}  // namespace
}  // namespace nx
