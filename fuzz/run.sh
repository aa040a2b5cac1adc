#!/usr/bin/env bash
# Builds the document fuzz target with clang and the sanitizers in its own build directory, replays
# the seed corpus and the hand-made broken documents, then fuzzes for a bounded time.
#
#   fuzz/run.sh [seconds]        (default 60; ORVANE_FUZZ_BUILD_DIR chooses the build directory)
#
# Exits non-zero when the build fails or any input crashes, leaks, times out or trips a sanitizer;
# the input that did is left in <build directory>/artifacts.
set -euo pipefail
seconds="${1:-60}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="${ORVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="$(nproc 2>/dev/null || echo 2)"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	-DORVANE_BUILD_FUZZ=ON -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target orvane-fuzz-document -j "$jobs"
fuzzer="$build/fuzz/orvane-fuzz-document"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$build/artifacts"
options=(-timeout=20 -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/")

# Every known input once: a crash here needs no luck to find.
echo "replaying $(find "$here/corpus" "$here/broken" -type f | wc -l) seed and broken documents"
"$fuzzer" "${options[@]}" "$here"/corpus/* "$here"/broken/*

# The committed corpus stays as it is; new inputs go to a scratch copy.
work="$build/corpus"
mkdir -p "$work"
cp -n "$here"/corpus/* "$here"/broken/* "$work"/
"$fuzzer" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 "$work"
