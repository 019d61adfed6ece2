#!/usr/bin/env bash
# The Windows packages under Wine: the installer installs silently with its Start-menu entries,
# the installed nx-ipar.exe computes the Linux CRC, the uninstaller removes everything again, and
# the ZIP holds the same files.
#   tests/windows/installer.sh PACKAGE_DIR LINUX_NX_IPAR
set -uo pipefail
packages=$(realpath "$1")
nxipar=$2
export WINEDEBUG=-all
: "${WINEPREFIX:?run with the Wine prefix of the Windows checks}"
installer=$(ls "$packages"/NX_iParameter-*-win64.exe | head -1)
zip=$(ls "$packages"/NX_iParameter-*-win64.zip | head -1)
root=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
passed=0
check() {
  if [ "$2" == "$3" ]; then passed=$((passed + 1)); else
    echo "FAIL: $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}
# The files both packages must hold, relative to the program's folder.
files=(NX_iParameter.exe nx-ipar.exe help/NX_iParameter.chm Demo_unit.xml Drive_BigEndian.xml
       Sensor_LittleEndian.xml sets/Entry_gate.xml)

folder="$WINEPREFIX/drive_c/Program Files/NX_iParameter"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/NX_iParameter"
# A clean start: an earlier install would make the installer run its uninstaller first.
wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\NX_iParameter' /f \
  >/dev/null 2>&1
rm -rf "$folder" "$menu"
timeout 300 wine "$installer" /S
wineserver -w
for f in "${files[@]}" Uninstall.exe; do
  check "installed $f" yes "$([ -f "$folder/$f" ] && echo yes)"
done
check "Start-menu entry" yes "$([ -f "$menu/NX_iParameter.lnk" ] && echo yes)"
expected=$("$nxipar" crc "$root/examples/Demo_unit.xml")
installed=$(cd "$folder" && wine ./nx-ipar.exe crc Demo_unit.xml | tr -d '\r')
check "CRC from the installed nx-ipar.exe" "$expected" "$installed"

timeout 300 wine "$folder/Uninstall.exe" /S
wineserver -w
sleep 2  # the uninstaller finishes from a copy of itself
wineserver -w
check "uninstalled program" gone "$([ -e "$folder/NX_iParameter.exe" ] || echo gone)"
check "uninstalled menu" gone "$([ -e "$menu/NX_iParameter.lnk" ] || echo gone)"

listing=$(unzip -Z1 "$zip")
for f in "${files[@]}"; do
  check "zip holds $f" yes "$(grep -q "/$f\$" <<<"$listing" && echo yes)"
done

echo "installer: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
