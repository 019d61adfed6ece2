#!/usr/bin/env bash
# Builds what the Windows build links, from Debian's own source packages, for x86_64-w64-mingw32:
# a static, minimal Qt (Core, Gui, Widgets, the windows platform plugin), expat and GoogleTest.
# Each lands in a cache folder outside the source tree whose name is a hash of the package's
# source tarball, the configure options, our patches and the compiler, so a hit skips the build
# and any change rebuilds it.
#   packaging/windows/build_deps.sh        prints the install prefix on its last line
# NX_WINDOWS_CACHE (default ~/.cache/nx-iparameter/windows) moves the cache; NX_JOBS the jobs.
set -euo pipefail
shopt -s inherit_errexit
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${NX_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nx-iparameter/windows}
jobs=${NX_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
mkdir -p "$cache/sources"

log() { echo "build_deps: $*" >&2; }

# A private apt configuration with deb-src entries copied from the machine's own Debian sources,
# so that the system's apt setup is never touched.
apt_private() {
  local conf=$cache/apt
  if [ ! -d "$conf/lists" ] || [ -n "$(find "$conf/lists" -maxdepth 0 -mmin +1440)" ]; then
    mkdir -p "$conf/sources.list.d" "$conf/lists/partial" "$conf/cache/archives/partial"
    rm -f "$conf/sources.list.d/"*
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -e "$f" ] || continue
      sed -e 's/^Types:.*/Types: deb-src/' "$f" >"$conf/sources.list.d/$(basename "$f")"
    done
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$conf/sources.list.d/main.list"
    fi
    apt_cmd apt-get update -qq >&2
    touch "$conf/lists"
  fi
}
apt_cmd() {  # apt-get or apt-cache, then its arguments
  local conf=$cache/apt tool=$1
  shift
  $tool -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$conf/sources.list.d" \
    -o Dir::State::Lists="$conf/lists" -o Dir::Cache="$conf/cache" \
    -o APT::Sandbox::User=root "$@"
}

# Prints the path of NAME's upstream tarball, downloading the source package when needed. A
# security update's Debian tarball may be gone from the mirror while its upstream one is there,
# which is all the build needs; so apt's exit status is not the verdict, the tarball is.
orig_tarball() {
  local name=$1 version upstream tarball
  version=$(apt_cmd apt-cache showsrc "$name" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
  [ -n "$version" ] || { log "no source package $name"; return 1; }
  upstream=${version#*:}
  upstream=${upstream%-*}
  tarball=$(ls "$cache/sources/${name}_${upstream}.orig.tar."* 2>/dev/null | head -1 || true)
  if [ -z "$tarball" ]; then
    (cd "$cache/sources" && apt_cmd apt-get source --download-only "$name" >&2) || true
    tarball=$(ls "$cache/sources/${name}_${upstream}.orig.tar."* 2>/dev/null | head -1 || true)
  fi
  [ -n "$tarball" ] || { log "could not fetch the source of $name $version"; return 1; }
  echo "$tarball"
}

key_of() {  # tarball, options..., then the patches folder's contents and the compiler
  local tarball=$1
  shift
  {
    basename "$tarball"
    sha256sum "$tarball" | cut -d' ' -f1
    printf '%s\n' "$@"
    cat "$toolchain"
    x86_64-w64-mingw32-g++-posix --version | head -1
  } | sha256sum | cut -c1-16
}

unpack() {  # tarball into a fresh folder; prints the source folder
  local tarball=$1 dir=$2
  rm -rf "$dir"
  mkdir -p "$dir"
  tar -xf "$tarball" -C "$dir"
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

# NAME, CMake source subfolder ("." for the top), options...: configure, build, install into the
# package's own prefix in the cache. The prefix only appears once the install has finished.
build_cmake_package() {
  local name=$1 sub=$2
  shift 2
  local tarball key prefix work src patch
  tarball=$(orig_tarball "$name")
  local patches=()
  for patch in "$here/patches/$name"-*.patch; do [ -e "$patch" ] && patches+=("$patch"); done
  key=$(key_of "$tarball" "$@" $(cat "${patches[@]}" /dev/null | sha256sum))
  prefix=$cache/$name-$key
  if [ -f "$prefix/.complete" ]; then
    log "$name: cached ($prefix)"
    echo "$prefix"
    return
  fi
  log "$name: building from $(basename "$tarball") into $prefix"
  work=$cache/work/$name
  src=$(unpack "$tarball" "$work/src")
  for patch in "${patches[@]}"; do patch -d "$src" -p1 --forward <"$patch" >&2; done
  rm -rf "$prefix"
  cmake -S "$src/$sub" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2
  cmake --build "$work/build" -j "$jobs" >&2
  cmake --install "$work/build" >&2
  touch "$prefix/.complete"
  rm -rf "$work"
  echo "$prefix"
}

apt_private

expat=$(build_cmake_package expat expat -DBUILD_SHARED_LIBS=OFF -DEXPAT_SHARED_LIBS=OFF \
  -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
  -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF)

# GoogleTest's sources come with Debian's googletest package, already built for the host.
gtest_key=$( (dpkg-query -W -f='${Version}' googletest; cat "$toolchain") | sha256sum | cut -c1-16)
gtest=$cache/googletest-$gtest_key
if [ ! -f "$gtest/.complete" ]; then
  log "googletest: building from /usr/src/googletest into $gtest"
  rm -rf "$cache/work/googletest" "$gtest"
  cmake -S /usr/src/googletest -B "$cache/work/googletest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF >&2
  cmake --build "$cache/work/googletest" -j "$jobs" >&2
  cmake --install "$cache/work/googletest" >&2
  touch "$gtest/.complete"
  rm -rf "$cache/work/googletest"
else
  log "googletest: cached ($gtest)"
fi

# Only what the program uses, and Qt Test for the window tests run under Wine: no OpenGL (the
# widgets paint in software), no network, SQL, D-Bus, printing or image plugins; tablet support is
# off because Debian's source has no wintab header.
qt=$(build_cmake_package qt6-base . -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake -DBUILD_SHARED_LIBS=OFF \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DQT_FEATURE_opengl=OFF -DINPUT_opengl=no -DQT_FEATURE_vulkan=OFF -DQT_FEATURE_direct2d=OFF \
  -DQT_FEATURE_directwrite3=OFF -DQT_FEATURE_tabletevent=OFF \
  -DQT_FEATURE_network=OFF -DQT_FEATURE_sql=OFF -DQT_FEATURE_dbus=OFF -DQT_FEATURE_xml=OFF \
  -DQT_FEATURE_printsupport=OFF -DQT_FEATURE_concurrent=OFF -DQT_FEATURE_testlib=ON \
  -DQT_FEATURE_jpeg=OFF -DQT_FEATURE_imageformatplugin=OFF -DQT_FEATURE_freetype=OFF \
  -DQT_FEATURE_fontconfig=OFF -DQT_FEATURE_sql_sqlite=OFF -DQT_FEATURE_system_zlib=OFF \
  -DQT_FEATURE_system_pcre2=OFF -DQT_FEATURE_system_png=OFF -DQT_FEATURE_system_harfbuzz=OFF \
  -DQT_FEATURE_system_doubleconversion=OFF -DQT_FEATURE_zstd=OFF -DQT_FEATURE_icu=OFF)

echo "$expat;$gtest;$qt"
