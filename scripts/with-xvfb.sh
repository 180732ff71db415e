#!/usr/bin/env bash
# Runs a command with its own virtual X server. The server picks a free display number
# itself (-displayfd), so that tests started side by side never share or race for one; it
# does not reset when its last client goes (a window made just then would find no server).
set -euo pipefail
dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "${QEV_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$dir/display" >/dev/null 2>&1 &
pid=$!
read -r -t 60 number <"$dir/display"
export DISPLAY=":$number"
"$@"
