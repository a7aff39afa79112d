#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest (offscreen).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh"
build="${PELVARO_BUILD_DIR:-$top/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
