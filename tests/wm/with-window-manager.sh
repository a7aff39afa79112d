#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, 1280x1024) whose windows
# openbox manages, as on a desktop, then ends both. The server takes the
# first free display, so that several of these runs can go at once.
set -euo pipefail

work="$(mktemp -d)"
server=""
manager=""
finish() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# A deadline for each start, so that a server or manager that never comes up
# fails the run within seconds.
waitFor() { # what, seconds, command...
  local what="$1" seconds="$2"
  shift 2
  for ((i = 0; i < seconds * 20; ++i)); do
    "$@" && return 0
    sleep 0.05
  done
  echo "$what did not come up within $seconds s" >&2
  return 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/server.log" &
server=$!
waitFor "Xvfb" 10 grep -q '^[0-9]' "$work/display" || { cat "$work/server.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The manager's own settings and cache stay in the run's folder.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
openbox --sm-disable >"$work/manager.log" 2>&1 &
manager=$!
waitFor "openbox" 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' \
  || { cat "$work/manager.log" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
