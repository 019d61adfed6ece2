#!/usr/bin/env bash
# NX_iParameter.exe under Wine in a real X window (Xvfb), driven with xdotool as a user would:
#   1. it starts; File > Open XML template; Demo_unit.xml is picked in the file dialog;
#   2. Generate CRC shows the CRC that the Linux nx-ipar computes for the same file;
#   3. Info > about NX_iParameter shows the version 2.0.0.2;
#   4. File > End ends it;
#   5. with "DisplayName" stored as a REG_DWORD, the registry error box appears and the program
#      ends after OK.
# Controls are found by name: widget_map.exe, beside the program, prints where this build lays each
# one out. Texts are read back through the clipboard (select, Ctrl+C, xclip). Screenshots of each
# step go to NX_SHOTS (default: gui_smoke/ beside the program's folder).
#   tests/windows/gui_smoke.sh PATH/TO/NX_iParameter.exe PATH/TO/linux/nx-ipar
set -uo pipefail
exe=$(realpath "$1")
nxipar=$2
dir=$(dirname "$exe")
shots=${NX_SHOTS:-$(dirname "$dir")/gui_smoke}
mkdir -p "$shots"
export WINEDEBUG=-all
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Advanced'
failures=0
passed=0

check() {  # label, expected, actual
  if [ "$2" == "$3" ]; then
    passed=$((passed + 1))
  else
    echo "FAIL: $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}

# A display of our own; -displayfd picks a free number.
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t 20 number <&3 || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=:$number
# A Wine server left by an earlier step (the installer checks) keeps its desktop on the display
# that step had, and a program started now would open its window there; end it first.
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  wine reg delete "$key" /v DisplayName /f >/dev/null 2>&1
  kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

shot() { import -window root "$shots/$1.png"; }

# WINDOW/NAME -> "x y width height", relative to the window's client area.
declare -A controls
while read -r name x y w h; do
  controls[$name]="$x $y $w $h"
done < <(cd "$dir" && wine "$dir/widget_map.exe" 2>/dev/null | tr -d '\r')
rect_of() {  # WINDOW/NAME: its rectangle, or a failure naming it
  [ -n "${controls[$1]:-}" ] || { echo "FAIL: widget_map.exe does not list $1" >&2; exit 1; }
  echo "${controls[$1]}"
}
centre_of() {  # WINDOW/NAME: the middle of the control
  local x y w h rect
  rect=$(rect_of "$1") || return 1
  read -r x y w h <<<"$rect"
  echo "$((x + w / 2)) $((y + h / 2))"
}
file_menu=$(centre_of Form_Main_nx/menu:Datei1) || exit 1
info_menu=$(centre_of Form_Main_nx/menu:Info1) || exit 1
generate=$(centre_of Form_Main_nx/Button_berechnen) || exit 1
crc_field=$(centre_of Form_Main_nx/Edit_CRC) || exit 1
version_box=$(rect_of Form_Info_nx/EditVersion_nx) || exit 1
version_field=$(centre_of Form_Info_nx/EditVersion_nx) || exit 1
close_button=$(centre_of Form_Info_nx/Button1) || exit 1

start_program() {
  (cd "$dir" && exec wine "$exe") >/dev/null 2>&1 &
  program_pid=$!
}

# Waits for a window whose name matches the pattern; prints its id.
wait_window() {
  local id
  id=$(timeout "${2:-60}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1)
  [ -n "$id" ] && echo "$id"
}

# Waits for a visible window other than the ones given (a dialog with no caption of its own);
# prints its id.
wait_other_window() {
  local i id
  for i in $(seq 1 60); do
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
      [[ " $* " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    sleep 0.5
  done
  return 1
}

# Waits until the program's process has ended.
wait_ended() {
  local i
  for i in $(seq 1 "${1:-30}"); do
    kill -0 "$program_pid" 2>/dev/null || return 0
    sleep 1
  done
  return 1
}

click() {  # window, x, y inside the window
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.7
}

copied_text() {  # window, x, y of a text box: its whole text, through the clipboard
  printf '' | xclip -selection clipboard
  click "$1" "$2" "$3"
  xdotool key ctrl+a ctrl+c
  sleep 0.7
  xclip -o -selection clipboard 2>/dev/null | tr -d '\r'
}

wine reg delete "$key" /v DisplayName /f >/dev/null 2>&1

# 1. Start and open a template through the menu and the file dialog.
start_program
main=$(wait_window '^NX_iParameter$') || { echo "FAIL: no main window"; shot start_failed; exit 1; }
sleep 2
shot 1_started
click "$main" $file_menu                  # File
xdotool key Down Return                   # Open XML template
dialog=$(wait_other_window "$main") || { echo "FAIL: no file dialog"; shot 2_no_dialog; exit 1; }
sleep 1
shot 2_file_dialog
xdotool type --delay 40 "Demo_unit.xml"
xdotool key Return
for i in $(seq 1 30); do
  title=$(xdotool getwindowname "$main")
  [ "$title" != "NX_iParameter" ] && break
  sleep 1
done
check "caption after opening" "true" "$([[ $title == *Demo_unit.xml* || $title == *\<* ]] && echo true)"
shot 3_template_open

# 2. Generate CRC and compare with the Linux build.
click "$main" $generate                   # Generate CRC
shot 4_crc
expected=$("$nxipar" crc "$dir/Demo_unit.xml")
check "CRC shown" "$expected" "$(copied_text "$main" $crc_field)"

# 3. The info window's version box.
click "$main" $info_menu                  # Info
xdotool key Down Down Return              # about NX_iParameter
info=$(wait_window '^Info$' 30) || { echo "FAIL: no info window"; shot 5_no_info; exit 1; }
sleep 1
shot 5_info
# The version must be painted, not only held: inside the box's frame some pixel is dark (taken
# before the text is selected for copying).
read -r ix iy < <(xdotool getwindowgeometry "$info" |
  sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
read -r bx by bw bh <<<"$version_box"
darkest=$(convert "$shots/5_info.png" -crop $((bw - 6))x$((bh - 6))+$((ix + bx + 3))+$((iy + by + 3)) +repage \
  -colorspace Gray -format '%[fx:int(100*minima)]' info: 2>/dev/null)
check "version box painted" "true" "$([ "${darkest:-100}" -lt 40 ] && echo true)"
check "version in the info window" "2.0.0.2" "$(copied_text "$info" $version_field)"
click "$info" $close_button               # Close

# 4. File > End.
click "$main" $file_menu
xdotool key Up Return                     # End, the last item
wait_ended 30
check "program ended by End" "ended" "$(kill -0 "$program_pid" 2>/dev/null || echo ended)"

# 5. A registry value of the wrong type: the error box, then the program ends after OK.
wine reg add "$key" /v DisplayName /t REG_DWORD /d 1 /f >/dev/null 2>&1
start_program
box=$(wait_window 'NX_iParameter|Error|Fehler' 60) || { echo "FAIL: no registry error box"; exit 1; }
sleep 2
shot 6_registry_error
printf '' | xclip -selection clipboard
read -r box_width box_height < <(xdotool getwindowgeometry "$box" |
  sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
click "$box" $((box_width / 2)) $((box_height / 4))  # the box takes the keyboard
xdotool key ctrl+c
sleep 0.7
said=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
check "registry error text" "true" "$([[ $said == *"Windowsregistry acces Error"* ]] && echo true)"
xdotool key Return
wait_ended 30
check "program ended after the registry error" "ended" \
  "$(kill -0 "$program_pid" 2>/dev/null || echo ended)"
program_pid=

echo "screenshots: $shots"
echo "gui_smoke: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
