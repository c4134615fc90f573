#!/bin/sh
# Without a display the program says so in one line on stderr and exits non-zero (no abort, no core).
set -u
bin=$1
for display in "" ":987"; do
  if [ -z "$display" ]; then
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" 2>&1 >/dev/null); rc=$?
  else
    out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$bin" 2>&1 >/dev/null); rc=$?
  fi
  lines=$(printf '%s\n' "$out" | wc -l)
  if [ "$rc" -eq 0 ] || [ "$rc" -ge 128 ] || [ "$lines" -ne 1 ] || ! printf '%s' "$out" | grep -q "cannot open the display"; then
    echo "DISPLAY='$display': exit $rc, said: $out" >&2
    exit 1
  fi
  echo "DISPLAY='$display': exit $rc: $out"
done
