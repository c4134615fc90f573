#!/bin/sh
# The program on Qt's offscreen platform, without DISPLAY, with one where no X server answers, and
# with the caller's own where it has one (a live X server): it starts, shows its window and, told to end (SIGTERM), closes it and exits 0, saying nothing
# and leaving no process behind.  test_offscreen.sh BINARY
set -u
bin=$1
fail() { echo "test_offscreen: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# SIGTERM's bit in /proc/PID/status's SigCgt (signal 15: bit 14).
catches_term() { [ $((0x$(sed -n 's/^SigCgt:\s*//p' "/proc/$1/status" 2>/dev/null || echo 0) >> 14 & 1)) -eq 1 ]; }
# Every process whose environment holds the marker (the program and anything it started).
marked() { grep -l -a -x -s "ZORVANKA_OFFSCREEN_RUN=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3; }

for display in "" ":987" ${DISPLAY:+"$DISPLAY"}; do
  mark="$$-${display:-none}"
  mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
  if [ -z "$display" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" \
      ZORVANKA_OFFSCREEN_RUN="$mark" "$bin" >"$work/out" 2>&1 &
  else
    env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" \
      ZORVANKA_OFFSCREEN_RUN="$mark" "$bin" >"$work/out" 2>&1 &
  fi
  pid=$!
  # Up to 30 s for the start (a loaded machine): until it catches the end signals, which the back
  # end does before the window is made; the signal is taken by the message loop, after the show.
  tries=0
  until catches_term "$pid"; do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "DISPLAY='$display': ended by itself at the start (exit $?): $(cat "$work/out")"; }
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || { kill -KILL "$pid"; fail "DISPLAY='$display': not started after 30 s"; }
    sleep 0.1
  done
  started=$tries
  kill -TERM "$pid"
  # It ends only by closing a window that shows: had none shown, it would run on.
  tries=0
  while kill -0 "$pid" 2>/dev/null && [ "$(sed -n 's/^State:\s*\(.\).*/\1/p' "/proc/$pid/status" 2>/dev/null)" != Z ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { kill -KILL "$pid"; wait "$pid"; fail "DISPLAY='$display': still running 10 s after SIGTERM (no window closed)"; }
    sleep 0.1
  done
  wait "$pid"; rc=$?
  [ "$rc" -eq 0 ] || fail "DISPLAY='$display': exit $rc after SIGTERM (0 expected): $(cat "$work/out")"
  [ ! -s "$work/out" ] || fail "DISPLAY='$display': the program said: $(cat "$work/out")"
  left=$(marked "$mark")
  [ -z "$left" ] || { kill -KILL $left 2>/dev/null; fail "DISPLAY='$display': processes left behind: $left"; }
  echo "DISPLAY='$display': started in $((started / 10)).$((started % 10)) s, closed its window on SIGTERM, exit 0, nothing left"
  rm -rf "$work/runtime"
done
