#!/usr/bin/env bash
# Builds the MSI package with wixl (Debian's msitools) from the files of the Windows ZIP, so that
# the MSI, the ZIP and the NSIS installer hold the same files; NX_iParameter.wxs beside this
# script defines the product.
#   packaging/windows/make_msi.sh ZIP_OR_FOLDER VERSION OUTPUT_MSI
# VERSION is major.minor.build.revision (the tests pass a lower one to build a package to upgrade
# from); a folder stands for the ZIP's content.
set -euo pipefail
shopt -s dotglob nullglob
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
input=$1
version=$2
output=$3

# Windows Installer keeps major and minor in a byte each and build in 16 bits.
number='(0|[1-9][0-9]*)'
if ! [[ $version =~ ^$number\.$number\.$number(\.$number)?$ ]] ||
   ((BASH_REMATCH[1] > 255 || BASH_REMATCH[2] > 255 || BASH_REMATCH[3] >= 65535)); then
  echo "make_msi: version $version does not fit an MSI product version" >&2
  exit 2
fi
upgrade_below=${BASH_REMATCH[1]}.${BASH_REMATCH[2]}.$((BASH_REMATCH[3] + 1))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -d "$input" ]; then
  files=$(realpath "$input")
else
  unzip -q "$input" -d "$work/zip"
  files=$work/zip
  # CPack's ZIP holds one folder named after the package.
  top=("$files"/*)
  if [ ${#top[@]} -eq 1 ] && [ -d "${top[0]}" ]; then files=${top[0]}; fi
fi
for needed in NX_iParameter.exe help/NX_iParameter.chm; do
  [ -f "$files/$needed" ] || { echo "make_msi: $needed is missing in $input" >&2; exit 2; }
done
# wixl finds files only by paths relative to the .wxs files: all of them meet in one folder.
cp "$here/NX_iParameter.wxs" "$here/nx-iparameter.ico" "$work"
ln -s "$files" "$work/program"

# One component per file, with the folders as they are. wixl derives a component's GUID from its
# Id, so the Ids come from the paths: a file keeps its GUID from one version to the next.
xml() { printf '%s' "$1" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/"/\&quot;/g'; }
id_of() { printf '%s' "$1" | md5sum | cut -c1-32 | tr a-f A-F; }
components=()
folder() {  # PATH (relative, "" for the program's folder) INDENT
  local entry rel id
  for entry in "$files/$1"*; do
    [ -f "$entry" ] || continue
    rel=$1${entry##*/}
    id=$(id_of "$rel")
    components+=("cmp$id")
    printf '%s<Component Id="cmp%s" Guid="*" Win64="yes">\n' "$2" "$id"
    printf '%s  <File Id="fil%s" Source="program/%s" KeyPath="yes"/>\n' "$2" "$id" "$(xml "$rel")"
    printf '%s</Component>\n' "$2"
  done
  for entry in "$files/$1"*; do
    [ -d "$entry" ] || continue
    rel=$1${entry##*/}
    printf '%s<Directory Id="dir%s" Name="%s">\n' "$2" "$(id_of "$rel")" "$(xml "${entry##*/}")"
    folder "$rel/" "$2  "
    printf '%s</Directory>\n' "$2"
  done
}
{
  echo '<?xml version="1.0" encoding="utf-8"?>'
  echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">'
  echo '  <Fragment>'
  echo '    <DirectoryRef Id="INSTALLDIR">'
  folder "" "      "
  echo '    </DirectoryRef>'
  echo '    <ComponentGroup Id="ProgramFiles">'
  printf '      <ComponentRef Id="%s"/>\n' "${components[@]}"
  echo '    </ComponentGroup>'
  echo '  </Fragment>'
  echo '</Wix>'
} >"$work/files.wxs"

output=$(realpath "$output")
cd "$work"
wixl --arch x64 -D Version="$version" -D UpgradeBelow="$upgrade_below" -o "$output" \
  NX_iParameter.wxs files.wxs
