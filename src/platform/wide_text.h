#pragma once

#include <string>
#include <string_view>

// Windows only: UTF-8, the core's encoding, and UTF-16, the system's own, meet here and nowhere
// else.
namespace nx::platform {

// False, with `wide` empty, when `utf8` is no valid UTF-8: such a text names no file.
bool widen(std::string_view utf8, std::wstring& wide);
// For texts that are shown or looked up: an invalid sequence becomes U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

}  // namespace nx::platform
