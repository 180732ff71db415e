#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour
# sanitizers) with the libraries they link, and runs each one for
# QEV_FUZZ_SECONDS seconds (10 by default; QEV_FUZZ_SECONDS=600 for a long run).
# Exits non-zero on a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${QEV_FUZZ_SECONDS:-10}"
cmake --preset fuzz >/dev/null
cmake --build build-fuzz --target qev_fuzz_targets -j"${QEV_FUZZ_JOBS:-3}"
shopt -s nullglob
status=0
for target in build-fuzz/fuzz/*; do
  [ -x "$target" ] && [ -f "$target" ] || continue
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  # Seeds kept with the sources (fuzz/seeds/<target>) start the corpus; new finds go to $corpus.
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "== $name (${SECONDS_EACH}s)"
  if ! QEV_FUZZ_SEED_DIR="$corpus" ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
      UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
      "$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=4096 -artifact_prefix="build-fuzz/$name-" \
      "$corpus" "${seeds[@]}" >"build-fuzz/$name.log" 2>&1; then
    echo "fuzz target $name failed; see build-fuzz/$name.log" >&2
    tail -40 "build-fuzz/$name.log" >&2
    status=1
  fi
done
exit $status
