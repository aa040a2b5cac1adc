#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (under a private Xvfb when there is no display).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVANE_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
ORVANE_BUILD_DIR="$build" "$root/scripts/build.sh"
jobs="$(nproc 2>/dev/null || echo 2)"
cd "$build"
"$root/scripts/with-display.sh" ctest --output-on-failure -j "$jobs" --timeout 600
# The corpus, the broken documents and a fixed-seed fuzz run: the same verdict for the same commit.
if [ -x "$root/fuzz/run.sh" ]; then
	"$root/fuzz/run.sh"
fi
