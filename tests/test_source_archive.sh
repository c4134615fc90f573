#!/bin/sh
# The source archive on its own: unpacked into an empty folder, configured, built, and the tests
# that need no display (label "no-display") run there, so that a file the build or those tests need
# but the archive lacks fails.
#   tests/test_source_archive.sh zorvanka-VERSION.tar.xz
set -eu
archive=$(realpath "$1")
name=$(basename "$archive" .tar.xz)
here=$(mktemp -d "${TMPDIR:-/tmp}/zorvanka-source.XXXXXX")
trap 'rm -rf "$here"' EXIT
tar -C "$here" -xJf "$archive"
[ "$(ls "$here")" = "$name" ] || { echo "$archive does not hold the one folder $name/: $(ls "$here")" >&2; exit 1; }
cd "$here/$name"
# No git here, as in any unpacked download.
[ ! -e .git ] || { echo "$archive holds .git" >&2; exit 1; }
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}"
cd build
# A label that matched nothing would pass without testing anything.
listed=$(ctest -N -L '^no-display$' | sed -n 's/^Total Tests: //p')
[ "${listed:-0}" -gt 0 ] || { echo "no test labelled no-display in the archive's build" >&2; exit 1; }
ctest --output-on-failure -j "${JOBS:-$(nproc)}" -L '^no-display$'
echo "$name builds from its archive alone and passes its $listed tests that need no display"
