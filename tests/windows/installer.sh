#!/usr/bin/env bash
# The Windows packages under Wine: the installer installs silently with its Start-menu entries,
# the installed nx-ipar.exe computes the Linux CRC, the uninstaller removes everything again, and
# the ZIP holds the same files. The MSI installs the ZIP's files per machine, replaces an older
# version, refuses to go over a later one and leaves nothing behind.
#   tests/windows/installer.sh PACKAGE_DIR LINUX_NX_IPAR
set -uo pipefail
packages=$(realpath "$1")
nxipar=$2
export WINEDEBUG=-all
: "${WINEPREFIX:?run with the Wine prefix of the Windows checks}"
installer=$(ls "$packages"/NX_iParameter-*-win64.exe | head -1)
zip=$(ls "$packages"/NX_iParameter-*-win64.zip | head -1)
msi=$(ls "$packages"/NX_iParameter-*-win64.msi | head -1)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
# The Start-menu entries of both installers and what they start, beside an uninstall entry each.
menu_entries=('NX_iParameter.lnk|C:\Program Files\NX_iParameter\NX_iParameter.exe'
              'NX_iParameter Help.lnk|C:\Program Files\NX_iParameter\help\NX_iParameter.chm')
# "yes" when the link MENU/ENTRY starts ENTRY's target: a link holds its target's path.
links() {  # MENU ENTRY
  tr -d '\0' <"$1/${2%|*}" 2>/dev/null | grep -aqF "${2#*|}" && echo yes
}
# A clean start: an earlier install would make the installer run its uninstaller first.
wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\NX_iParameter' /f \
  >/dev/null 2>&1
rm -rf "$folder" "$menu"
timeout 300 wine "$installer" /S
wineserver -w
for f in "${files[@]}" Uninstall.exe; do
  check "installed $f" yes "$([ -f "$folder/$f" ] && echo yes)"
done
for entry in "${menu_entries[@]}" 'Uninstall.lnk|C:\Program Files\NX_iParameter\Uninstall.exe'; do
  check "Start-menu entry ${entry%|*}" yes "$(links "$menu" "$entry")"
done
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

# The MSI. Its reference is the ZIP's content: both must hold exactly the same files.
unzip -q "$zip" -d "$work/zip"
expected_files=$(ls -d "$work"/zip/*)
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
folder_key='HKLM\Software\NX_iParameter developers\NX_iParameter'
# Wine's msiexec puts the Start-menu entries of a per-machine package into the user's menu, as it
# resolves ProgramMenuFolder for the user only; Windows puts them where the NSIS installer does.
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')")
msi_menu="$appdata/Microsoft/Windows/Start Menu/Programs/NX_iParameter"
msi_property() {
  msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'
}
version=$(msi_property "$msi" ProductVersion)
code=$(msi_property "$msi" ProductCode)
check "MSI version is the package's" "NX_iParameter-$version-win64.msi" "${msi##*/}"
check "MSI installs per machine" 1 "$(msi_property "$msi" ALLUSERS)"

# Packages of the same files under other versions, one file changed so that an upgrade shows
# whether it put the new one in its place: one to upgrade from, whose last part above zero is one
# lower (2.0.0.1: our releases differ in the fourth part), and one that a later version must not
# let in, lower within the first three parts (1.0.0.2: Windows Installer compares only those).
lowered() {  # VERSION PARTS
  local parts i
  IFS=. read -ra parts <<<"$1"
  for ((i = $2 - 1; i >= 0; i--)); do
    if ((parts[i] > 0)); then parts[i]=$((parts[i] - 1)); break; fi
  done
  (IFS=.; echo "${parts[*]}")
}
package_of() {  # VERSION: builds $work/VERSION.msi from the folder $work/VERSION
  cp -r "$expected_files" "$work/$1"
  echo "<!-- $1 -->" >>"$work/$1/Demo_unit.xml"
  "$root/packaging/windows/make_msi.sh" "$work/$1" "$1" "$work/$1.msi"
}
older=$(lowered "$version" 4)
lower_build=$(lowered "$version" 3)
package_of "$older"
package_of "$lower_build"
older_code=$(msi_property "$work/$older.msi" ProductCode)

