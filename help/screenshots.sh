#!/usr/bin/env bash
# Retakes every picture of the help (help/images/*.png) as Windows users see the program:
# NX_iParameter.exe under Wine, in a real X window with the frame Wine draws for it, on a display
# and in a Wine prefix of this script's own, so the user's Wine stays as it was. The program, its
# help and the example templates are copied to C:\Users\Public\Documents\NX_iParameter inside
# that prefix and started from there, as from a ZIP unpacked by a user: no dialog shows the folder
# or the user of the machine that made the pictures.
#   help/screenshots.sh [WINDOWS_BUILD_DIR] [LINUX_BUILD_DIR]
# (defaults: build-windows and build beside help/, so it runs from any folder)
# WINDOWS_BUILD_DIR/bin holds NX_iParameter.exe, widget_map.exe, help/ and the templates;
# LINUX_BUILD_DIR/bin/nx-ipar makes the parameter set the pictures need and computes the CRCs the
# window must show. Controls are found by name through widget_map.exe. Each step checks that the
# program reached the state its picture shows; the first that did not stops the script with the
# screen of that moment, and help/images keeps its pictures. NX_HELP_IMAGES=DIR writes the
# pictures to DIR instead.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
windows=$(realpath "${1:-$here/../build-windows}")
linux=$(realpath "${2:-$here/../build}")
images=${NX_HELP_IMAGES:-$here/images}
examples=$here/../examples
nxipar=$linux/bin/nx-ipar
started=$SECONDS

for file in "$windows/bin/NX_iParameter.exe" "$windows/bin/widget_map.exe" \
            "$windows/bin/help/NX_iParameter.chm" "$nxipar"; do
  [ -f "$file" ] || { echo "screenshots: $file is missing; build it first" >&2; exit 2; }
done

# fonts-wine gives Wine the glyphs of its caption buttons; fonts-dejavu-extra the face that stands
# in for Tahoma (below).
packages=(wine wine64 xvfb xdotool xclip imagemagick fonts-wine fonts-dejavu-extra)
"$here/../packaging/install_packages.sh" "${packages[@]}"

