#!/bin/sh
# Builds the Debian package from a clean copy of the tree (lintian: no error, no warning), then
# checks what it holds and runs its binary in Xvfb.  test_package.sh PYTHON DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
python=$1
out=$2
# build-deb.sh says on stderr what failed; its last line on stdout is the package's path.
if ! printed=$("$here/../scripts/build-deb.sh" "$out"); then
  printf '%s\n' "$printed"
  echo "test_package: building the package failed (scripts/build-deb.sh, above)" >&2
  exit 1
fi
printf '%s\n' "$printed"
deb=$(printf '%s\n' "$printed" | tail -n 1)
[ -f "$deb" ] || { echo "test_package: scripts/build-deb.sh named no package ('$deb')" >&2; exit 1; }
ZORVANKA_DEB=$deb exec "$python" -W ignore "$here/x11/test_package.py"
