#!/usr/bin/env bash
# Starts the writer: the desktop window when there is a display and the host is built, otherwise
# the web edition served on 127.0.0.1 (its address is printed).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/bin/oru-writer" ]; then
  exec "$build/bin/oru-writer" "$@"
fi
exec node tools/serve.mjs "$build/web"
