#!/usr/bin/env bash
# Time and peak memory until nx-ipar gives its clear message for inputs that once hung it or read
# without bound: a FIFO, /dev/zero, a 2 GiB file of zeros, and a parameter set with an entry named
# with 64 MiB of "A" (which the window's message box shows cut). Then the inputs that once cost
# time or memory out of proportion: one token of 64 MiB (beside the bare expat parse of the same
# file fed in one piece, with the CPU ratio, at most 3), and files dense in nodes (beside the
# bound of 8 x the file's size + 64 MiB).
#   bench/hostile_inputs.sh [BUILD_DIR]     needs nx-ipar and bare_expat_parse built
set -euo pipefail
build=${1:-build}
nxipar=$(realpath "$build/bin/nx-ipar")
bare=$(realpath "$build/bin/bare_expat_parse")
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

# CPU seconds (user + system) and peak KB of a command.
run() {
  /usr/bin/time -f "%U %S %M" -o "$work/time" timeout 600 "$@" >"$work/out" 2>"$work/err" || true
  read -r user sys kb < <(tail -1 "$work/time")
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
}

echo
echo "one token of 64 MiB     nx-ipar CPU       peak   bare expat CPU       peak   CPU ratio"
for kind in attribute text comment; do
  python3 - "$work/token.xml" "$kind" <<'PY'
import sys
head, tail = {"attribute": ('<T a="', '"/>'), "text": ("<T>", "</T>"),
              "comment": ("<T><!--", "--></T>")}[sys.argv[2]]
with open(sys.argv[1], "w") as f:
    f.write(head + "x" * (64 << 20) + tail)
PY
  run "$bare" --one-piece "$work/token.xml"
  bare_cpu=$cpu bare_kb=$kb
  run "$nxipar" crc "$work/token.xml"
  printf '%-22s %10s s %8s KB %12s s %8s KB %8s\n' "$kind" "$cpu" "$kb" "$bare_cpu" "$bare_kb" \
    "$(awk -v a="$cpu" -v b="$bare_cpu" 'BEGIN { printf "%.2f", a / b }')"
done
rm "$work/token.xml"

dense() {  # label, Python expression of the file's text
  python3 -c "import sys; open(sys.argv[1], 'w').write($2)" "$work/dense.xml"
  local size
  size=$(stat -c %s "$work/dense.xml")
  run "$nxipar" crc "$work/dense.xml"
  printf '%-34s %4d MB %6s s %8s KB %8d KB   %s\n' "$1" $((size / 1000000)) "$cpu" "$kb" \
    $((size / 1024 * 8 + 65536)) "$(head -c 50 "$work/err" | head -1)"
  rm "$work/dense.xml"
}

echo
echo "dense input                          file      CPU       peak   8 x file + 64 MiB   message"
dense "5,000,000 nested elements" "'<a>' * 5000000 + '</a>' * 5000000"
dense "10^7 empty elements" "'<T>' + '<a/>' * 10**7 + '</T>'"
dense "10^7 texts between empty elements" "'<T>' + 'x<a/>' * 10**7 + '</T>'"
dense "10^7 empty comments" "'<T>' + '<!---->' * 10**7 + '</T>'"
dense "10^7 empty CDATA sections" "'<T>' + '<![CDATA[]]>' * 10**7 + '</T>'"
