#!/usr/bin/env bash
# Installs a built program folder into the user's own program folder:
#
#   scripts/install-program.sh BUILT HOME [DATABASE]
#
# BUILT is the build's program folder (build/bin), HOME the user's program
# folder (made, for the user only, when missing), DATABASE the database to
# start with when BUILT holds none (build/db/hAcunt.gdb).
#
# The program, the plug-ins and the stand-ins are brought up to date. The
# user's data are never replaced: the database goes in only when HOME has
# none, and the sample post.cds only where HOME has none, or where the one
# there is still the sample an earlier run put in (its checksum is kept in
# HOME/.post.cds.sample); a post.cds of the user's own stays as it is.
set -euo pipefail
built="$1"
home="$2"
database="${3:-}"

mkdir -p -m 700 "$home"
for program in Pelvaro UpDate Postrove.so Prentor.so Newsflap.so Glyphbin.so Calcwedge.so TrundZip.so \
               Folderpik.so Infoplate.so; do
  install -C -m 755 "$built/$program" "$home/$program"
done

checksum() { sha256sum "$1" | cut -d' ' -f1; }
sample="$built/post.cds"
installed="$home/post.cds"
record="$home/.post.cds.sample"
if [ ! -e "$installed" ] || { [ -f "$record" ] && [ "$(checksum "$installed")" = "$(cat "$record")" ]; } \
   || [ "$(checksum "$installed")" = "$(checksum "$sample")" ]; then
  # Whole or not at all, and recorded as the sample it is.
  install -m 644 "$sample" "$installed.part"
  mv -f "$installed.part" "$installed"
  checksum "$installed" > "$record"
else
  echo "post.cds in $home is not the sample: kept as it is." >&2
fi

# The build's program folder holds the delivered database, or the ledger of
# runs from there before this folder was used; never replace one here.
if [ ! -e "$home/DbData/hAcunt.gdb" ]; then
  source="$built/DbData/hAcunt.gdb"
  [ -f "$source" ] || source="$database"
  mkdir -p -m 700 "$home/DbData"
  # Whole or not at all: a copy cut short must not pass for the database.
  install -m 600 "$source" "$home/DbData/hAcunt.gdb.part"
  mv -f "$home/DbData/hAcunt.gdb.part" "$home/DbData/hAcunt.gdb"
fi
