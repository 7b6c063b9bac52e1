#!/bin/sh
# The game in a real window under Xvfb, driven like a player with xdotool: the display
# dialog, the main menu, the graphics options saved to "brisko.cfg", Time Attack through the
# track and car screens to the start of a race, out of it by its pre-race menu, and Exit.
# "mouse" clicks the items, "keys" walks the same way with the keyboard alone. Screens are told apart by their
# background colour in screenshots of the window.
# usage: menu_walk.sh BRISKO_BINARY DATA_DIRECTORY mouse|keys, with the video driver set to
# X11 and the audio driver to dummy in the environment (CTest does that).
set -u
binary=$1
data=$2
mode=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/brisko-e2e-XXXXXX")
xvfb_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill -9 "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL ($mode): $*"
    [ -f "$work/game.log" ] && sed 's/^/  game: /' "$work/game.log"
    exit 1
}

# The game writes beside itself: a copy of the binary in a directory of its own.
cp "$binary" "$work/brisko"
ln -s "$(cd "$data" && pwd)" "$work/Data"

# An X server of our own on a free display; other X servers may be starting on this machine
# at the same time, so one that loses the race for a display number is started again.
start_x() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do
        if [ -s "$work/display" ] && DISPLAY=:$(cat "$work/display") xdotool getdisplaygeometry \
            >/dev/null 2>&1; then
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
for attempt in 1 2 3; do
    start_x && break
    [ -n "$xvfb_pid" ] && kill -9 "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    [ "$attempt" = 3 ] && fail "Xvfb did not start"
done
DISPLAY=:$(cat "$work/display")
export DISPLAY

(cd "$work" && exec ./brisko >"$work/game.log" 2>&1) &
game_pid=$!

# A visible window of the given size; prints "id x y".
window() { # size [tries of 0.1 s]
    for _ in $(seq "${2:-300}"); do
        for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
            geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null)
            size=$(echo "$geometry" | sed -n 's/.*Geometry: //p')
            if [ "$size" = "$1" ]; then
                position=$(echo "$geometry" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
                echo "$id $position"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

click() { # x y, relative to the game window
    xdotool mousemove $((wx + $1)) $((wy + $2))
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.1
}
press() { # key names of xdotool, each held for a few frames
    for k in "$@"; do
        xdotool keydown "$k"
        sleep 0.1
        xdotool keyup "$k"
        sleep 0.15
    done
}

# "r g b" of a pixel of the game window.
pixel() {
    import -window "$wid" "$work/shot.png" 2>/dev/null || return 1
    convert "$work/shot.png" -format \
        "%[fx:int(255*p{$1,$2}.r+0.5)] %[fx:int(255*p{$1,$2}.g+0.5)] %[fx:int(255*p{$1,$2}.b+0.5)]" info:
}
# Waits until the background left of the items has a screen's colour (grid lines differ by 12).
expect_screen() { # name r g b
    for _ in $(seq 150); do
        set -- "$1" "$2" "$3" "$4" $(pixel 8 240)
        if [ $# -eq 7 ] && [ $(( ($5-$2)*($5-$2) + ($6-$3)*($6-$3) + ($7-$4)*($7-$4) )) -le 600 ]; then
            cp "$work/shot.png" "$work/$1.png"
            sleep 0.8 # the screen's items grow in
            return 0
        fi
        sleep 0.1
    done
    fail "screen $1 not shown (background $5 $6 $7, expected $2 $3 $4)"
}
MAIN="115 110 95"
OPTIONS="95 115 140"
SELECTION="115 140 95"

found=$(window 260x100) || fail "no display dialog"
set -- $found
dialog_x=$2
dialog_y=$3
# Windowed; a click before the dialog reads its input is clicked again.
found=
for _ in 1 2 3; do
    xdotool mousemove $((dialog_x + 140)) $((dialog_y + 75))
    sleep 0.2
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    found=$(window 640x480 100) && break
done
[ -n "$found" ] || fail "no game window after Windowed"
set -- $found
wid=$1
wx=$2
wy=$3

expect_screen main $MAIN
if [ "$mode" = mouse ]; then
    click 214 320  # Options
    expect_screen options $OPTIONS
    click 106 220  # Graphics
    sleep 2.5
    click 150 320  # view distance Low
    click 320 385  # Save: back to the options
    sleep 2.5
    expect_screen options_again $OPTIONS
    click 320 380  # back to the main menu
    expect_screen main_again $MAIN
    click 320 160  # Time Attack
    expect_screen track $SELECTION
    click 320 385  # confirm the first track
    sleep 2.5
    click 320 385  # first car: start
else
    press Down Down Return   # highlight, Options, open
    expect_screen options $OPTIONS
    press Return             # Graphics (the highlight starts there)
    sleep 2.5
    press Up Left Left Return Down Return # High, Mid, Low, check it, Save
    sleep 2.5
    expect_screen options_again $OPTIONS
    press Escape             # back to the main menu
    expect_screen main_again $MAIN
    press Return             # Time Attack
    expect_screen track $SELECTION
    press Return             # confirm
    sleep 2.5
    press Return             # start
fi
# The race starts: its fade-in, then the pre-race menu grows in over the circling camera.
# Leave it for the main menu with the keys (Main menu, then Yes in the question).
sleep 4
press Down Return
sleep 1.5
press Down Return
expect_screen after_race $MAIN
[ -f "$work/brisko.cfg" ] || fail "no brisko.cfg"
# The view distance is the fourth byte after the browser location's line (which ends the
# text field after the 67 bytes of the header line, modes, volumes, keys, buttons and modes).
view=$(od -An -tu1 -v -j67 "$work/brisko.cfg" | tr -s ' ' '\n' | awk '
    NF == 0 { next }
    found { n++; if (n == 4) { print; exit } next }
    previous == 13 && $1 == 10 { found = 1 }
    { previous = $1 }')
[ "$view" = 0 ] || fail "brisko.cfg holds view distance $view, expected 0 (Low)"

if [ "$mode" = mouse ]; then
    click 428 320  # Exit
else
    press Down Down Right Return # highlight, Options, Exit, activate
fi
for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end after Exit"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS ($mode)"
