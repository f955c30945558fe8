#!/usr/bin/env bash
# Runs maintenance_tests whole, and its X11 sets (on a bare X server and under a window
# manager), RUNS times each (50 unless told) while the other cores are kept busy, and
# prints how many runs of each passed. The logs of failed runs are kept in
# BUILD_DIR/soak/. Usage: scripts/soak-maintenance.sh [BUILD_DIR]
#   RUNS=50  BUSY=<cores - 1>  (the busy loops run at the lowest priority)
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${RUNS:-50}
busy=${BUSY:-$(($(nproc) - 1))}
bin="$build/bin/maintenance_tests"
logs="$build/soak"
mkdir -p "$logs"
[ -x "$bin" ] || { echo "no $bin: build maintenance_tests first" >&2; exit 2; }

loops=()
stop_loops() { [ ${#loops[@]} -gt 0 ] && kill "${loops[@]}" 2>/dev/null; }
trap stop_loops EXIT
for ((i = 0; i < busy; i++)); do
  nice -n 19 sh -c 'while :; do :; done' &
  loops+=($!)
done

x11_filter='*SessionEnd*:*NewLoop*:*TypedAhead*:EmployeeStartTest.AddEnds*'
declare -A passed=([whole]=0 [x11]=0 [x11_wm]=0)
run_set() {
  local name=$1 run=$2
  shift 2
  if "$@" >"$logs/$name-$run.log" 2>&1; then
    passed[$name]=$((passed[$name] + 1))
    rm -f "$logs/$name-$run.log"
  fi
}
for ((run = 1; run <= runs; run++)); do
  run_set whole "$run" env QT_QPA_PLATFORM=offscreen "$bin" --gtest_brief=1
  run_set x11 "$run" env QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" \
    --gtest_filter="$x11_filter"
  run_set x11_wm "$run" "$here/tests/support/with-window-manager.sh" "$bin" --gtest_filter='*TypedAhead*'
  echo "after $run of $runs: whole ${passed[whole]}, x11 ${passed[x11]}, x11_wm ${passed[x11_wm]} passed"
done
[ "${passed[whole]}" -eq "$runs" ] && [ "${passed[x11]}" -eq "$runs" ] && [ "${passed[x11_wm]}" -eq "$runs" ]
