#!/usr/bin/env bash
# The Windows build's checks, all under Wine: the cross-built test programs (each started once),
# nx-ipar.exe against the Linux nx-ipar, the installer and the ZIP, and the real program driven in
# a window.
#   tests/windows/run.sh [WINDOWS_BUILD_DIR] [LINUX_BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
windows=$(realpath "${1:-build-windows}")
linux=$(realpath "${2:-build}")
export WINEDEBUG=-all
# A prefix of our own: the registry case below writes a value that must not stay in the user's.
export WINEPREFIX=${WINEPREFIX:-$windows/wineprefix}
wineboot --init >/dev/null 2>&1 || true

echo "== the executables"
# The program opens no console window beside it (GUI subsystem); nx-ipar is a console program.
# Both are single files: only Windows' own DLLs, no Qt, C++ runtime or expat DLL beside them.
checked=0
for exe in NX_iParameter.exe:2 nx-ipar.exe:3; do
  file=$windows/bin/${exe%%:*}
  subsystem=$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^Subsystem[[:space:]]*0*\([0-9]*\).*/\1/p')
  [ "$subsystem" = "${exe##*:}" ] || { echo "FAIL: ${exe%%:*} has subsystem $subsystem"; exit 1; }
  if x86_64-w64-mingw32-objdump -p "$file" | grep -iE 'DLL Name: (Qt|lib)'; then
    echo "FAIL: ${exe%%:*} needs the DLLs above"
    exit 1
  fi
  checked=$((checked + 2))
done
echo "executables: $checked passed, 0 failed"

echo "== test programs under Wine"
# The window tests open real windows: a screen of their own.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$windows" --output-on-failure
# Each step starts with no Wine server: a program started while the last one shuts down can fail
# to start at all (seen once as an empty answer with status 1).
wineserver -w
echo "== nx-ipar.exe against nx-ipar"
"$here/compare_cli.sh" "$linux/bin/nx-ipar" "$windows/bin/nx-ipar.exe"
wineserver -w
echo "== the installer and the ZIP"
"$here/installer.sh" "$windows/package" "$linux/bin/nx-ipar"
echo "== NX_iParameter.exe in a window"
"$here/gui_smoke.sh" "$windows/bin/NX_iParameter.exe" "$linux/bin/nx-ipar"
