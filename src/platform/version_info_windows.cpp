/*
 * Reads the Windows version resource of a file: the whole block is loaded, its first translation
 * entry gives the string-table key, and the two texts are looked up under that key.
 */
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/version_info.h"
#include "platform/version_texts.h"
#include "platform/wide_text.h"

namespace nx::platform {

const char* const kProgramFileName = "NX_iParameter.exe";

namespace {

std::wstring wide(const std::string& utf8) { return widen(utf8); }

std::u16string queryString(const std::vector<unsigned char>& block, const std::string& key,
                           const wchar_t* name) {
  const std::wstring path = L"\\StringFileInfo\\" + wide(key) + L"\\" + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value) return {};
  // The length is taken as a count of UTF-16 units; trailing nulls are dropped so the text ends at
  // its last character.
  std::u16string text(static_cast<const char16_t*>(value), length);
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

}  // namespace

std::optional<VersionTexts> readVersionTexts(const std::string& fileName) {
  const std::wstring name = wide(fileName);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &handle);
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(name.c_str(), 0, size, block.data())) return std::nullopt;
  void* table = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &table, &length) || !table ||
      length < sizeof(std::uint32_t))
    return std::nullopt;
  std::uint32_t translation = 0;
  // Copied rather than cast, since the entry's place inside the block need not be aligned.
  std::memcpy(&translation, table, sizeof translation);
  const std::string key = translationKey(translation);
  return VersionTexts{queryString(block, key, L"InternalName"),
                      queryString(block, key, L"FileVersion")};
}

}  // namespace nx::platform
