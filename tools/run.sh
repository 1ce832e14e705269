#!/usr/bin/env bash
# Installs what is needed, builds, and starts Sorvane.
#   tools/run.sh              start it on this machine's network
#   tools/run.sh --isolated   start it inside a private network namespace (loopback only)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SORVANE_BUILD_DIR:-$root/build}"
isolated=0
if [ "${1:-}" = "--isolated" ]; then isolated=1; shift; fi
"$root/tools/install-deps.sh"
SORVANE_BUILD_DIR="$build" "$root/tools/build.sh"
if [ "$isolated" = 1 ]; then
  exec "$root/tools/in-netns.sh" "$build/sorvane" "$@"
fi
exec "$build/sorvane" "$@"
