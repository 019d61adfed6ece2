#include "platform/system_info.h"

namespace nx::platform {

// Neither Windows 7 nor a 32-bit process on 64-bit Windows.
bool IsWin7() { return false; }
bool IsWow64() { return false; }

}  // namespace nx::platform
