#!/usr/bin/env bash
# Runs `brivok lua` as content authors do and checks its report and exit status, and that
# `--watch` refuses a folder that is not there.
#   brivok_lua.sh <brivok>
set -euo pipefail

brivok=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "brivok_lua: $*" >&2
    [[ -f $work/out ]] && sed 's/^/  | /' "$work/out" >&2
    exit 1
}

mkdir -p "$work/tests/lib"
echo "return {answer = 42}" >"$work/tests/lib/values.lua"
cat >"$work/tests/good.lua" <<'LUA'
assert(require('lib.values').answer == 42)
Shell.Brivok.LuaTimer.Add(200, 0, function() print('timer fired') return false end)
LUA
echo "assert(false, 'expected failure')" >"$work/tests/bad.lua"
echo "error('second failure')" >"$work/tests/worse.lua"

cd "$work"
code=0
timeout 120 "$brivok" lua --step 0.05 tests/good.lua tests/bad.lua tests/worse.lua >"$work/out" 2>&1 || code=$?
[[ $code == 2 ]] || fail "exit status $code, expected 2 (two failed files)"
grep -q "^ok tests/good.lua$" "$work/out" || fail "no ok line for good.lua"
grep -q "timer fired" "$work/out" || fail "the timer did not fire"
grep -q "tests/bad.lua:1: expected failure" "$work/out" || fail "no assert message"
grep -q "stack traceback" "$work/out" || fail "no traceback"
grep -q "^3 files, 2 failed$" "$work/out" || fail "no summary"

code=0
timeout 120 "$brivok" lua --fps 0 tests/good.lua >"$work/out" 2>&1 || code=$?
[[ $code == 0 ]] || fail "exit status $code for a passing file"

code=0
XDG_DATA_HOME=$work/xdg timeout 120 "$brivok" --watch "$work/none" --frames 1 --fps 0 \
    >"$work/out" 2>&1 || code=$?
[[ $code == 1 ]] || fail "--watch of a missing folder ended with $code, not 1"
grep -q "watched folder '$work/none' does not exist" "$work/out" || fail "no message for --watch"
