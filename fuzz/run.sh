#!/usr/bin/env bash
# Builds the document fuzz target with clang and the sanitizers in its own build directory and
# replays the seed corpus and the broken documents; then either
#
#   fuzz/run.sh                       fuzzes a fixed number of runs from a fixed seed in one process,
#                                     so one commit always gives one verdict (the test command's step;
#                                     ORVANE_FUZZ_RUNS changes the number of runs, default 50000)
#   fuzz/run.sh --minutes N [--workers W]
#                                     fuzzes from a random seed for N minutes in W processes (default
#                                     half the processors, at most 4), carrying on past findings and
#                                     keeping what it learns in <build directory>/corpus
#
# ORVANE_FUZZ_BUILD_DIR chooses the build directory (default build-fuzz). Exits non-zero when the
# build fails or any input crashes, leaks, times out or trips a sanitizer; each input that did is
# left in <build directory>/artifacts. A finding is mended at its cause and its input joins
# fuzz/broken (written by fuzz/make_corpus.cpp where it can be built there).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="${ORVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
cores="$(nproc 2>/dev/null || echo 2)"

minutes=""
workers=$(( cores / 2 > 4 ? 4 : (cores / 2 < 1 ? 1 : cores / 2) ))
while [ $# -gt 0 ]; do
	case "$1" in
	--minutes) minutes="$2"; shift 2 ;;
	--workers) workers="$2"; shift 2 ;;
	*) echo "usage: fuzz/run.sh [--minutes N [--workers W]]" >&2; exit 2 ;;
	esac
done

launcher=()
if command -v ccache >/dev/null; then
	launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
	-DORVANE_BUILD_FUZZ=ON -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target orvane-fuzz-document -j "$cores"
fuzzer="$build/fuzz/orvane-fuzz-document"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$build/artifacts"
artifacts=(-artifact_prefix="$build/artifacts/")

# The sanitizer's checks of dynamic types cache by address, so the target's coverage depends on
# where things are loaded: a run repeats only with the addresses fixed.
fixed=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
	fixed=(setarch "$(uname -m)" -R)
else
	echo "note: address randomisation cannot be switched off here; fixed-seed runs may differ" >&2
fi

# Every known input once, each within a second and 200 MB: a crash here needs no luck to find.
echo "replaying $(find "$here/corpus" "$here/broken" -type f | wc -l) seed and broken documents"
"${fixed[@]}" "$fuzzer" "${artifacts[@]}" -timeout=1 -rss_limit_mb=200 -malloc_limit_mb=200 \
	"$here"/corpus/* "$here"/broken/*

options=("${artifacts[@]}" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1)
if [ -z "$minutes" ]; then
	# The committed corpus stays as it is; the run grows a fresh copy that goes with it. Documents
	# name files relative to the working directory, so the run starts in an empty one wherever the
	# command was started.
	work="$(mktemp -d "$build/corpus-run.XXXXXX")"
	trap 'rm -rf "$work"' EXIT
	mkdir "$work/corpus" "$work/empty"
	cp "$here"/corpus/* "$here"/broken/* "$work/corpus"/
	(cd "$work/empty" && "${fixed[@]}" "$fuzzer" "${options[@]}" -seed=1 -runs="${ORVANE_FUZZ_RUNS:-50000}" \
		-reload=0 "$work/corpus")
	exit 0
fi

work="$build/corpus"
mkdir -p "$work"
cp -n "$here"/corpus/* "$here"/broken/* "$work"/
before="$(find "$build/artifacts" -type f | wc -l)"
mkdir -p "$build/fuzz-empty"
(cd "$build/fuzz-empty" && "$fuzzer" "${options[@]}" -fork="$workers" -ignore_crashes=1 -ignore_ooms=1 \
	-ignore_timeouts=1 -max_total_time="$(( minutes * 60 ))" "$work")
found=$(( $(find "$build/artifacts" -type f | wc -l) - before ))
echo "findings: $found (inputs in $build/artifacts)"
[ "$found" -eq 0 ]
