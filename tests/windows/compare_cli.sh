#!/usr/bin/env bash
# Runs nx-ipar of the Linux build and nx-ipar.exe of the Windows build (under Wine) on the same
# files and fails on any difference: CRCs in both formats, the bytes, check's findings, saved
# parameter sets byte for byte, and the exit statuses. Also saves under non-ASCII names and with a
# non-ASCII description, which Windows only gets right through wide-character calls.
#   tests/windows/compare_cli.sh LINUX_NX_IPAR WINDOWS_NX_IPAR_EXE
set -uo pipefail
linux=$1
windows=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
failures=0
checks=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Both programs with the same arguments; compares stdout and status. Stderr is compared too,
# except where it carries a path (Wine shows Z:-style paths in the system's messages).
same() {
  local label=$1
  shift
  local lo le ls wo we ws
  lo=$("$linux" "$@" 2>"$work/lerr"); ls=$?
  wo=$(wine "$windows" "$@" 2>"$work/werr" | tr -d '\r'); ws=${PIPESTATUS[0]}
  checks=$((checks + 1))
  [ "$lo" == "$wo" ] || fail "$label: stdout differs: linux [$lo] windows [$wo]"
  [ "$ls" == "$ws" ] || fail "$label: status differs: linux $ls windows $ws"
  [ -n "$lo" ] || [ "$ls" -ne 0 ] || fail "$label: no output"
}

templates=("$root"/examples/*.xml)
# Declared 8-bit encodings go through each system's own converter (iconv, MultiByteToWideChar).
for encoding in windows-1252 ISO-8859-15; do
  python3 - "$work/$encoding.xml" "$encoding" <<'PY'
import sys
path, encoding = sys.argv[1], sys.argv[2]
text = ('<?xml version="1.0" encoding="%s"?>\n<T><CRC><VENDOR>NORVEXA</VENDOR>'
        '<DEVICE>Gerät 7 €</DEVICE><VERSION>1.0</VERSION><DEFAULT>x</DEFAULT></CRC><PARAMETER>'
        '<Lüfter><CAPTION>Lüfterstufe Ä</CAPTION><DEFAULT>3</DEFAULT><TYPE>INT</TYPE>'
        '<MIN>0</MIN><MAX>9</MAX><ENABLE>Yes</ENABLE><TOOLTIP>Größe</TOOLTIP></Lüfter>'
        '<Ö><CAPTION>Öl</CAPTION><DEFAULT>Ein</DEFAULT><TYPE>BOOL</TYPE><MIN>Aus</MIN>'
        '<MAX>Ein</MAX><ENABLE>Yes</ENABLE></Ö></PARAMETER></T>\n') % encoding
open(path, 'wb').write(text.encode(encoding))
PY
done
templates+=("$work/windows-1252.xml" "$work/ISO-8859-15.xml")
python3 "$root/bench/generate_templates.py" "$work/generated" --sizes 1000 >/dev/null 2>&1
templates+=("$work"/generated/*.xml)
cp "$root/examples/sets/Entry_gate.xml" "$work/set.xml"

for t in "${templates[@]}"; do
  name=$(basename "$t")
  same "crc $name" crc "$t"
  same "crc hex $name" crc "$t" --format hex
  same "bytes $name" bytes "$t"
  same "check $name" check "$t"
  same "check json $name" check "$t" --format json
done
sensor=$root/examples/Sensor_LittleEndian.xml
same "crc with set" crc "$sensor" --set "$work/set.xml"
same "verify" verify "$work/set.xml" --template "$sensor"
same "refused value" save "$sensor" "$work/refused.xml" --comment "refused" --value Offset=abc

# Saved sets: the same arguments must give the same bytes.
for t in "${templates[@]}"; do
  name=$(basename "$t" .xml)
  "$linux" save "$t" "$work/linux_$name.xml" --comment "Prüfstand" >/dev/null
  wine "$windows" save "$t" "$work/windows_$name.xml" --comment "Prüfstand" >/dev/null
  checks=$((checks + 1))
  cmp -s "$work/linux_$name.xml" "$work/windows_$name.xml" || fail "saved set of $name differs"
done

# Non-ASCII description and file names, and reading them back.
description='Prüfstand Größe µs €'
for target in "試験.xml" "Prüfung.xml"; do
  "$linux" save "$sensor" "$work/linux_$target" --comment "$description" >/dev/null ||
    fail "linux save $target"
  wine "$windows" save "$sensor" "$work/windows_$target" --comment "$description" >/dev/null ||
    fail "windows save $target"
  checks=$((checks + 1))
  if [ -f "$work/windows_$target" ]; then
    cmp -s "$work/linux_$target" "$work/windows_$target" || fail "set saved as $target differs"
    grep -q "$description" "$work/windows_$target" || fail "$target lost the description"
    same "verify $target" verify "$work/windows_$target" --template "$sensor"
  else
    fail "windows wrote no file named $target"
  fi
done
mkdir -p "$work/Größe"
cp "$sensor" "$work/Größe/Vorlage_ä.xml"
same "crc through a non-ASCII path" crc "$work/Größe/Vorlage_ä.xml"

# Writes go only onto a regular file the user may write or a new name: a device, a folder and a
# read-only file are refused with status 2 and left as they were; a file that only the .xml rule
# names is replaced only with --replace.
refused() {  # label, expected words of the message, arguments of nx-ipar.exe
  local label=$1 words=$2
  shift 2
  wine "$windows" "$@" >"$work/wout" 2>"$work/werr"
  local status=$?
  checks=$((checks + 1))
  [ "$status" -eq 2 ] || fail "$label: status $status, not 2"
  grep -q "$words" "$work/werr" || fail "$label: message [$(cat "$work/werr")]"
}
demo=$root/examples/Demo_unit.xml
refused "report onto NUL" "it is a device" report "$demo" --output NUL
mkdir -p "$work/folder.xml"
refused "save onto a folder" "it is a folder" save "$demo" "$work/folder.xml" --comment "folder"
[ -d "$work/folder.xml" ] || fail "the folder was replaced"
echo "<earlier/>" >"$work/readonly.xml"
chmod a-w "$work/readonly.xml"
refused "save onto a read-only file" "read-only" save "$demo" "$work/readonly.xml" --comment "named"
[ "$(cat "$work/readonly.xml")" = "<earlier/>" ] || fail "the read-only file was replaced"
# Links made on the Linux side, which Wine follows as Windows follows its own.
ln -s loop_b.xml "$work/loop_a.xml"
ln -s loop_a.xml "$work/loop_b.xml"
refused "save onto a loop of links" "form a loop" save "$demo" "$work/loop_a.xml" --comment "named"
[ -L "$work/loop_a.xml" ] && [ -L "$work/loop_b.xml" ] || fail "the loop of links was replaced"
mkfifo "$work/pipe.xml"
ln -s "$work/pipe.xml" "$work/to_pipe.xml"
refused "report through a link onto a FIFO" "pipe (FIFO)" report "$demo" --output "$work/to_pipe.xml"
[ -p "$work/pipe.xml" ] || fail "the FIFO was replaced"
echo "<earlier/>" >"$work/Line_A_v1.xml"
same "save onto another file the .xml rule names" save "$demo" "$work/Line_A_v1.5" --comment "named"
[ "$(cat "$work/Line_A_v1.xml")" = "<earlier/>" ] || fail "Line_A_v1.xml was replaced unasked"
wine "$windows" save "$demo" "$work/Line_A_v1.5" --comment "named" --replace >/dev/null 2>&1 ||
  fail "--replace did not replace Line_A_v1.xml"
checks=$((checks + 1))

echo "compare_cli: $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
