#!/bin/sh
# The deal tool prints the midnight board and links no toolkit (no Qt, no X library).
set -eu
tool=$1
out=$("$tool" 0)
expected=$(printf '  4  6  2  8\n  1  5  7  0\n  9 10 11  3\n 13 14 15 12\nEmptyCell = 7')
[ "$out" = "$expected" ] || { echo "zorvanka-deal 0 printed:"; echo "$out"; exit 1; } >&2
if ldd "$tool" | grep -Ei 'qt|libx|xcb|libGL'; then echo "the deal tool links a toolkit" >&2; exit 1; fi
echo "the midnight board, and no toolkit linked"
