#!/bin/sh
# The package's own X11 test (debian/tests/x11) tested: run as autopkgtest runs it (from the source
# tree, with a temporary folder of its own), it passes the built program, and fails, within
# seconds and saying why, stand-ins that show the window "Zorvanka." but misbehave when told to
# end: one that ignores SIGTERM, one that dies of it.
#   test_package_tests.sh BINARY
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$1
fail() { echo "test_package_tests: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvanka-package-tests.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# The stand-ins: xmessage titled as the program's window (without a handler of its own, SIGTERM
# ends it; an ignored one stays ignored across exec).
printf '#!/bin/sh\nexec xmessage -title Zorvanka. "a stand-in that dies of SIGTERM"\n' >"$work/bin/dies-of-term"
printf '#!/bin/sh\ntrap "" TERM\nexec xmessage -title Zorvanka. "a stand-in that ignores SIGTERM"\n' >"$work/bin/ignores-term"
chmod 755 "$work/bin/dies-of-term" "$work/bin/ignores-term"

# x11 NAME PROGRAM: debian/tests/x11 against PROGRAM (at most 120 s), its output in NAME.log; its status.
x11() {
  mkdir -p "$work/$1"
  (cd "$here/.." && AUTOPKGTEST_TMP="$work/$1" ZORVANKA_PROGRAM="$2" timeout 120 debian/tests/x11) >"$work/$1.log" 2>&1
}
x11 built "$bin" || { cat "$work/built.log" >&2; fail "debian/tests/x11 fails the built program $bin (above)"; }
# stand-in, what x11 must say of it
while read -r standin said; do
  start=$(date +%s)
  if x11 "$standin" "$work/bin/$standin"; then
    cat "$work/$standin.log" >&2
    fail "debian/tests/x11 passes a program that $standin (above)"
  fi
  took=$(($(date +%s) - start))
  grep -q "$said" "$work/$standin.log" || { cat "$work/$standin.log" >&2; fail "debian/tests/x11 failed a program that $standin without saying \"$said\" (above)"; }
  [ "$took" -le 60 ] || fail "debian/tests/x11 took $took s to fail a program that $standin"
  echo "a program that $standin: fails in $took s: $(grep -m1 "$said" "$work/$standin.log")"
done <<'END'
ignores-term x11: still running 10 s after SIGTERM
dies-of-term x11: exit 143 after SIGTERM
END
echo "debian/tests/x11 passes the built program and fails the stand-ins that misbehave"
