/*
 * Turns a file's version record, read the system's own way, into its trimmed internal name and
 * file version.
 */
#include "platform/version_info.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/version_texts.h"

namespace nx::platform {

std::string translationKey(std::uint32_t translation) {
  char key[9];
  // The low word is the language and the high word the code page: 0x04E40409 gives "040904E4";
  // eight digits plus the null fill key.
  std::snprintf(key, sizeof key, "%04X%04X", static_cast<unsigned>(translation & 0xFFFF),
                static_cast<unsigned>(translation >> 16));
  return key;
}

namespace {

// Drops leading and trailing code units up to 32, that is spaces and control characters.
std::u16string trimmed(const std::u16string& text) {
  auto first = text.begin();
  auto last = text.end();
  while (first != last && *first <= 32) ++first;
  while (last != first && *(last - 1) <= 32) --last;
  return {first, last};
}

}  // namespace

bool GetFileInfo(std::u16string& aInternalName, std::u16string& aFileVersion,
                 const std::string& FileName) {
  const std::optional<VersionTexts> texts = readVersionTexts(FileName);
  if (!texts) return false;
  aInternalName = trimmed(texts->internalName);
  aFileVersion = trimmed(texts->fileVersion);
  // True only when both texts are still non-empty after trimming; the outputs are written either
  // way once a record is read.
  return !aInternalName.empty() && !aFileVersion.empty();
}

}  // namespace nx::platform
