#!/usr/bin/env bash
# Builds the web page and the bare SDL page built the same way, then measures both in headless
# Chromium (bench/web/frames.py): at a phone's size with touch, and at a desktop's with the mouse.
set -euo pipefail
TENFOLD_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export TENFOLD_ROOT
source "$TENFOLD_ROOT/scripts/deps.sh"
source "$TENFOLD_ROOT/scripts/web-deps.sh"
tenfold_install_deps chromium python3
bash "$TENFOLD_ROOT/scripts/web"
tenfold_web_bare_page "$TENFOLD_ROOT/build-web/bare-page"
for device in phone desktop; do
  echo "== $device"
  python3 "$TENFOLD_ROOT/bench/web/frames.py" "$TENFOLD_ROOT/build-web/site" \
    "$TENFOLD_ROOT/build-web/bare-page" --device "$device" "$@"
done
