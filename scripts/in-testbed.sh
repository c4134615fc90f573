#!/usr/bin/env bash
# in-testbed.sh TESTBED COMMAND...: runs COMMAND in a mount and process namespace of its own, with
# the throwaway root TESTBED's /proc, /dev, /dev/shm, /tmp and /sys mounted as a system has them;
# when COMMAND ends, those mounts and every process left inside end with it. Needs root.
# (COMMAND runs outside TESTBED: a caller that wants to be inside it says `chroot TESTBED ...`.)
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: in-testbed.sh TESTBED COMMAND..." >&2; exit 2; }
exec unshare --mount --pid --fork --propagation private -- bash -euc '
  testbed=$1; shift
  mount -t proc proc "$testbed/proc"
  mount --rbind /dev "$testbed/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$testbed/dev/shm"
  mount -t tmpfs -o mode=1777 tmpfs "$testbed/tmp"
  mount -t sysfs sysfs "$testbed/sys"
  exec "$@"' in-testbed "$@"
