#include "commands/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "base/errors.h"
#include "platform/file_system.h"
#include "support/faulty_files.h"
#include "support/temp_folder.h"
#ifndef _WIN32
#include "support/hostile_process.h"
#endif

namespace nx {
namespace {

namespace fs = std::filesystem;
using test::FaultyFiles;
using test::FileStep;

using AtomicFileTest = test::TempFolderTest;

// "saved", or the message of the refused save: for a save made in a child process.
std::string saveOutcome(const fs::path& target, std::string_view content) {
  try {
    writeFileAtomically(target.string(), content);
    return "saved";
  } catch (const FileError& e) {
    return e.what();
  }
}

// Content that takes more than one write call.
std::string large() {
  std::string s(kAtomicWriteChunk * 2 + kAtomicWriteChunk / 2, 'x');
  for (size_t i = 0; i < s.size(); i += 4099) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

TEST_F(AtomicFileTest, WritesANewFileAndReplacesAnEarlierOne) {
  fs::path target = dir / "set.xml";
  writeFileAtomically(target.string(), "first");
  EXPECT_EQ(read(target), "first");
  writeFileAtomically(target.string(), "");
  EXPECT_EQ(read(target), "");
  std::string big = large();
  writeFileAtomically(target.string(), big);
  EXPECT_EQ(read(target), big);
  EXPECT_EQ(names(), std::set<std::string>{"set.xml"});
}

// Permission bits, the umask and the system's reason texts are POSIX's.
#ifndef _WIN32
TEST_F(AtomicFileTest, ReplacedFileKeepsItsPermissionsNewFileFollowsTheUmask) {
  fs::path target = dir / "set.xml";
  put(target.string(), "old");
  ::chmod(target.c_str(), 0640);
  writeFileAtomically(target.string(), "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  mode_t mask = ::umask(0);
  ::umask(mask);
  fs::path fresh = dir / "fresh.xml";
  writeFileAtomically(fresh.string(), "new");
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST_F(AtomicFileTest, PathsThatCannotBeWrittenLeaveEverythingAsItWas) {
  put("plain", "a file, not a folder");
  fs::create_directories(dir / "folder");
  put("folder/inside", "kept");
  struct Case {
    fs::path target;
    std::string reason;
  } cases[] = {
      {dir / "missing" / "set.xml", "No such file or directory"},
      {dir / "plain" / "set.xml", "Not a directory"},
      {dir / "folder", "it is a folder"},
  };
  std::set<std::string> before = names();
  for (const Case& c : cases) {
    try {
      writeFileAtomically(c.target.string(), "new");
      ADD_FAILURE() << c.target << " was written";
    } catch (const FileError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.target.string()), std::string::npos) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
    EXPECT_EQ(names(), before) << c.target;
  }
  EXPECT_EQ(read(dir / "plain"), "a file, not a folder");
  EXPECT_EQ(read(dir / "folder" / "inside"), "kept");
  EXPECT_EQ(fs::directory_iterator(dir / "folder")->path().filename(), "inside");
}

#endif

TEST_F(AtomicFileTest, EveryFailingCallLeavesTheEarlierFileByteForByte) {
  fs::path target = dir / "set.xml";
  const std::string earlier = "<earlier>\r\n\xC3\xA4</earlier>";
  // Just over one chunk: a write fails on an empty temporary file, and one on a file that
  // already holds a chunk; more bytes would add time, not another case.
  const std::string content = large().substr(0, kAtomicWriteChunk + 100);

  std::vector<FileStep> steps;
  put(target.string(), earlier);
  FaultyFiles recording([&](FileStep s) {
    steps.push_back(s);
    return 0;
  });
  writeFileAtomically(target.string(), content, recording);
#ifdef _WIN32
  // No unnamed files: the temporary file is named from the start and closed before the rename.
  ASSERT_EQ(steps, (std::vector<FileStep>{FileStep::Create, FileStep::Write, FileStep::Write,
                                          FileStep::Sync, FileStep::Close, FileStep::Replace}));
#else
  // The file is named (Link) before it is closed: until then it has no name at all.
  ASSERT_EQ(steps, (std::vector<FileStep>{FileStep::Create, FileStep::Write, FileStep::Write,
                                          FileStep::Sync, FileStep::Link, FileStep::Close,
                                          FileStep::Replace}));
#endif

  for (int errorCode : {ENOSPC, EACCES, EIO}) {
    for (size_t n = 1; n <= steps.size(); ++n) {
      put(target.string(), earlier);
      size_t calls = 0;
      FaultyFiles failNth([&](FileStep) { return ++calls == n ? errorCode : 0; });
      try {
        writeFileAtomically(target.string(), content, failNth);
        ADD_FAILURE() << "call " << n << " failed, yet the write succeeded";
      } catch (const FileError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find(target.string()), std::string::npos) << what;
        // A folder that refuses the new file is named as the cause, as a real one would be.
        const std::string reason = steps[n - 1] == FileStep::Create && errorCode == EACCES
                                       ? "does not allow creating the new file"
                                       : std::generic_category().message(errorCode);
        EXPECT_NE(what.find(reason), std::string::npos) << what;
      }
      EXPECT_EQ(read(target), earlier) << "call " << n << ", error " << errorCode;
      EXPECT_EQ(names(), std::set<std::string>{"set.xml"}) << "call " << n;
    }
  }
}

#ifndef _WIN32
// Only where a complete file gets its name at the end; elsewhere the name is taken at creation.
TEST_F(AtomicFileTest, TemporaryNameTakenTriesAnother) {
  fs::path target = dir / "set.xml";
  // The file gets its name when it is complete (Link); a name another save holds is skipped.
  int taken = 0;
  FaultyFiles namesTaken(
      [&](FileStep s) { return s == FileStep::Link && ++taken <= 3 ? EEXIST : 0; });
  writeFileAtomically(target.string(), "new", namesTaken);
  EXPECT_EQ(taken, 4);
  EXPECT_EQ(read(target), "new");
  EXPECT_EQ(names(), std::set<std::string>{"set.xml"});
}
#endif

// A read-only file is refused before anything is written, as Windows refuses it, also for a
// process that the system would let replace it (root, or Wine run as root).
TEST_F(AtomicFileTest, ReadOnlyTargetIsRefusedAndKept) {
  fs::path target = dir / "set.xml";
  put(target.string(), "old");
  fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  try {
    writeFileAtomically(target.string(), "new");
    ADD_FAILURE() << "a read-only file was replaced";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "The file \"" + target.string() +
                                         "\" could not be saved: the file is read-only; nothing "
                                         "was changed");
  }
  EXPECT_EQ(read(target), "old");
  EXPECT_EQ(names(), std::set<std::string>{"set.xml"});
  fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

#ifdef _WIN32
// Windows' own kinds of file that are no document: devices by their reserved names, a named pipe
// and a folder; each is refused and stays what it was.
TEST_F(AtomicFileTest, DevicesPipesAndFoldersAreRefused) {
  const std::wstring pipeName =
      L"\\\\.\\pipe\\nx_atomic_test_" + std::to_wstring(GetCurrentProcessId());
  HANDLE pipe =
      CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 4, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  fs::create_directories(dir / "folder");
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {"NUL", "it is a device, not a regular file"},
      {std::string(pipeName.begin(), pipeName.end()), "it is a pipe (FIFO), not a regular file"},
      {(dir / "folder").string(), "it is a folder"},
  };
  for (const auto& c : cases) {
    try {
      writeFileAtomically(c.path, "new");
      ADD_FAILURE() << c.path << " was written";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "The file \"" + c.path + "\" could not be saved: " +
                                           c.reason + "; nothing was changed");
    }
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_EQ(names(), std::set<std::string>{"folder"});
  CloseHandle(pipe);
}
#endif

// Names a user types are UTF-8 in the core; every system call must see the same name.
TEST_F(AtomicFileTest, NonAsciiNamesAreWrittenUnderTheirOwnName) {
  auto utf8 = [](const std::u8string& text) { return std::string(text.begin(), text.end()); };
  for (const std::u8string name : {u8"Pr\u00FCfung.xml", u8"\u8A66\u9A13.xml"}) {
    const std::string path = utf8((dir / name).u8string());
    writeFileAtomically(path, "first");
    writeFileAtomically(path, "second");
    EXPECT_EQ(read(dir / name), "second") << path;
  }
  std::set<std::string> listed;
  for (const auto& entry : fs::directory_iterator(dir))
    listed.insert(utf8(entry.path().filename().u8string()));
  EXPECT_EQ(listed,
            (std::set<std::string>{utf8(u8"Pr\u00FCfung.xml"), utf8(u8"\u8A66\u9A13.xml")}));
}

TEST_F(AtomicFileTest, RelativePathLandsInTheWorkingFolder) {
  auto save = [&]() -> std::string {
    fs::current_path(dir);
    try {
      writeFileAtomically("relative.xml", "here");
    } catch (const FileError& e) {
      return e.what();
    }
    return "saved";
  };
#ifdef _WIN32
  fs::path previous = fs::current_path();
  EXPECT_EQ(save(), "saved");
  fs::current_path(previous);
#else
  // The working folder belongs to the whole process: a child moves, not the test program.
  EXPECT_EQ(test::runInChild(save), "saved");
#endif
  EXPECT_EQ(read(dir / "relative.xml"), "here");
  EXPECT_EQ(names(), std::set<std::string>{"relative.xml"});
}

#ifndef _WIN32
// A link is followed: the file it points to gets the new content and the link stays a link, also
// when the chain is relative or ends in a file that does not exist yet.
TEST_F(AtomicFileTest, SavingOntoALinkReplacesTheFileItPointsTo) {
  fs::create_directories(dir / "real");
  put("real/set.xml", "old");
  struct Case {
    std::string label;
    fs::path link;
    fs::path pointsTo;  // as stored in the link
    fs::path file;      // what must hold the new content
  } cases[] = {
      {"absolute", dir / "abs.xml", dir / "real" / "set.xml", dir / "real" / "set.xml"},
      {"relative", dir / "rel.xml", fs::path("real") / "set.xml", dir / "real" / "set.xml"},
      {"dangling", dir / "dangling.xml", dir / "real" / "new.xml", dir / "real" / "new.xml"},
  };
  for (const Case& c : cases) {
    fs::create_symlink(c.pointsTo, c.link);
    writeFileAtomically(c.link.string(), "new " + c.label);
    EXPECT_TRUE(fs::is_symlink(c.link)) << c.label;
    EXPECT_EQ(fs::read_symlink(c.link), c.pointsTo) << c.label;
    EXPECT_EQ(read(c.file), "new " + c.label) << c.label;
  }
  // A chain of two links ends at the same file.
  fs::create_symlink(dir / "abs.xml", dir / "chain.xml");
  writeFileAtomically((dir / "chain.xml").string(), "through two");
  EXPECT_EQ(read(dir / "real" / "set.xml"), "through two");
  EXPECT_TRUE(fs::is_symlink(dir / "chain.xml"));
}

// Only a regular file or a new name is ever replaced; anything else, named directly or reached
// through a link, is refused with its reason and left exactly as it was.
TEST_F(AtomicFileTest, TargetsThatAreNoRegularFileAreRefusedAndKept) {
  ::mkfifo((dir / "fifo").c_str(), 0666);
  fs::create_directories(dir / "folder");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (dir / "sock").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // A device of its own, so that a fault here can never replace the system's /dev/null.
  const bool device = ::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  fs::create_symlink(dir / "loop_b", dir / "loop_a");
  fs::create_symlink(dir / "loop_a", dir / "loop_b");
  for (const char* name : {"fifo", "folder", "sock", "null"})
    fs::create_symlink(dir / name, dir / (std::string("to_") + name));

  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"fifo", "it is a pipe (FIFO), not a regular file"},
      {"to_fifo", "it is a pipe (FIFO), not a regular file"},
      {"folder", "it is a folder"},
      {"to_folder", "it is a folder"},
      {"sock", "it is a socket, not a regular file"},
      {"to_sock", "it is a socket, not a regular file"},
      {"null", "it is a device, not a regular file"},
      {"to_null", "it is a device, not a regular file"},
      {"loop_a", "its symbolic links form a loop"},
  };
  auto kindOf = [](const fs::path& p) { return fs::symlink_status(p).type(); };
  for (const Case& c : cases) {
    if (!device && std::string(c.name).find("null") != std::string::npos) continue;
    const fs::path target = dir / c.name;
    const fs::file_type before = kindOf(target);
    const std::set<std::string> listed = names();
    try {
      writeFileAtomically(target.string(), "new");
      ADD_FAILURE() << c.name << " was written";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "The file \"" + target.string() + "\" could not be saved: " +
                                           c.reason + "; nothing was changed");
    }
    EXPECT_EQ(kindOf(target), before) << c.name;
    EXPECT_EQ(names(), listed) << c.name;
  }
  EXPECT_EQ(fs::read_symlink(dir / "loop_a"), dir / "loop_b");
  EXPECT_EQ(fs::read_symlink(dir / "loop_b"), dir / "loop_a");
  // The system's own device is recognised too, without anything being written.
  EXPECT_EQ(nx::fs::systemFiles().saveTargetOf("/dev/null").kind, nx::fs::TargetKind::Device);
  ::close(sock);
}

