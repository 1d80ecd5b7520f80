#!/usr/bin/env bash
# The player in a real window on a virtual display (Xvfb): the update server cannot be
# reached, so the error dialog comes up; a mouse click on its confirm button, sent through the
# X server as a user's would be, must start a new update check, and so must Enter on the next
# dialog. Every wait is bounded.
# Exits with 77 (a skip for CTest) when Xvfb or xdotool is not installed.
#   player_window.sh <brivok> <brivok-content> <source folder>
set -euo pipefail

if [[ ${1:-} != --inside ]]; then
    for tool in xvfb-run Xvfb xdotool; do
        if ! command -v "$tool" >/dev/null; then
            echo "player_window: skipped: $tool is not installed (scripts/setup installs xvfb and xdotool)"
            exit 77
        fi
    done
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside "$@"
fi
shift
brivok=$1
content_tool=$2
source=$3
work=$(mktemp -d)
pid=
cleanup() {
    if [[ -n $pid ]]; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "player_window: $*" >&2
    for file in "$work/stderr"; do
        [[ -f $file ]] && tail -n 20 "$file" | sed 's/^/  | /' >&2
    done
    exit 1
}

# Waits up to 60 s for the command to succeed.
wait_for() {
    local i
    for ((i = 0; i < 600; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

checks() { grep -c "RemoteVersion URL:" "$work/run.log" 2>/dev/null || true; }
more_checks_than() { (($(checks) > $1)); }

# The sample content, with an update server that refuses every connection.
cp -r "$source/content" "$work/content"
cat > "$work/content/config.bytes" <<'JSON'
{"channel": 2019999, "version": "1.0.0", "gameParam": "all", "openLog": true,
 "updateUrls": [], "updateUrl": "http://127.0.0.1:1"}
JSON
"$content_tool" build --source "$work/content" --output "$work/data" --version 1.0.0 >/dev/null

# SDL's software renderer, and no drawing threads in the virtual display's GL driver should it
# load anyway: this test is about the player, not the driver.
# 540x960 fits the virtual display, so the window shows the screen at its own size. The
# desktop libraries (D-Bus, the X client libraries SDL loads and unloads) keep allocations to
# the end of the process, which the leak checker would count against us; leaks of the
# player's own code are checked by its headless runs.
SDL_RENDER_DRIVER=software LP_NUM_THREADS=0 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$brivok" --window --screen 540x960 --console plain --fps 30 --seconds 120 --data "$work/data" \
    --persistent "$work/persistent" --prefs "$work/prefs.json" --log-file "$work/run.log" \
    > /dev/null 2> "$work/stderr" &
pid=$!

window=
find_window() { window=$(xdotool search --name '^Brivok$' 2>/dev/null | head -n 1); [[ -n $window ]]; }
wait_for find_window || fail "no window appeared"
wait_for more_checks_than 0 || fail "no update check began"
# The check retries for about a second, then the dialog asks; a plain run logs each dialog.
dialogs() { grep -c "The update stopped and waits for a retry" "$work/run.log" 2>/dev/null || true; }
more_dialogs_than() { (($(dialogs) > $1)); }
wait_for more_dialogs_than 0 || fail "the dialog never came"
before=$(checks)

# The confirm button sits 110 units below the centre of the 1080x1920 layout: (270, 535) here.
xdotool mousemove --window "$window" 270 535 click 1
wait_for more_checks_than "$before" || fail "the click on the confirm button started no new check"

# The new check fails too and the dialog asks again; Enter answers it as the confirm button.
wait_for more_dialogs_than 1 || fail "the dialog did not come back"
again=$(checks)
xdotool key --window "$window" Return
wait_for more_checks_than "$again" || fail "Enter on the dialog started no new check"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[[ $status == 0 ]] || fail "the player exited with $status"
grep -q "Player stopped after " "$work/run.log" || fail "the player did not stop cleanly"
echo "player_window: the click started check $((before + 1)), Enter check $((again + 1))"
