#!/usr/bin/env bash
# Runs the test suite (ctest --preset asan, arguments passed on) while the machine is busy:
# QEV_BUSY processes (default twice the cores) each spin on a core for the whole run, so that
# the program, the simulated instrument and the port's reader thread are kept from the
# processor as on a loaded machine. No test may depend on the machine's speed.
#
#     scripts/busy_suite.sh --repeat until-fail:3      # the whole suite three times, loaded
#     QEV_BUSY=24 scripts/busy_suite.sh -R test_acq_cp
#
# Build first (cmake --build --preset asan). The busy processes end with the script.
set -euo pipefail
cd "$(dirname "$0")/.."
busy=${QEV_BUSY:-$((2 * $(nproc)))}
pids=()
stop_busy() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_busy EXIT
for ((k = 0; k < busy; ++k)); do
  bash -c 'while :; do :; done' &
  pids+=("$!")
done
echo "busy_suite: $busy busy processes on $(nproc) cores; load average now: $(cut -d' ' -f1-3 /proc/loadavg)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
status=0
ctest --preset asan "$@" || status=$?
echo "busy_suite: load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
