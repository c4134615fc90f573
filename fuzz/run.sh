#!/bin/sh
# make fuzz: builds the decoder's fuzz target with clang and runs it for 60 seconds from the seven
# pictures; any crash, leak or hang (over 10 s on one input) fails. Findings go to fuzz/regressions/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
corpus=$build/corpus
mkdir -p "$corpus" "$root/fuzz/regressions"
cp "$root"/resources/pictures/*.jpg "$corpus/"
cd "$build"
./fuzz_jpeg -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -max_len=200000 \
  -artifact_prefix="$root/fuzz/regressions/" "$corpus"
