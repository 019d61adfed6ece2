/*
 * Finds a program file the way the dynamic loader would find a library, reads its version section,
 * decodes it, and picks the string table of the record's first translation. A missing file,
 * section or translation gives nothing, while a missing table gives two empty texts.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/executable_section.h"
#include "platform/version_info.h"
#include "platform/version_record.h"
#include "platform/version_texts.h"

namespace nx::platform {

const char* const kProgramFileName = "NX_iParameter";

namespace {

namespace fs = std::filesystem;

bool isFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);  // follows links: a link counts when its target does
}

fs::path programDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  // Empty when /proc/self/exe cannot be read, and the program's folder is then left out of the
  // search.
  return error ? fs::path() : self.parent_path();
}

// The loader's order: the program's folder first (as Windows does for a library), then
// LD_LIBRARY_PATH, then the standard library folders.
fs::path findLikeLibrary(const std::string& name) {
  if (name.empty()) return {};
  // A name containing a slash is a path used as given, relative to the current folder, with no
  // search.
  if (name.find('/') != std::string::npos) return isFile(name) ? fs::path(name) : fs::path();
  std::vector<fs::path> folders;
  if (fs::path own = programDirectory(); !own.empty()) folders.push_back(own);
  if (const char* list = std::getenv("LD_LIBRARY_PATH")) {
    std::string entries = list;
    std::size_t start = 0;
    // Using <= lets a trailing colon yield a final empty entry: "a:" gives "a" and ".", and an
    // empty variable gives "." alone.
    while (start <= entries.size()) {
      const std::size_t end = std::min(entries.find(':', start), entries.size());
      const std::string entry = entries.substr(start, end - start);
      folders.emplace_back(entry.empty() ? "." : entry);  // an empty entry is the current folder
      start = end + 1;
    }
  }
  for (const char* standard : {"/usr/local/lib", "/lib", "/usr/lib"})
    folders.emplace_back(standard);
  for (const auto& folder : folders) {
    if (isFile(folder / name)) return folder / name;
  }
  return {};
}

std::u16string valueOf(const VersionRecord::Table* table, std::string_view name) {
  if (!table) return {};
  for (const auto& [key, value] : table->values)
    if (key == name) return value;
  return {};
}

}  // namespace

std::optional<VersionTexts> readVersionTexts(const std::string& fileName) {
  const fs::path file = findLikeLibrary(fileName);
  if (file.empty()) return std::nullopt;
  const auto section = readExecutableSection(file.string(), kVersionSectionName);
  if (!section) return std::nullopt;
  const auto record = decodeVersionRecord(*section);
  // Without a translation there is no key by which to choose a table.
  if (!record || record->translations.empty()) return std::nullopt;
  const std::string key = translationKey(record->translations.front());
  const VersionRecord::Table* table = nullptr;
  for (const auto& t : record->tables) {
    if (t.key == key) {
      table = &t;
      break;
    }
  }
  // When no table carries the key, both texts come back empty, which GetFileInfo reports as
  // failure.
  return VersionTexts{valueOf(table, "InternalName"), valueOf(table, "FileVersion")};
}

}  // namespace nx::platform
