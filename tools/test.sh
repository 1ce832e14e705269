#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test inside a private network
# namespace (nothing a test sends can leave this machine).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SORVANE_BUILD_DIR:-$root/build}"
"$root/tools/install-deps.sh"
SORVANE_BUILD_DIR="$build" "$root/tools/build.sh"
cd "$build"
# Most tests spend much of their time waiting (on timers, fake peers, the window's next
# frame), so a machine with few cores still runs six at once and their waits overlap.
jobs="$(nproc)"
if [ "$jobs" -lt 6 ]; then jobs=6; fi
"$root/tools/in-netns.sh" ctest --output-on-failure -j "$jobs" "$@"
