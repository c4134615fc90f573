#!/usr/bin/env bash
# make autopkgtest: the package's own tests (debian/tests) run by autopkgtest against the package
# installed in a throwaway Debian 12 root, never in this machine: the package built as make deb
# builds it; a fresh root made by mmdebstrap from this machine's own apt sources (nothing kept
# from one run to the next); autopkgtest's chroot runner, inside a mount and process namespace of
# its own (the root's /proc, /dev and /tmp mounted there, gone with it, and every process with it).
# Needs root (through sudo otherwise), as the chroot runner does. Results in DIR (default
# build-autopkgtest/); the time each step took on stdout.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-autopkgtest}
fail() { echo "autopkgtest: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || exec sudo --preserve-env=PATH,JOBS "$0" "$out"
rm -rf "$out"
mkdir -p "$out"
# timed STEP: runs the function STEP and says how long it took; its status is the step's.
timed() { local started=$SECONDS status=0; "$1" || status=$?; echo "autopkgtest: $1 took $((SECONDS - started)) s"; return "$status"; }

# The package, and the clean copy of the tree its tests run from.
package() {
  "$root/scripts/build-deb.sh" "$out/deb" "$out/source" >"$out/build-deb.log" ||
    { cat "$out/build-deb.log" >&2; fail "building the package failed"; }
}
timed package
deb=$(tail -n 1 "$out/build-deb.log")

# The root: Debian 12 with apt, from the apt sources this machine has, as its own files give them
# (not the deb-src twins the Windows set-up adds), so that no archive's address is written here.
mapfile -t sources < <("$root/scripts/machine-sources.sh")
[ ${#sources[@]} -gt 0 ] || fail "this machine has no apt sources to make the root from"
testbed=$out/testbed
debian_root() {
  # Its package lists are kept: autopkgtest installs the tests' packages from them.
  mmdebstrap --mode=root --variant=apt --skip=cleanup/apt/lists bookworm "$testbed" "${sources[@]}" >"$out/mmdebstrap.log" 2>&1 ||
    { tail -30 "$out/mmdebstrap.log" >&2; fail "mmdebstrap failed (the whole log: $out/mmdebstrap.log)"; }
  # apt inside installs the tests' packages: it needs the machine's name service.
  cp /etc/resolv.conf "$testbed/etc/resolv.conf"
}
timed debian_root

# The tests, in a namespace of their own (scripts/in-testbed.sh): when they end, the root's mounts
# and any process left inside end with them.
tests() {
  "$root/scripts/in-testbed.sh" "$testbed" \
    autopkgtest --output-dir "$out/results" --summary-file "$out/summary" "$deb" "$out/source/" -- chroot "$testbed" \
    >"$out/autopkgtest.log" 2>&1
}
status=0
timed tests || status=$?
cat "$out/summary" 2>/dev/null || true
[ "$status" -eq 0 ] || { tail -40 "$out/autopkgtest.log" >&2; fail "the package's tests failed (exit $status; the whole log: $out/autopkgtest.log)"; }
rm -rf "$testbed"
echo "autopkgtest: every test of the installed package passed"
