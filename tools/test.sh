#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test inside a private network
# namespace (nothing a test sends can leave this machine).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SORVANE_BUILD_DIR:-$root/build}"
"$root/tools/install-deps.sh"
SORVANE_BUILD_DIR="$build" "$root/tools/build.sh"
cd "$build"
# Two tests a core: the end-to-end tests and those that talk to fake peers spend most of their
# time waiting (for the window under X, for an answer), and the others keep a core busy.
"$root/tools/in-netns.sh" ctest --output-on-failure -j "$(( $(nproc) * 2 ))" "$@"
