#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pelvaro from its program folder.
# Without a display it runs under a virtual X server.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh"
build="${PELVARO_BUILD_DIR:-$top/build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/Pelvaro" "$@"
fi
exec "$build/bin/Pelvaro" "$@"
