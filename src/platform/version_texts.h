#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The version record of a program file, read the way each system keeps it (the version resource
// on Windows, a section of our own elsewhere). Used by version_info.cpp only.
namespace nx::platform {

struct VersionTexts {
  std::u16string internalName;
  std::u16string fileVersion;
};

// The texts of the first translation of `fileName`'s version record; nothing when the file or its
// record cannot be found or read.
std::optional<VersionTexts> readVersionTexts(const std::string& fileName);

// The string-table key of a translation entry: language first, then code page, "040904E4".
std::string translationKey(std::uint32_t translation);

}  // namespace nx::platform
