#!/bin/sh
# make fuzz: builds the decoder's fuzz target with clang, libjpeg-turbo with it from the pinned
# source (fetched once by scripts/libjpeg-source.sh), and runs it for 60 seconds from the seven
# pictures; any crash, leak or hang (over 10 s on one input) fails. Findings go to fuzz/regressions/.
# It fails too where the fuzzer did not reach libjpeg-turbo's decoder: the markers' reader, the
# progressive Huffman decoder (the pictures are progressive), the IDCT and the colour conversion
# must be among the functions it covered; it says how many edges it covered in libjpeg-turbo.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
source=$("$root/scripts/libjpeg-source.sh" "$build")
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLIBJPEG_SOURCE="$source" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
corpus=$build/corpus
rm -rf "$corpus"
mkdir -p "$corpus" "$root/fuzz/regressions"
cp "$root"/resources/pictures/*.jpg "$corpus/"
cd "$build"
./fuzz_jpeg -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -max_len=200000 -print_coverage=1 \
  -artifact_prefix="$root/fuzz/regressions/" "$corpus" 2>"$build/fuzz.log" || { cat "$build/fuzz.log" >&2; exit 1; }
grep -v '^ *\(UN\)\{0,1\}COVERED_\(FUNC\|PC\): ' "$build/fuzz.log" >&2 || true
# libFuzzer's coverage at its end: COVERED_FUNC: hits: N edges: COVERED/ALL NAME FILE:LINE.
missing=
for function in read_markers decode_mcu_DC_first decode_mcu_AC_first decode_mcu_DC_refine decode_mcu_AC_refine \
    jpeg_idct_islow ycc_rgb_convert; do
  grep -q "^COVERED_FUNC: .* $function [^ ]*libjpeg-turbo/" "$build/fuzz.log" || missing="$missing $function"
done
[ -z "$missing" ] || { echo "fuzz: the fuzzer did not reach libjpeg-turbo's$missing" >&2; exit 1; }
awk '/^COVERED_FUNC: / { split($5, e, "/"); n[$NF ~ /libjpeg-turbo\// ? "libjpeg-turbo" : "the rest"] += e[1] }
     END { printf "fuzz: edges covered: %d in libjpeg-turbo, %d in the rest\n", n["libjpeg-turbo"], n["the rest"] }' "$build/fuzz.log"
