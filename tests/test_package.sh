#!/bin/sh
# Builds the Debian package from a clean copy of the tree (lintian: no error, no warning), then
# checks what it holds and runs its binary in Xvfb.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$1
deb=$("$here/../scripts/build-deb.sh" "$out" | tail -1)
ZORVANKA_DEB=$deb exec /usr/bin/python3 -W ignore "$here/x11/test_package.py"
