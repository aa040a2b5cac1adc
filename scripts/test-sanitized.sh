#!/usr/bin/env bash
# Builds the whole system and its tests with clang's AddressSanitizer and UndefinedBehaviorSanitizer
# into build-sanitized/ (or $ORVANE_SANITIZED_BUILD_DIR) and runs every test there, under a private
# Xvfb when there is no display. A test fails on any sanitizer report, its own or that of a program it
# starts. The benchmarks are left out: a sanitized run measures nothing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVANE_SANITIZED_BUILD_DIR:-$root/build-sanitized}"
"$root/scripts/install-deps.sh"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	-DORVANE_SANITIZE=ON -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
"$root/scripts/with-display.sh" ctest --output-on-failure -j "$jobs" --timeout 600
