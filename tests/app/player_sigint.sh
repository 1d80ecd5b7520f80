#!/usr/bin/env bash
# Starts the built player without limits on the sample content (built by the content tool, with
# an update server that refuses connections, so the launch waits and never stops), interrupts
# it as Ctrl-C would, and checks that it stops cleanly with exit code 0. Every wait is bounded.
#   player_sigint.sh <brivok> <brivok-content> <sample content folder>
set -euo pipefail

brivok=$1
content_tool=$2
sample=$3
work=$(mktemp -d)
pid=
cleanup() {
    if [[ -n $pid ]]; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "player_sigint: $*" >&2
    for file in "$work/stderr" "$work/run.log"; do
        [[ -f $file ]] && sed 's/^/  | /' "$file" >&2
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
started() { grep -q "Player starting" "$work/run.log" 2>/dev/null || ! kill -0 "$pid" 2>/dev/null; }
ended() { ! kill -0 "$pid" 2>/dev/null; }

cp -r "$sample" "$work/source"
cat >"$work/source/config.bytes" <<'CONFIG'
{"channel": 2019999, "version": "1.0.0", "gameParam": "all", "updateUrls": [],
 "updateUrl": "http://127.0.0.1:1"}
CONFIG
"$content_tool" build -s "$work/source" -o "$work/data" >/dev/null || fail "content build failed"
XDG_DATA_HOME="$work/xdg" "$brivok" --data "$work/data" --log-file "$work/run.log" \
    2>"$work/stderr" &
pid=$!

wait_for started || fail "no start line within 60 s"
kill -0 "$pid" 2>/dev/null || fail "brivok ended before it was interrupted"
kill -INT "$pid"
wait_for ended || fail "still running 60 s after SIGINT"
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 0 ]] || fail "exit code $status after SIGINT, expected 0"
grep -q "Player stopped after .* (stop signal)" "$work/run.log" || fail "no clean stop in the log"
echo "player_sigint: stopped cleanly"
