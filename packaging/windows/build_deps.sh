#!/usr/bin/env bash
# Builds what the Windows build links, from Debian's own source packages, for x86_64-w64-mingw32:
# a static, minimal Qt (Core, Gui, Widgets, the windows platform plugin), expat and GoogleTest.
# Expat and Qt are built from the upstream release the host has installed (libexpat1-dev,
# qt6-base-dev), so the host's moc, uic and rcc match the Qt they generate code for. Each lands in a
# cache folder outside the source tree whose name is a hash of the source, the configure options,
# our patches, the build steps and type, the toolchain and the compiler, so a hit skips the build
# and any change rebuilds it. With every tarball and prefix in the cache it needs no network.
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

# Two builds would unpack into the same work folders and race for the same prefixes; the second
# waits for the first, whose result it then finds in the cache.
exec 9>"$cache/lock"
if ! flock -n 9; then
  log "another build holds $cache; waiting for it"
  flock 9
fi

# A private apt configuration with deb-src entries copied from the machine's own Debian sources,
# so that the system's apt setup is never touched. Its lists are fetched only when a tarball the
# cache does not hold has to be found, so a warm cache builds without a network.
apt_private() {
  local conf=$cache/apt
  [ -z "${apt_refreshed:-}" ] || return 0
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
  apt_refreshed=1
}
apt_cmd() {  # apt-get or apt-cache, then its arguments
  local conf=$cache/apt tool=$1
  shift
  $tool -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$conf/sources.list.d" \
    -o Dir::State::Lists="$conf/lists" -o Dir::Cache="$conf/cache" \
    -o APT::Sandbox::User=root "$@"
}

# The upstream part of a Debian version: no epoch, no Debian revision.
upstream_of() {
  local version=${1#*:}
  echo "${version%-*}"
}

# Prints the path of NAME's upstream tarball for the version the host has installed as HOST_PACKAGE,
# so the cross-built library is the one the host's tools and headers belong to (Qt's moc, uic and
# rcc generate code for their own version). A tarball already in the cache is used as it is;
# otherwise the source package is fetched, and it must carry the same upstream version: a mirror
# that moved on to another upstream release is reported, not built.
orig_tarball() {
  local name=$1 host_package=$2 host_version upstream tarball available
  host_version=$(dpkg-query -W -f='${source:Version}' "$host_package" 2>/dev/null || true)
  [ -n "$host_version" ] || { log "$host_package is not installed, so the version of $name to build is unknown"; return 1; }
  upstream=$(upstream_of "$host_version")
  tarball=$(ls "$cache/sources/${name}_${upstream}.orig.tar."* 2>/dev/null | head -1 || true)
  if [ -z "$tarball" ]; then
    apt_private
    available=$(apt_cmd apt-cache showsrc "$name" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
    [ -n "$available" ] || { log "no source package $name"; return 1; }
    if [ "$(upstream_of "$available")" != "$upstream" ]; then
      log "the host has $name $host_version ($host_package), the mirror only $available;"
      log "building another upstream release would pair it with the host's tools of $upstream, so it is not done: upgrade $host_package or put ${name}_${upstream}.orig.tar.* into $cache/sources"
      return 1
    fi
    # A security update's Debian tarball may be gone from the mirror while its upstream one is
    # there, which is all the build needs; so apt's exit status is not the verdict, the tarball is.
    (cd "$cache/sources" && apt_cmd apt-get source --download-only "$name=$available" >&2) || true
    tarball=$(ls "$cache/sources/${name}_${upstream}.orig.tar."* 2>/dev/null | head -1 || true)
  fi
  [ -n "$tarball" ] || { log "could not fetch the source of $name $upstream"; return 1; }
  echo "$tarball"
}

build_type=Release
compiler=x86_64-w64-mingw32-g++-posix

# The steps that turn a source folder into an installed prefix: SOURCE, BUILD folder, PREFIX,
# options... Their own text is part of every cache key, so changing a step rebuilds.
cmake_install_into() {
  local source=$1 build=$2 prefix=$3
  shift 3
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2
  cmake --build "$build" -j "$jobs" >&2
  cmake --install "$build" >&2
}

key_of() {  # what identifies the source, then the options: everything that shapes the result
  {
    printf '%s\n' "$@"
    echo "$build_type"
    declare -f cmake_install_into
    cat "$toolchain"
    $compiler --version | head -1
  } | sha256sum | cut -c1-16
}

unpack() {  # tarball into a fresh folder; prints the source folder
  local tarball=$1 dir=$2
  rm -rf "$dir"
  mkdir -p "$dir"
  tar -xf "$tarball" -C "$dir"
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

# NAME, the host package whose version it must have, CMake source subfolder ("." for the top),
# options...: configure, build, install into the package's own prefix in the cache. The prefix
# only counts as built once the install has finished.
build_cmake_package() {
  local name=$1 host_package=$2 sub=$3
  shift 3
  local tarball key prefix work src patch
  tarball=$(orig_tarball "$name" "$host_package")
  local patches=()
  for patch in "$here/patches/$name"-*.patch; do [ -e "$patch" ] && patches+=("$patch"); done
  key=$(key_of "$(basename "$tarball")" "$(sha256sum <"$tarball")" \
    "$(cat "${patches[@]}" /dev/null | sha256sum)" "$sub" "$@")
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
  cmake_install_into "$src/$sub" "$work/build" "$prefix" "$@"
  touch "$prefix/.complete"
  rm -rf "$work"
  echo "$prefix"
}

expat=$(build_cmake_package expat libexpat1-dev expat -DBUILD_SHARED_LIBS=OFF -DEXPAT_SHARED_LIBS=OFF \
  -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
  -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF)

# GoogleTest's sources come with Debian's googletest package, already built for the host.
gtest_options=(-DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF)
gtest=$cache/googletest-$(key_of "googletest $(dpkg-query -W -f='${Version}' googletest)" "${gtest_options[@]}")
if [ ! -f "$gtest/.complete" ]; then
  log "googletest: building from /usr/src/googletest into $gtest"
  rm -rf "$cache/work/googletest" "$gtest"
  cmake_install_into /usr/src/googletest "$cache/work/googletest" "$gtest" "${gtest_options[@]}"
  touch "$gtest/.complete"
  rm -rf "$cache/work/googletest"
else
  log "googletest: cached ($gtest)"
fi

# Only what the program uses, and Qt Test for the window tests run under Wine: no OpenGL (the
# widgets paint in software), no network, SQL, D-Bus, printing or image plugins; tablet support is
# off because Debian's source has no wintab header.
qt=$(build_cmake_package qt6-base qt6-base-dev . -DQT_HOST_PATH=/usr \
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