work=$(mktemp -d)
stage=$work/pictures
mkdir -p "$stage"
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No Mono or Gecko installer asking in a box, no menu entries written to the user's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  local kept
  echo "screenshots: FAIL: $*" >&2
  kept=$(mktemp -d)
  cp "$stage"/*.png "$kept/" 2>/dev/null || true
  [ -n "${DISPLAY:-}" ] && import -window root "$kept/screen_at_failure.png" 2>/dev/null
  echo "screenshots: the screen then and the pictures taken before: $kept" >&2
  exit 1
}

# A display of our own; -displayfd picks a free number.
screen_width=1024
screen_height=768
exec 3< <(Xvfb -displayfd 1 -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t 20 number <&3 || fail "Xvfb did not start"
export DISPLAY=:$number

echo "screenshots: a Wine prefix of its own"
wineboot --init >/dev/null 2>&1
# Without a window manager Wine draws the frame and caption itself, as Windows would, once it
# manages its windows alone. Its caption buttons are glyphs of Marlett, which this Wine looks for
# only in the prefix's Fonts folder.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
# Wine's menus and boxes ask for Tahoma. Without it Wine falls back to a serif face; with Wine's own
# Tahoma, as Wine draws it, "Generate CRC" no longer fits its button. The program's own last
# choice of a face of Tahoma's width stands in for it.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Tahoma /d 'DejaVu Sans Condensed' /f \
  >/dev/null 2>&1

# The neutral folder: the program with its help and the example templates, as the ZIP holds them,
# and the set whose entry "Hysterese" the Sensor template does not know (its Hysteresis row stays
# red). Its Hysterese carries another value than the template's default, so a row the set reached
# could not pass for one it missed.
folder=$WINEPREFIX/drive_c/users/Public/Documents/NX_iParameter
mkdir -p "$folder/help" "$folder/sets"
cp "$windows/bin/NX_iParameter.exe" "$folder/"
cp "$windows/bin/help/NX_iParameter.chm" "$folder/help/"
cp "$windows/bin/"*.xml "$folder/"
cp "$examples/sets/Entry_gate.xml" "$folder/sets/"
renamed=$folder/sets/Entry_gate_renamed.xml
"$nxipar" save "$folder/Sensor_LittleEndian.xml" "$renamed" --set "$examples/sets/Entry_gate.xml" \
  --comment "Entry gate, north side" --value Hysteresis=20 >/dev/null
sed -i 's#<\(/\?\)Hysteresis>#<\1Hysterese>#g' "$renamed"
grep -q '<Hysterese>' "$renamed" || fail "the set with the renamed entry was not made"
demo_crc=$("$nxipar" crc "$folder/Demo_unit.xml")
# The set's findings (the unknown entry, the row it missed) go to stderr; the CRC is stdout's.
set_crc=$("$nxipar" crc "$folder/Sensor_LittleEndian.xml" --set "$renamed" 2>/dev/null)

# WINDOW/NAME -> "x y width height", relative to the window's client area.
declare -A controls
while read -r name x y w h; do
  controls[$name]="$x $y $w $h"
done < <(cd "$windows/bin" && wine ./widget_map.exe 2>/dev/null | tr -d '\r')
# Wine's file dialogs show the machine's own folders beside Windows' ones: its root as "/" and as
# drive Z:, and its user's trash. A Windows user has none of them, and the program needs nothing
# outside C:.
namespace='HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\Desktop\Namespace'
for folder_id in '{9D20AAE8-0625-44B0-9CA7-71889C2254D9}' '{645FF040-5081-101B-9F08-00AA002F954E}'; do
  wine reg delete "$namespace\\$folder_id" /f >/dev/null 2>&1 || true
done
rm -f "$WINEPREFIX/dosdevices/z:"

for name in Form_Main_nx/MainMenu1 Form_Main_nx/StatusBar Form_Main_nx/StatusBarPanel \
            Form_Main_nx/menu:Datei1 Form_Main_nx/menu:Info1 Form_Main_nx/Tabelle1 \
            Form_Main_nx/Button_berechnen Form_Main_nx/Edit_CRC; do
  [ -n "${controls[$name]:-}" ] || fail "widget_map.exe does not list $name"
done
rect_of() {  # WINDOW/NAME
  [ -n "${controls[$1]:-}" ] || fail "widget_map.exe does not list $1"
  echo "${controls[$1]}"
}

visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }

# Waits for a visible window that was not among the ids given and whose caption matches the
# pattern, and that is still there a moment later (a menu closing is not it); prints its id.
wait_new_window() {  # ids before, caption pattern, seconds
  local before=$1 pattern=$2 i id
  for ((i = 0; i < ${3:-30} * 2; i++)); do
    for id in $(visible_windows); do
      grep -qx "$id" <<<"$before" && continue
      [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ $pattern ]] || continue
      sleep 0.5
      visible_windows | grep -qx "$id" && { echo "$id"; return 0; }
    done
    sleep 0.5
  done
  return 1
}

wait_gone() {  # window id
  local i
  for ((i = 0; i < 40; i++)); do
    visible_windows | grep -qx "$1" || return 0
    sleep 0.5
  done
  return 1
}

geometry() {  # window id: "x y width height" on the screen
  xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | paste -sd' '
}

# A window Windows would centre over the main window may reach past the screen's edge, where
# nothing of it can be taken: it is moved inside.
keep_on_screen() {  # window id
  local x y w h nx ny
  read -r x y w h < <(geometry "$1")
  nx=$((x < 0 ? 0 : (x + w > screen_width ? screen_width - w : x)))
  ny=$((y < 0 ? 0 : (y + h > screen_height ? screen_height - h : y)))
  if [ "$nx" != "$x" ] || [ "$ny" != "$y" ]; then
    xdotool windowmove "$1" "$nx" "$ny"
    sleep 1
  fi
}

screen() { import -window root "$work/screen.png"; }

# The picture NAME: the window, frame and caption included, as the screen shows it now. The mouse
# waits outside every window, so nothing shows a hover or a tooltip.
shoot() {  # window id, name
  local x y w h
  keep_on_screen "$1"
  xdotool mousemove $((screen_width - 1)) $((screen_height - 1))
  sleep 1
  read -r x y w h < <(geometry "$1")
  screen
  convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage -strip "$stage/$2.png"
  echo "screenshots: $2.png (${w}x${h})"
}

main=
frame_x=0
frame_y=0
# Where the main window's client area starts inside its X window: the frame is as wide on the
# left as on the right and below; the caption adds to it on top. The menu bar spans the client
# area, the status bar ends it.
measure_frame() {
  local w h mw sy sh border
  read -r _ _ w h < <(geometry "$main")
  read -r _ _ mw _ <<<"$(rect_of Form_Main_nx/MainMenu1)"
  read -r _ sy _ sh <<<"$(rect_of Form_Main_nx/StatusBar)"
  border=$(((w - mw) / 2))
  frame_x=$border
  frame_y=$((h - border - (sy + sh)))
  ((frame_x >= 0 && frame_y >= 0)) || fail "the main window ($w x $h) is smaller than its controls"
}

click_control() {  # WINDOW/NAME of the main window
  local x y w h
  read -r x y w h <<<"$(rect_of "$1")"
  xdotool mousemove --window "$main" $((frame_x + x + w / 2)) $((frame_y + y + h / 2)) click 1
  sleep 0.7
}

screen_rect_of() {  # WINDOW/NAME of the main window: its crop geometry on the screen
  local x y w h wx wy
  read -r x y w h <<<"$(rect_of "$1")"
  read -r wx wy _ _ < <(geometry "$main")
  echo "${w}x${h}+$((wx + frame_x + x))+$((wy + frame_y + y))"
}

copied_text() {  # WINDOW/NAME of a text box of the main window: its whole text
  printf '' | xclip -selection clipboard
  click_control "$1"
  xdotool key ctrl+a ctrl+c
  sleep 0.7
  xclip -o -selection clipboard 2>/dev/null | tr -d '\r'
}

# Under Wine a message box that opens right after a file dialog does not always take the keyboard;
# a click on its caption gives it, without touching its button.
activate() {  # window id
  local w
  read -r _ _ w _ < <(geometry "$1")
  xdotool mousemove --window "$1" $((w / 2)) $(((frame_y - frame_x) / 2)) click 1
  sleep 0.5
}

box_text() {  # message box id: its text, copied as Windows copies a box (Ctrl+C)
  printf '' | xclip -selection clipboard
  activate "$1"
  xdotool key ctrl+c
  sleep 0.7
  xclip -o -selection clipboard 2>/dev/null | tr -d '\r'
}

menu() {  # WINDOW/NAME of a menu, keys that pick its item
  local menu=$1
  shift
  click_control "$menu"
  xdotool key "$@"
}

wait_caption() {  # text the main window's caption must come to hold
  local i
  for ((i = 0; i < 30; i++)); do
    [[ $(xdotool getwindowname "$main") == *"$1"* ]] && return 0
    sleep 1
  done
  fail "the caption does not name $1: $(xdotool getwindowname "$main")"
}

red_pixels() {  # crop geometry: how many pure red pixels the screen has there
  screen
  convert "$work/screen.png" -crop "$1" +repage txt:- | grep -c '#FF0000' || true
}

changed_pixels() {  # picture, picture: how many pixels differ
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

# Open a file through the file dialog that the menu item opens, by its name in the neutral folder.
open_through_dialog() {  # file name, picture of the dialog or "", keys that pick the menu item
  local before dialog
  before=$(visible_windows)
  menu Form_Main_nx/menu:Datei1 "${@:3}"
  # Wine's file dialog has no caption.
  dialog=$(wait_new_window "$before" '' 30) || fail "no file dialog for $1"
  sleep 1
  [ -n "$2" ] && shoot "$dialog" "$2"
  xdotool type --delay 40 "$1"
  xdotool key Return
  wait_gone "$dialog" || fail "the file dialog stays open after $1"
}

start_program() {
  local before
  echo "screenshots: NX_iParameter.exe from C:\\Users\\Public\\Documents\\NX_iParameter"
  before=$(visible_windows)
  (cd "$folder" && exec wine NX_iParameter.exe) >/dev/null 2>&1 &
  program_pid=$!
  main=$(wait_new_window "$before" '^NX_iParameter$' 60) || fail "no main window"
  # Windows puts the window's frame in the top-left corner; under Wine it starts a border further
  # left.
  xdotool windowmove "$main" 0 0
  sleep 1
  measure_frame
  # The window takes the keyboard as a user's click would give it.
  click_control Form_Main_nx/StatusBarPanel
}

end_program() {  # File > End
  local i
  menu Form_Main_nx/menu:Datei1 Up Return
  for ((i = 0; i < 30; i++)); do
    kill -0 "$program_pid" 2>/dev/null || { program_pid=; return 0; }
    sleep 1
  done
  fail "File > End did not end the program"
}

start_program

# first_run.html 1: the window at start.
[ "$(xdotool getwindowname "$main")" = NX_iParameter ] || fail "the caption names a template at start"
shoot "$main" main_window

# first_run.html 2: the file dialog in the program's folder, then the demo unit opened by its bare
# name, which only that folder holds.
open_through_dialog Demo_unit.xml open_dialog Down Return
wait_caption "<Demo unit>"

# first_run.html 3: 5 typed over the timeout of the selected first value; the warning beside it.
grid=$(screen_rect_of Form_Main_nx/Tabelle1)
screen
convert "$work/screen.png" -crop "$grid" +repage "$work/grid_before.png"
xdotool type --delay 40 5
xdotool key Return
sleep 1
screen
convert "$work/screen.png" -crop "$grid" +repage "$work/grid_after.png"
changed=$(changed_pixels "$work/grid_before.png" "$work/grid_after.png")
((changed > 2000)) || fail "no warning appeared beside the timeout ($changed pixels changed)"
shoot "$main" rejected_value
xdotool key Escape
sleep 0.7

# first_run.html 4 and crc.html: the CRC of the demo unit's defaults, as nx-ipar computes it.
click_control Form_Main_nx/Button_berechnen
shoot "$main" crc_generated
shown=$(copied_text Form_Main_nx/Edit_CRC)
[ "$shown" = "$demo_crc" ] || fail "Generate CRC shows [$shown], nx-ipar crc gives [$demo_crc]"

# save_set.html: the description dialog, today's date selected; cancelled.
before=$(visible_windows)
menu Form_Main_nx/menu:Datei1 Down Down Down Return
dialog=$(wait_new_window "$before" '^Parameter set description$' 30) || fail "no description dialog"
shoot "$dialog" description_dialog
xdotool key Escape
wait_gone "$dialog" || fail "the description dialog stays open after Esc"

# info.html: Info > about NX_iParameter.
before=$(visible_windows)
menu Form_Main_nx/menu:Info1 Down Down Return
dialog=$(wait_new_window "$before" '^Info$' 30) || fail "no info window"
shoot "$dialog" info_window
xdotool key space                         # "Close" has the focus; Esc does not end the window
wait_gone "$dialog" || fail "the info window stays open after Close"

# overlay.html, from a fresh start as a user's day with the sensor begins: the Sensor template,
# then the set with the renamed entry; first the message about the entry, then the grid with the
# row it missed in red.
end_program
start_program
open_through_dialog Sensor_LittleEndian.xml "" Down Return
wait_caption "<Safety sensor LS-40>"
before=$(visible_windows)
open_through_dialog 'sets\Entry_gate_renamed.xml' "" Down Down Return
box=$(wait_new_window "$before" '^NX_iParameter$' 30) || fail "no message about the entry Hysterese"
shoot "$box" does_not_match
said=$(box_text "$box")
[[ $said == *"The Parameters Hysterese does not match"* ]] || fail "the box says [$said]"
xdotool key Return
wait_gone "$box" || fail "the message box stays open after Return"
sleep 1
red=$(red_pixels "$(screen_rect_of Form_Main_nx/Tabelle1)")
((red > 500)) || fail "no red row after opening the set ($red red pixels)"
shoot "$main" red_rows
click_control Form_Main_nx/Button_berechnen
shown=$(copied_text Form_Main_nx/Edit_CRC)
[ "$shown" = "$set_crc" ] || fail "Generate CRC over the set shows [$shown], nx-ipar crc gives [$set_crc]"

end_program

# Every picture a page of the help shows must have been retaken.
while read -r shown; do
  [ -f "$stage/$shown" ] || fail "the help shows images/$shown, which this script does not take"
done < <(sed -n 's/.*<img src="images\/\([^"]*\)".*/\1/p' "$here"/*.html | sort -u)
pictures=("$stage"/*.png)
mkdir -p "$images"
cp "${pictures[@]}" "$images/"
echo "screenshots: ${#pictures[@]} pictures in $images, $((SECONDS - started)) s"
