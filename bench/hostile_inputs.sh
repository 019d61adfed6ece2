#!/usr/bin/env bash
# Time and peak memory until nx-ipar gives its clear message for inputs that once hung it or read
# without bound: a FIFO, /dev/zero, a 2 GiB file of zeros, and a parameter set with an entry named
# with 64 MiB of "A" (which the window's message box shows cut).
#   bench/hostile_inputs.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
nxipar=$(realpath "$build/bin/nx-ipar")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkfifo "$work/pipe.xml"
truncate -s 2G "$work/zeros.xml"
python3 - "$work/long_name_set.xml" <<'PY'
import sys
name = "A" * (64 * 1024 * 1024)
with open(sys.argv[1], "w") as f:
    f.write("<IPAR_CRC><CRC><VALUE>1</VALUE><VENDOR>NORVEXA</VENDOR><COMMENT>c</COMMENT></CRC>"
            "<PARAMETER><%s><VALUE>1</VALUE></%s><B><VALUE>2</VALUE></B></PARAMETER></IPAR_CRC>"
            % (name, name))
PY
# The demo unit has two entries, as the set above.
template=$root/examples/Demo_unit.xml

measure() {  # label, arguments of nx-ipar
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" timeout 120 "$nxipar" "$@" >"$work/out" 2>"$work/err" || true
  read -r seconds kb < <(tail -1 "$work/time")
  printf '%-34s %8s s %10s KB peak   %s\n' "$label" "$seconds" "$kb" \
    "$(head -c 90 "$work/err" | head -1)"
}

echo "input                              time        memory         first words of the message"
measure "FIFO" crc "$work/pipe.xml"
measure "/dev/zero" crc /dev/zero
measure "2 GiB of zeros (sparse)" crc "$work/zeros.xml"
measure "set entry named with 64 MiB" crc "$template" --set "$work/long_name_set.xml"
