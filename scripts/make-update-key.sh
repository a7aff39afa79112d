#!/usr/bin/env bash
# Makes the Ed25519 key pair that signs update releases.
#   scripts/make-update-key.sh SECRET-KEY-FILE
# Writes the secret key (PEM, readable by its owner only) to SECRET-KEY-FILE,
# making its folder (readable by its owner only) when there is none, and
# prints the settings line with the public key, for section [Update] of
# Pelvaro.ini (or for the key the program ships with).
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 SECRET-KEY-FILE" >&2
  exit 2
fi
secret="$1"
if [ -e "$secret" ]; then
  echo "$secret exists already; a key that signed releases must not be lost" >&2
  exit 1
fi

umask 077
mkdir -p "$(dirname "$secret")"
openssl genpkey -algorithm ed25519 -out "$secret"
# The last 32 bytes of the public key's DER form are the raw key.
public="$(openssl pkey -in "$secret" -pubout -outform DER | tail -c 32 | base64 -w0)"
echo "PublicKey=$public"
