#!/usr/bin/env bash
# Signs an update release.
#   scripts/sign-update.sh ARCHIVE VERSION SECRET-KEY-FILE
# Writes ARCHIVE.sig: the release's version and an Ed25519 signature over
# the program's name, the version and the SHA-256 of the archive, so that
# neither can be changed without breaking the signature. Publish both files
# side by side (/DTZIP/Pelvaro.zip and /DTZIP/Pelvaro.zip.sig).
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 ARCHIVE VERSION SECRET-KEY-FILE" >&2
  exit 2
fi
archive="$1"
version="$2"
secret="$3"

if ! [[ "$version" =~ ^[0-9]{1,9}(\.[0-9]{1,9}){0,3}$ ]]; then
  echo "version must be numbers separated by dots (for example 8.2): $version" >&2
  exit 2
fi
[ -f "$archive" ] || { echo "no archive: $archive" >&2; exit 2; }
[ -f "$secret" ] || { echo "no secret key file: $secret" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

hash="$(sha256sum "$archive" | cut -d' ' -f1)"
printf 'Pelvaro update\nversion %s\nsha256 %s\n' "$version" "$hash" > "$work/statement"
openssl pkeyutl -sign -inkey "$secret" -rawin -in "$work/statement" -out "$work/signature"
if [ "$(stat -c %s "$work/signature")" -ne 64 ]; then
  echo "the key did not give an Ed25519 signature" >&2
  exit 1
fi

printf 'version %s\nsignature %s\n' "$version" "$(base64 -w0 "$work/signature")" > "$archive.sig.tmp"
mv "$archive.sig.tmp" "$archive.sig"
echo "$archive.sig"
