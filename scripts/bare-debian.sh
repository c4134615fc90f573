#!/usr/bin/env bash
# make bare-debian: the README's first steps, as written there, on a bare Debian 12: a fresh
# minimal root (mmdebstrap's minbase variant, as a container image has it, no package lists)
# made from this machine's own apt sources, a clone of this commit in it as /root/zorvanka,
# then, in that root as its root user, the README's line that brings what a bare system lacks
# and its `make run` (the set-up, the build, the start). There is no display in the root, so the
# start must fail with the program's own no-display message, with the program built.
# Needs root (through sudo otherwise), as mmdebstrap's root mode does. Logs in DIR (default
# build-bare-debian/); the time each step took on stdout. The root is removed when it passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-bare-debian}
fail() { echo "bare-debian: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || exec sudo --preserve-env=PATH,JOBS "$0" "$out"
rm -rf "$out"
mkdir -p "$out"
timed() { local started=$SECONDS status=0; "$1" || status=$?; echo "bare-debian: $1 took $((SECONDS - started)) s"; return "$status"; }

# The README's two lines: the one that brings make and git to a bare system, and `make run`.
readme=$root/README.md
bring=$(grep -m1 -E '^apt-get update && apt-get install ' "$readme" | sed 's/[[:space:]]*#.*//') ||
  fail "README.md has no line 'apt-get update && apt-get install ...' for a bare system"
run=$(grep -m1 -E '^make run([[:space:]]|$)' "$readme" | sed 's/[[:space:]]*#.*//') ||
  fail "README.md has no 'make run' line"
commit=$(git -C "$root" rev-parse HEAD)
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  echo "bare-debian: note: uncommitted changes are not tried; the root holds commit $commit" >&2

mapfile -t sources < <("$root/scripts/machine-sources.sh")
[ ${#sources[@]} -gt 0 ] || fail "this machine has no apt sources to make the root from"
testbed=$out/testbed
bare_root() {
  mmdebstrap --mode=root --variant=minbase bookworm "$testbed" "${sources[@]}" >"$out/mmdebstrap.log" 2>&1 ||
    { tail -30 "$out/mmdebstrap.log" >&2; fail "mmdebstrap failed (the whole log: $out/mmdebstrap.log)"; }
  cp /etc/resolv.conf "$testbed/etc/resolv.conf"
  # apt asks before it installs more than it was named; here nobody is at the terminal to say yes.
  echo 'APT::Get::Assume-Yes "true";' >"$testbed/etc/apt/apt.conf.d/90bare-debian-yes"
  git clone -q --no-local --no-hardlinks "$root" "$testbed/root/zorvanka"
  git -C "$testbed/root/zorvanka" checkout -q --detach "$commit"
}
timed bare_root

# in_root COMMAND: runs COMMAND with sh in the root, in the clone, as its root user with a login's
# bare environment, in a namespace of its own (scripts/in-testbed.sh).
in_root() {
  "$root/scripts/in-testbed.sh" "$testbed" chroot "$testbed" \
    env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root ${JOBS:+JOBS=$JOBS} \
    sh -c "cd /root/zorvanka && $1"
}
bring() {
  in_root "$bring" >"$out/bring.log" 2>&1 ||
    { tail -30 "$out/bring.log" >&2; fail "'$bring' failed in the bare root (the whole log: $out/bring.log)"; }
}
timed bring
status=0
make_run() { in_root "$run" >"$out/make-run.log" 2>&1; }
timed make_run || status=$?
no_display='cannot open the display (DISPLAY is not set)'
[ -x "$testbed/root/zorvanka/build/app/zorvanka" ] ||
  { tail -40 "$out/make-run.log" >&2; fail "'$run' built no build/app/zorvanka in the bare root (the whole log: $out/make-run.log)"; }
[ "$status" -ne 0 ] && grep -qF "$no_display" "$out/make-run.log" ||
  { tail -40 "$out/make-run.log" >&2; fail "'$run' (exit $status) did not end with the program's no-display message (the whole log: $out/make-run.log)"; }
rm -rf "$testbed"
echo "bare-debian: on a bare Debian 12, '$bring' then '$run' set up and built the program; it started and said: $(grep -m1 -F "$no_display" "$out/make-run.log")"
