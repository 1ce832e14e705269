#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, of the size given first ("1280x1024x24"):
# the server picks a free display number itself (-displayfd), so that any number of these
# start at once without two of them taking the same one. The server ends with the command.
set -u
size="$1"
shift
dir="$(mktemp -d "${TMPDIR:-/tmp}/sorvane-x.XXXXXX")"
# (-noreset: the scripts start the program again and again; a server that resets when its last
# client goes drops a client that connects while it resets, and the program cannot start)
# A server that ends as it starts is started again: on a loaded machine, several servers
# starting at once now and then fail to compile their keyboard map.
for attempt in 1 2 3; do
  : >"$dir/display"
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/server.log" &
  server=$!
  for _ in $(seq 1 600); do
    [ -s "$dir/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$dir/display" ] && break
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  if [ "$attempt" = 3 ]; then
    echo "on-x: the X server did not start:" >&2
    cat "$dir/server.log" >&2
    rm -rf "$dir"
    exit 1
  fi
done
export DISPLAY=":$(head -n 1 "$dir/display")"
export QT_QPA_PLATFORM=xcb
"$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $rc