# The MSI products installed under our name, "{product code} version" a line.
installed_products() {
  wine reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk -F'    ' '
    /^HKEY/ { n = split($0, path, "\\"); key = path[n]; name = ""; next }
    $2 == "DisplayName" { name = $4 }
    $2 == "DisplayVersion" && name == "NX_iParameter" && key ~ /^[{]/ { print key, $4 }'
}
# Runs msiexec, waits until Wine has finished and prints how long it took; returns its status.
msi_microseconds=0
msiexec() {
  local label=$1 start status took
  shift
  start=$(date +%s%N)
  timeout 300 wine msiexec "$@"
  status=$?
  wineserver -w
  took=$((($(date +%s%N) - start) / 1000))
  msi_microseconds=$((msi_microseconds + took))
  printf 'msiexec %s: %d.%02d s\n' "$label" $((took / 1000000)) $((took % 1000000 / 10000))
  return $status
}
check_msi_installed() {  # LABEL PRODUCT_CODE VERSION
  check "$1: one product, this one" "$2 $3" "$(installed_products)"
  check "$1: the ZIP's files" "" "$(diff -rq "$expected_files" "$folder" 2>&1)"
  installed=$(cd "$folder" && wine ./nx-ipar.exe crc Demo_unit.xml | tr -d '\r')
  check "$1: CRC from the installed nx-ipar.exe" "$expected" "$installed"
  local entry
  for entry in "${menu_entries[@]}" 'Uninstall.lnk|C:\windows\system32\msiexec.exe' \
               "Uninstall.lnk|/x $2"; do
    check "$1: menu entry ${entry%|*} to ${entry#*|}" yes "$(links "$msi_menu" "$entry")"
  done
}
check_msi_removed() {  # LABEL
  check "$1: no product" "" "$(installed_products)"
  check "$1: program folder" gone "$([ -e "$folder" ] || echo gone)"
  check "$1: menu folder" gone "$([ -e "$msi_menu" ] || [ -e "$menu" ] || echo gone)"
  check "$1: registry key" gone "$(wine reg query "$folder_key" >/dev/null 2>&1 || echo gone)"
}

# A clean start: an MSI install left by a run that stopped half-way goes first.
for earlier in $(installed_products | cut -d' ' -f1); do
  timeout 300 wine msiexec /x "$earlier" /qn
done
wineserver -w
rm -rf "$folder" "$menu" "$msi_menu"

msiexec "/i $version" /i "$msi" /qn
check "MSI install: status" 0 $?
check_msi_installed "MSI install" "$code" "$version"
msiexec "/i $lower_build over $version" /i "$work/$lower_build.msi" /qn
status=$?
check "MSI lower build over it: refused" yes "$([ $status -ne 0 ] && echo yes)"
check "MSI lower build over it: product kept" "$code $version" "$(installed_products)"
check "MSI lower build over it: files kept" "" "$(diff -rq "$expected_files" "$folder" 2>&1)"
msiexec "/x $version" /x "$msi" /qn
check "MSI uninstall: status" 0 $?
check_msi_removed "MSI uninstall"

msiexec "/i $older" /i "$work/$older.msi" /qn
check "MSI older install: product" "$older_code $older" "$(installed_products)"
check "MSI older install: its files" "" "$(diff -rq "$work/$older" "$folder" 2>&1)"
msiexec "/i $version over $older" /i "$msi" /qn
check "MSI upgrade: status" 0 $?
check_msi_installed "MSI upgrade" "$code" "$version"
msiexec "/x $version" /x "$msi" /qn
check "MSI uninstall after upgrade: status" 0 $?
check_msi_removed "MSI uninstall after upgrade"
printf 'msiexec in all: %d.%02d s; MSI %s bytes\n' $((msi_microseconds / 1000000)) \
  $((msi_microseconds % 1000000 / 10000)) "$(stat -c %s "$msi")"

echo "installer: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
