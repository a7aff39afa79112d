#!/usr/bin/env bash
# Installs what is missing, builds, installs Pelvaro into the user's own
# program folder outside the checkout and starts it from there. Without a
# display it runs under a virtual X server.
#
#   scripts/run.sh                  build, install, start
#   scripts/run.sh --install-only   build and install, start nothing
#
# The program folder is $PELVARO_HOME, or ${XDG_DATA_HOME:-~/.local/share}/Pelvaro.
# It holds the settings and the ledger, so a rebuild, `rm -rf build` or a
# fresh clone never touches them (scripts/install-program.sh says what is
# brought up to date there and what is never replaced).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh"
build="${PELVARO_BUILD_DIR:-$top/build}"
home="${PELVARO_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/Pelvaro}"

"$top/scripts/install-program.sh" "$build/bin" "$home" "$build/db/hAcunt.gdb"
if [ "${1:-}" = "--install-only" ]; then
  exit 0
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # The virtual server's cookie goes where X programs of this user look for
  # one, so that they may look at it; it is taken out again at the end.
  auth="${XAUTHORITY:-$HOME/.Xauthority}"
  [ -e "$auth" ] || (umask 077 && : > "$auth")
  exec xvfb-run -a -f "$auth" -s "-screen 0 1280x1024x24" \
    sh -c 'echo "Pelvaro runs on the virtual display $DISPLAY." >&2; exec "$@"' sh "$home/Pelvaro" "$@"
fi
exec "$home/Pelvaro" "$@"
