#!/usr/bin/env bash
# Installs what is missing, builds, installs Pelvaro into the user's own
# program folder outside the checkout and starts it from there. Without a
# display it runs under a virtual X server.
#
# The program folder is $PELVARO_HOME, or ${XDG_DATA_HOME:-~/.local/share}/Pelvaro.
# It holds the settings and the ledger, so a rebuild, `rm -rf build` or a
# fresh clone never touches them: every run brings the program, the plug-ins,
# the stand-ins and post.cds up to date there, and the database goes there
# only when the folder has none.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh"
build="${PELVARO_BUILD_DIR:-$top/build}"
home="${PELVARO_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/Pelvaro}"

mkdir -p -m 700 "$home"
for program in Pelvaro UpDate Postrove.so Prentor.so Newsflap.so Glyphbin.so Calcwedge.so TrundZip.so \
               Folderpik.so Infoplate.so; do
  install -C -m 755 "$build/bin/$program" "$home/$program"
done
install -C -m 644 "$build/bin/post.cds" "$home/post.cds"

# The build's program folder holds the delivered database, or the ledger of
# runs from there before this folder was used; never replace one here.
if [ ! -e "$home/DbData/hAcunt.gdb" ]; then
  database="$build/bin/DbData/hAcunt.gdb"
  [ -f "$database" ] || database="$build/db/hAcunt.gdb"
  mkdir -p -m 700 "$home/DbData"
  # Whole or not at all: a copy cut short must not pass for the database.
  install -m 600 "$database" "$home/DbData/hAcunt.gdb.part"
  mv -f "$home/DbData/hAcunt.gdb.part" "$home/DbData/hAcunt.gdb"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$home/Pelvaro" "$@"
fi
exec "$home/Pelvaro" "$@"
