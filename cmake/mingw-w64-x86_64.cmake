# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads: std::thread and
# std::mutex need them). NX_WINDOWS_PREFIX is where the dependencies built from Debian's sources
# were installed (packaging/windows/build_deps.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NX_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${NX_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained file per program: the C++ runtime and winpthread linked in, so only the
# system's own DLLs are needed beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest starts the test programs under Wine.
find_program(NX_WINE NAMES wine wine64)
if(NX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NX_WINE})
endif()
