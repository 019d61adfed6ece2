#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#else
#include <stdlib.h>
#endif

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace nx::test {

// A new, empty folder in the system's temporary folder whose name starts with `prefix`. No other
// run gets the same folder, so builds can run their suites at the same time.
inline std::filesystem::path uniqueTempFolder(std::string prefix) {
  for (char& c : prefix)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  const std::filesystem::path base = std::filesystem::temp_directory_path() / prefix;
#ifndef _WIN32
  std::string name = base.string() + "_XXXXXX";
  if (::mkdtemp(name.data()) == nullptr)
    throw std::filesystem::filesystem_error("mkdtemp", base,
                                            std::error_code(errno, std::generic_category()));
  // Children that give up root's rights must still reach the files inside, as in any user's
  // folder: only the files' own bits may stop them.
  std::filesystem::permissions(
      name, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                std::filesystem::perms::others_exec);
  return name;
#else
  static unsigned counter = 0;
  for (;;) {
    std::filesystem::path name = base;
    name += "_" + std::to_string(::_getpid()) + "_" + std::to_string(++counter);
    if (std::filesystem::create_directory(name)) return name;
  }
#endif
}

// A fresh, empty folder per test, removed afterwards; file tests check what it holds, temporary
// files included.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = uniqueTempFolder("nx_" + std::string(test->test_suite_name()) + "_" + test->name());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  // Writes `content` to `name` in the folder (or to a full path); returns the path.
  std::string put(const std::string& name, const std::string& content) const {
    std::filesystem::path target = dir / name;
    std::ofstream(target, std::ios::binary) << content;
    return target.string();
  }
  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::set<std::string> names() const {
    std::set<std::string> result;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      result.insert(e.path().filename().string());
    return result;
  }

  std::filesystem::path dir;
};

}  // namespace nx::test
