#!/usr/bin/env bash
# Screenshots of the real windows: tools/screens.sh [-o folder] <scenario>...
# A scenario is tests/screens/<name>.qml; each is shot in a sandbox of its own, inside
# the private network namespace, on a virtual X server, into <folder>/<name>.png
# (default: <build>/screens). Build first (tools/build.sh).
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SORVANE_BUILD_DIR:-$root/build}"
out="$build/screens"
if [ "${1:-}" = "-o" ]; then out="$2"; shift 2; fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [-o folder] <scenario>...   (scenarios: $(cd "$root/tests/screens" && ls *.qml | sed 's/\.qml$//' | tr '\n' ' '))" >&2
  exit 2
fi
tool="$build/tests/sorvane_screens"
if [ ! -x "$tool" ]; then echo "$tool is missing: run tools/build.sh" >&2; exit 2; fi
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rc=0
for scenario in "$@"; do
  QT_QPA_PLATFORM_OVERRIDE=xcb "$root/tools/in-netns.sh" \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$root/tools/test-sandbox.sh" "$tool" -o "$out" "$scenario" || rc=1
done
exit $rc
