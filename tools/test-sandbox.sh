#!/usr/bin/env bash
# Runs one test program with a settings store, data folder and home of its own,
# headless. The folders are removed afterwards unless SORVANE_KEEP_SANDBOX is set.
set -u
# SORVANE_OWN_NETNS=1: inside the fence, the test gets a network namespace of its own
# (loopback up), so tests that bind the controller protocol's fixed ports run in parallel.
if [ "${SORVANE_OWN_NETNS:-}" = "1" ] && [ "${SORVANE_NETNS:-}" = "1" ] && [ -z "${SORVANE_OWN_NETNS_DONE:-}" ]; then
  if unshare -n true 2>/dev/null; then
    export SORVANE_OWN_NETNS_DONE=1
    exec unshare -n bash -c 'ip link set lo up && exec "$@"' own-netns "$0" "$@"
  fi
  echo "test-sandbox: no namespace of its own can be made here; the test skips" >&2
  exit 77
fi
sandbox="$(mktemp -d "${TMPDIR:-/tmp}/sorvane-test.XXXXXX")"
mkdir -p "$sandbox/config" "$sandbox/data" "$sandbox/home" "$sandbox/cache" "$sandbox/share" "$sandbox/runtime"
chmod 700 "$sandbox/runtime"
export XDG_CONFIG_HOME="$sandbox/config"
export XDG_DATA_HOME="$sandbox/share"
export XDG_CACHE_HOME="$sandbox/cache"
export XDG_RUNTIME_DIR="$sandbox/runtime"
export SORVANE_DATA_DIR="$sandbox/data"
export SORVANE_TEST_SANDBOX="$sandbox"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM_OVERRIDE:-offscreen}"
export QT_QUICK_BACKEND=software
export QT_QPA_FONTDIR="${QT_QPA_FONTDIR:-/usr/share/fonts}"
# On the virtual machines the tests run on, a page fault costs several microseconds: with
# the allocator's defaults, fresh pages for every large image, frame and document the tests
# make are a third of their CPU. Here it keeps freed memory for reuse and backs its heap
# with huge pages.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:-glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456:glibc.malloc.top_pad=16777216}"
"$@"
rc=$?
if [ -z "${SORVANE_KEEP_SANDBOX:-}" ]; then rm -rf "$sandbox"; fi
exit $rc
