#!/bin/sh
# The program make bench holds its runs against: prints the path of its binary. REF is a build
# folder (its app/zorvanka), a binary, or a commit, whose Release program is built once into
# build-bench-compare/COMMIT from that commit's own tree (git archive), with JOBS jobs.
# usage: bench/compared.sh REF
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
ref=${1:?usage: bench/compared.sh REF}
if [ -d "$ref" ]; then
  binary=$(cd "$ref" && pwd)/app/zorvanka
elif [ -f "$ref" ]; then
  binary=$(cd "$(dirname "$ref")" && pwd)/$(basename "$ref")
else
  commit=$(git -C "$root" rev-parse --verify --quiet "$ref^{commit}") ||
    { echo "bench/compared.sh: $ref is no build folder, binary or commit" >&2; exit 1; }
  folder=$root/build-bench-compare/$commit
  binary=$folder/build/app/zorvanka
  if [ ! -x "$binary" ]; then
    rm -rf "$folder/src" && mkdir -p "$folder/src"
    git -C "$root" archive "$commit" | tar -x -C "$folder/src"
    cmake -S "$folder/src" -B "$folder/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$folder/build" -j "${JOBS:-4}" --target zorvanka >"$folder/build.log" 2>&1 ||
      { tail -20 "$folder/build.log" >&2; echo "bench/compared.sh: $commit does not build (see $folder/build.log)" >&2; exit 1; }
  fi
fi
[ -x "$binary" ] || { echo "bench/compared.sh: no program at $binary" >&2; exit 1; }
echo "$binary"
