#!/usr/bin/env bash
# The layer check on a two-layer tree: a lower file that reaches the upper layer
# through a quoted, a relative or an angle-bracket include fails the check; same-folder,
# lower-layer and system includes pass.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/ec/low" "$tree/ec/high"
printf 'set(QEV_LAYERS\n  "low"\n  "high")\n' > "$tree/ec/CMakeLists.txt"
echo '#pragma once' > "$tree/ec/high/h.h"
echo '#pragma once' > "$tree/ec/low/l.h"
check() {  # expected outcome (pass/fail), then the include line of ec/low/l.cpp
  printf '%s\n#include <vector>\n#include "l.h"\n#include "./l.h"\n' "$2" > "$tree/ec/low/l.cpp"
  printf '#include "low/l.h"\n#include "../low/l.h"\n#include <low/l.h>\n' > "$tree/ec/high/h.cpp"
  if cmake -DSOURCE_DIR="$tree" -P "$here/check_layers.cmake" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$1" ]; then echo "layer check: '$2' should $1, did $got"; exit 1; fi
}
check pass '#include <sys/stat.h>'
check fail '#include "high/h.h"'
check fail '#include "../high/h.h"'
check fail '#include <high/h.h>'
check fail '#include "../../outside.h"'
echo "layer check: every case as expected"
