/*
 * Keeps registry keys as a map from key path to a map of value names, with at most one key open at
 * a time. put fills the maps, openKey chooses the key, and every read looks only in that key
 * through find.
 */
#include "platform/registry.h"

namespace nx::platform {

std::string invalidType(const std::string& name) { return "Invalid data type for '" + name + "'"; }

void MemoryRegistry::put(const std::string& key, const std::string& name, Value value) {
  keys_[key][name] = std::move(value);
}

bool MemoryRegistry::openKey(const std::string& path, bool canCreate) {
  // A failed open clears open_, so later reads find nothing even if an earlier key was open.
  open_ = keys_.count(path) > 0 || canCreate;
  if (open_) {
    // Creates the key empty when only canCreate allowed the open, so find's at() on openKey_
    // always finds it.
    keys_[path];
    openKey_ = path;
  }
  return open_;
}

const MemoryRegistry::Value* MemoryRegistry::find(const std::string& name) const {
  if (!open_) return nullptr;
  const auto& values = keys_.at(openKey_);
  auto it = values.find(name);
  return it == values.end() ? nullptr : &it->second;
}

RegistryValueType MemoryRegistry::valueType(const std::string& name) const {
  const Value* v = find(name);
  if (!v) return RegistryValueType::None;
  if (std::holds_alternative<std::string>(*v)) return RegistryValueType::String;
  if (std::holds_alternative<int32_t>(*v)) return RegistryValueType::Integer;
  return RegistryValueType::Other;
}

std::string MemoryRegistry::readString(const std::string& name) const {
  const Value* v = find(name);
  if (!v) return {};
  if (const auto* s = std::get_if<std::string>(v)) return *s;
  throw RegistryError(invalidType(name));
}

int32_t MemoryRegistry::readInteger(const std::string& name) const {
  const Value* v = find(name);
  // Unlike readString, a missing value throws here too.
  if (const auto* i = v ? std::get_if<int32_t>(v) : nullptr) return *i;
  throw RegistryError(invalidType(name));
}

}  // namespace nx::platform
