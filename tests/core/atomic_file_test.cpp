#include "commands/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "base/errors.h"
#include "support/temp_folder.h"
#ifndef _WIN32
#include "support/hostile_process.h"
#endif

namespace nx {
namespace {

namespace fs = std::filesystem;

using AtomicFileTest = test::TempFolderTest;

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
      {dir / "folder", "Is a directory"},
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
  const std::string content = large();

  std::vector<FileStep> steps;
  put(target.string(), earlier);
  writeFileAtomically(target.string(), content, [&](FileStep s) {
    steps.push_back(s);
    return 0;
  });
#ifdef _WIN32
  // No unnamed files: the temporary file is named from the start and closed before the rename.
  ASSERT_EQ(steps, (std::vector<FileStep>{FileStep::Create, FileStep::Write, FileStep::Write,
                                          FileStep::Write, FileStep::Sync, FileStep::Close,
                                          FileStep::Replace}));
#else
  // The file is named (Replace) before it is closed: until then it has no name at all.
  ASSERT_EQ(steps, (std::vector<FileStep>{FileStep::Create, FileStep::Write, FileStep::Write,
                                          FileStep::Write, FileStep::Sync, FileStep::Replace,
                                          FileStep::Close}));
#endif

  for (int errorCode : {ENOSPC, EACCES, EIO}) {
    for (size_t n = 1; n <= steps.size(); ++n) {
      put(target.string(), earlier);
      size_t calls = 0;
      auto failNth = [&](FileStep) { return ++calls == n ? errorCode : 0; };
      try {
        writeFileAtomically(target.string(), content, failNth);
        ADD_FAILURE() << "call " << n << " failed, yet the write succeeded";
      } catch (const FileError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find(target.string()), std::string::npos) << what;
        EXPECT_NE(what.find(std::generic_category().message(errorCode)), std::string::npos) << what;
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
  // The file gets its name when it is complete (Replace); a name another save holds is skipped.
  int taken = 0;
  writeFileAtomically(target.string(), "new", [&](FileStep s) {
    return s == FileStep::Replace && ++taken <= 3 ? EEXIST : 0;
  });
  EXPECT_EQ(taken, 4);
  EXPECT_EQ(read(target), "new");
  EXPECT_EQ(names(), std::set<std::string>{"set.xml"});
}
#endif

// A read-only target whose replacement fails: Windows would refuse to remove a temporary file
// that copied the read-only attribute, so it is created writable and the failed save removes it.
// (Wine, run as root, replaces read-only files; the refusal itself shows only on real Windows.)
TEST_F(AtomicFileTest, FailedReplaceOfAReadOnlyTargetLeavesNoTemporaryFile) {
  fs::path target = dir / "set.xml";
  put(target.string(), "old");
  fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_THROW(writeFileAtomically(target.string(), "new",
                                   [](FileStep s) { return s == FileStep::Replace ? EACCES : 0; }),
               FileError);
  EXPECT_EQ(read(target), "old");
  EXPECT_EQ(names(), std::set<std::string>{"set.xml"});
  fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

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
  fs::path previous = fs::current_path();
  fs::current_path(dir);
  writeFileAtomically("relative.xml", "here");
  fs::current_path(previous);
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
  ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  writeFileAtomically(target.string(), "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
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
  auto attempt = [&]() -> std::string {
    try {
      writeFileAtomically(target.string(), "new");
      return "saved";
    } catch (const FileError& e) {
      return e.what();
    }
  };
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
