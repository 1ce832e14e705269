#!/usr/bin/env bash
# Runs a command inside a private network namespace whose only interface is the
# loopback, so nothing it sends can leave this machine. SORVANE_NETNS=1 tells the
# tests they are fenced. When no namespace can be made the command still runs, with
# SORVANE_NETNS=0, and every test that needs the network skips.
set -u
if [ "${SORVANE_NETNS:-}" = "1" ]; then exec "$@"; fi
if unshare -rn true 2>/dev/null; then
  exec unshare -rn bash -c 'ip link set lo up && SORVANE_NETNS=1 exec "$@"' netns "$@"
fi
echo "in-netns: no private network namespace can be made here; network tests will skip" >&2
SORVANE_NETNS=0 exec "$@"
