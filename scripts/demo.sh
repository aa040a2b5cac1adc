#!/usr/bin/env bash
# Installs what is missing, builds, publishes the demo from examples/ and starts it. Without a
# display it runs for a few seconds under Xvfb and writes a screenshot.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORVANE_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
ORVANE_BUILD_DIR="$build" "$root/scripts/build.sh" orvane-player orvane-publish
if grep -q "orvane-pack" "$root/CMakeLists.txt" "$root"/tools/*.cmake 2>/dev/null; then
	ORVANE_BUILD_DIR="$build" "$root/scripts/build.sh" orvane-pack
fi

out="$build/demo"
mkdir -p "$out"
program="$out/orvane-demo"
document_args=()
if [ -x "$build/orvane-pack" ] && [ -f "$root/examples/demo/scene.json" ]; then
	"$build/orvane-pack" "$root/examples/demo/scene.json" -o "$out/demo.vdoc"
	document_args=(--document "$out/demo.vdoc")
fi
"$build/orvane-publish" --player "$build/orvane-player" "${document_args[@]}" \
	--settings "$root/examples/demo/settings.json" --output "$program"
echo "Published $program"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
	exec "$program" -windowed
fi

shot="$out/demo-screenshot.png"
run_headless() {
	list_windows() { xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null | sort; }
	local before
	before="$(list_windows)"
	"$program" -windowed &
	local pid=$!
	local window=""
	for _ in $(seq 1 100); do
		sleep 0.2
		# The player's window is the one that was not there before it started.
		window="$(comm -13 <(echo "$before") <(list_windows) | tail -n1)"
		[ -n "$window" ] && break
	done
	# No window manager runs under Xvfb: give the window the focus a desktop would give it.
	if [ -n "$window" ]; then
		xdotool windowfocus --sync "$window" 2>/dev/null || true
	fi
	sleep 3
	import -window root "$shot"
	kill "$pid" 2>/dev/null || true
	wait "$pid" 2>/dev/null || true
}
"$root/scripts/with-display.sh" bash -c "$(declare -f run_headless); program='$program' shot='$shot' run_headless"
echo "Screenshot: $shot"
