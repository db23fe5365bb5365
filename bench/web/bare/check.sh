#!/usr/bin/env bash
# Builds the bare page and checks it in headless Chromium: the libraries load, nothing is drawn
# at rest, frames come while the mouse button is held and stop when it is released.
#   bench/web/bare/check.sh [SCREENSHOT.png]
set -euo pipefail
TENFOLD_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
export TENFOLD_ROOT
source "$TENFOLD_ROOT/scripts/deps.sh"
source "$TENFOLD_ROOT/scripts/web-deps.sh"
tenfold_install_deps chromium
out="$TENFOLD_ROOT/build-web/bare-page"
tenfold_web_bare_page "$out"
cp "$TENFOLD_ROOT/bench/web/bare/check.html" "$out/"
python3 "$TENFOLD_ROOT/bench/web/bare/check.py" "$out" "$@"
