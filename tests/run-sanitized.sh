#!/usr/bin/env bash
# Runs one test command of the sanitized build. Every process it starts, the child programs a test
# runs included, writes its sanitizer reports into a private directory; any report there is printed
# and fails the command, even when the process that wrote it exited the way its test expected.
#
#   run-sanitized.sh [--keep-loaded LIBRARY] [--symbolizer PROGRAM] -- PROGRAM [ARGUMENTS...]
set -uo pipefail
keep=""
symbolizer=""
while [ $# -gt 0 ]; do
	case "$1" in
	--keep-loaded) keep="$2"; shift 2 ;;
	--symbolizer) symbolizer="$2"; shift 2 ;;
	--) shift; break ;;
	*) break ;;
	esac
done
reports="$(mktemp -d "${TMPDIR:-/tmp}/orvane-sanitizer-XXXXXX")" || exit 1
trap 'rm -rf "$reports"' EXIT

# Mesa unloads its GL driver when the last display closes; the memory the driver's globals still
# point at would then read as leaked. Keeping the driver loaded leaves that memory reachable.
if [ -n "$keep" ]; then
	export LD_PRELOAD="$keep${LD_PRELOAD:+:$LD_PRELOAD}"
fi
if [ -n "$symbolizer" ] && [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
	export ASAN_SYMBOLIZER_PATH="$symbolizer"
fi
# The report path comes last so that no inherited option sends reports elsewhere.
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}:log_exe_name=1:log_path=$reports/report"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}:log_exe_name=1:log_path=$reports/report"

"$@"
status=$?
for report in "$reports"/report.*; do
	[ -e "$report" ] || continue
	echo "Sanitizer report from ${report##*/report.} (program.pid):" >&2
	cat "$report" >&2
	[ "$status" -ne 0 ] || status=1
done
exit "$status"
