/*
 * Implements Registry over the Windows registry under HKEY_CURRENT_USER, holding one open key
 * handle and the access mask given at creation. openKey replaces that handle, valueType asks only
 * for a value's type, and both reads check the type before fetching the data.
 */
#include <windows.h>

#include <vector>

#include "platform/registry.h"
#include "platform/wide_text.h"

namespace nx::platform {

namespace {

std::wstring wide(const std::string& text) { return widen(text); }

class WindowsRegistry : public Registry {
 public:
  explicit WindowsRegistry(uint32_t access) : access_(static_cast<REGSAM>(access)) {}
  ~WindowsRegistry() override { closeKey(); }

  bool openKey(const std::string& path, bool canCreate) override {
    // Only one key stays open: the previous key's handle is released before another is opened.
    closeKey();
    std::wstring p = wide(path);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, p.c_str(), 0, access_, &key_) == ERROR_SUCCESS)
      return true;
    // Reset after each failed call, so closeKey and the reads only ever see a handle that was
    // actually opened.
    key_ = nullptr;
    if (canCreate && RegCreateKeyExW(HKEY_CURRENT_USER, p.c_str(), 0, nullptr, 0, access_, nullptr,
                                     &key_, nullptr) == ERROR_SUCCESS)
      return true;
    key_ = nullptr;
    return false;
  }

  RegistryValueType valueType(const std::string& name) const override {
    DWORD type = 0;
    // Passing no data buffer asks for the type alone; a closed key or a missing value gives None.
    if (!key_ || RegQueryValueExW(key_, wide(name).c_str(), nullptr, &type, nullptr, nullptr) !=
                     ERROR_SUCCESS)
      return RegistryValueType::None;
    // An REG_EXPAND_SZ value counts as text and is read as stored, with its variables not
    // expanded.
    if (type == REG_SZ || type == REG_EXPAND_SZ) return RegistryValueType::String;
    if (type == REG_DWORD) return RegistryValueType::Integer;
    return RegistryValueType::Other;
  }

  std::string readString(const std::string& name) const override {
    RegistryValueType type = valueType(name);
    if (type == RegistryValueType::None) return {};
    if (type != RegistryValueType::String) throw RegistryError(invalidType(name));
    std::wstring n = wide(name);
    DWORD size = 0;
    RegQueryValueExW(key_, n.c_str(), nullptr, nullptr, nullptr, &size);
    // The size comes in bytes; one extra zero-filled unit keeps the text terminated even when the
    // stored value lacks its final null, and the wstring stops at the first null.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key_, n.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                         &got) != ERROR_SUCCESS)
      throw RegistryError(invalidType(name));
    return narrow(std::wstring(data.data()));
  }

  int32_t readInteger(const std::string& name) const override {
    if (valueType(name) != RegistryValueType::Integer) throw RegistryError(invalidType(name));
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key_, wide(name).c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
      throw RegistryError(invalidType(name));
    // The stored 32 bits are kept unchanged, so 0xFFFFFFFF reads as -1.
    return static_cast<int32_t>(value);
  }

 private:
  void closeKey() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
  }

  REGSAM access_;
  HKEY key_ = nullptr;
};

}  // namespace

std::unique_ptr<Registry> createRegistry(uint32_t access) {
  return std::make_unique<WindowsRegistry>(access);
}

}  // namespace nx::platform
