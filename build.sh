#!/usr/bin/env bash
# Builds NX_iParameter on Debian 12, installing what is missing, then starts it or runs every test.
#   ./build.sh run       build and start the program
#   ./build.sh test      build and run the whole test suite
#   ./build.sh windows   cross-build for Windows: the programs, the tests, the installers and a ZIP
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libexpat1-dev googletest libgtest-dev
          libchm-dev fp-utils clang libclang-rt-14-dev python3-lxml dpkg-dev file libxml2-utils
          locales)
if [ "$mode" = windows ]; then
  # The cross compiler, Wine for the tests, NSIS and wixl (msitools) for the installers; Debian's
  # Qt provides the host tools (moc, uic, rcc) that the cross-built Qt uses, fp-utils the help
  # compiler.
  packages=(cmake ninja-build pkg-config qt6-base-dev googletest fp-utils g++-mingw-w64-x86-64-posix
            mingw-w64-tools wine wine64 nsis wixl msitools zip unzip xvfb xdotool xclip imagemagick
            dpkg-dev)
fi
packaging/install_packages.sh "${packages[@]}"

if [ "$mode" = windows ]; then
  build=${NX_WINDOWS_BUILD_DIR:-build-windows}
  prefixes=$(packaging/windows/build_deps.sh | tail -1)
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_PREFIX_PATH="$prefixes" \
    -DNX_WINDOWS_PREFIX="$prefixes" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DNX_BUILD_BENCH=OFF ${NX_CMAKE_ARGS:-} >/dev/null
  cmake --build "$build"
  (cd "$build" && cpack -B package >/dev/null)
  cmake --build "$build" --target nx_msi
  ls -l "$build"/package/NX_iParameter-*-win64.{exe,msi,zip}
  exit 0
fi

build=${NX_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${NX_BUILD_TYPE:-RelWithDebInfo} ${NX_CMAKE_ARGS:-} >/dev/null
cmake --build "$build"

case "$mode" in
  run)
    exec "$build/bin/NX_iParameter" ;;
  test)
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ;;
  *)
    echo "usage: $0 run|test|windows" >&2; exit 2 ;;
esac