// A file the user may not write is refused, though the folder would let the rename replace it.
TEST_F(AtomicFileTest, FileTheUserMayNotWriteIsRefusedInAFolderAnyoneMayWrite) {
  fs::path target = dir / "set.xml";
  put(target.string(), "old");
  fs::permissions(dir, fs::perms::all);
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  auto attempt = [&] { return saveOutcome(target, "new"); };
  std::optional<std::string> said;
  if (::geteuid() == 0) said = test::runWithoutRoot(attempt);
  fs::permissions(dir, fs::perms::owner_all);
  if (!said) GTEST_SKIP() << "needs root to own the file and an unprivileged child to save it";
  EXPECT_EQ(*said, "The file \"" + target.string() +
                       "\" could not be saved: the file is read-only; nothing was changed");
  EXPECT_EQ(read(target), "old");
  EXPECT_EQ(names(), std::set<std::string>{"set.xml"});
}

// The temporary name is short and not built from the target's: a name at the system's limit
// still saves, and leaves nothing else behind.
TEST_F(AtomicFileTest, LongestLegalNameSaves) {
  for (size_t length : {250u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".xml";
    writeFileAtomically((dir / name).string(), "first");
    writeFileAtomically((dir / name).string(), "second");
    EXPECT_EQ(read(dir / name), "second") << length;
    EXPECT_EQ(names(), std::set<std::string>{name}) << length;
    fs::remove(dir / name);
  }
}

// A file saved for a user by an administrator stays the user's.
TEST_F(AtomicFileTest, ReplacedFileKeepsItsOwnerWhereTheProcessMaySetIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file away";
  fs::path target = dir / "set.xml";
  put(target.string(), "old");
  ASSERT_EQ(::chown(target.c_str(), test::kNobody, test::kNobody), 0);
  writeFileAtomically(target.string(), "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, test::kNobody);
  EXPECT_EQ(st.st_gid, test::kNobody);
  EXPECT_EQ(read(target), "new");
}

// A folder that allows changing its files but not creating new ones: the save cannot put its
// new file beside the old one, says so, and changes nothing.
TEST_F(AtomicFileTest, FolderThatAllowsNoNewFileIsNamedInTheMessage) {
  fs::path target = dir / "set.xml";
  put(target.string(), "old");
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(target, fs::perms::all);  // writable by anybody, the folder is not
  auto attempt = [&] { return saveOutcome(target, "new"); };
  std::optional<std::string> said = ::geteuid() == 0 ? test::runWithoutRoot(attempt) : attempt();
  fs::permissions(dir, fs::perms::owner_all);
  if (!said) GTEST_SKIP() << "running as root, and a child process cannot give up root's rights";
  EXPECT_EQ(*said, "The file \"" + target.string() + "\" could not be saved: the folder \"" +
                       dir.string() +
                       "\" does not allow creating the new file; nothing was "
                       "changed");
  EXPECT_EQ(read(target), "old");
  EXPECT_EQ(names(), std::set<std::string>{"set.xml"});
}
#endif

}  // namespace
}  // namespace nx
