#!/usr/bin/env bash
# Runs the dev suite several times in a row (and, with --asan, the ASan suite)
# while stress-ng keeps every core busy, then prints how often each test
# failed. For checking a change for tests that fail by chance before pushing.
#
#   scripts/flaky-check.sh [--runs N] [--asan] [--asan-runs M] [--no-load]
#
# Exit status is non-zero if any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
asan_runs=0
load=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --asan) [ "$asan_runs" -gt 0 ] || asan_runs=3; shift ;;
    --asan-runs) asan_runs="$2"; shift 2 ;;
    --no-load) load=0; shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "flaky-check: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

jobs="$(nproc)"
logs="$(mktemp -d)"
stress_pid=""
cleanup() {
  if [ -n "$stress_pid" ]; then kill "$stress_pid" 2>/dev/null || true; wait "$stress_pid" 2>/dev/null || true; fi
  rm -rf "$logs"
}
trap cleanup EXIT

bash scripts/setup.sh
if [ "$load" -eq 1 ]; then bash scripts/setup.sh stress; fi

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}
build dev
if [ "$asan_runs" -gt 0 ]; then build asan; fi

if [ "$load" -eq 1 ]; then
  stress-ng --cpu "$jobs" --quiet &
  stress_pid=$!
  echo "flaky-check: stress-ng keeps $jobs cores busy"
fi

# One line per failed test of a run: the ctest name, and for a test binary
# that holds many cases, each failed case inside it.
failures_of() {
  local preset="$1" log="$2"
  sed -n 's/^[[:space:]]*[0-9]\+ - \(.*\) (\(Failed\|Timeout\|SEGFAULT\|Subprocess aborted\|Exception\|Child aborted\|Not Run\)).*$/\1 (\2)/p' "$log" | sed "s/^/$preset: /"
  grep -o '^\[  FAILED  \] [A-Za-z0-9_]*\.[A-Za-z0-9_/]*' "$log" | sort -u | sed "s/^\[  FAILED  \] /$preset:   case /" || true
}

run_suite() {
  local preset="$1" count="$2" i
  for ((i = 1; i <= count; i++)); do
    local log="$logs/$preset-$i.log"
    local start=$SECONDS
    if ctest --preset "$preset" -j "$jobs" >"$log" 2>&1; then
      echo "flaky-check: $preset run $i/$count passed ($((SECONDS - start)) s)"
    else
      echo "flaky-check: $preset run $i/$count FAILED ($((SECONDS - start)) s)"
      failures_of "$preset" "$log" | tee -a "$logs/failures"
    fi
    grep -E '^[0-9]+% tests passed' "$log" | sed 's/^/  /' || true
  done
}

touch "$logs/failures"
run_suite dev "$runs"
if [ "$asan_runs" -gt 0 ]; then run_suite asan "$asan_runs"; fi

echo
summary="dev: $runs runs"
[ "$asan_runs" -gt 0 ] && summary+=", asan: $asan_runs runs"
[ "$load" -eq 1 ] && summary+=", every core busy" || summary+=", no load"
echo "flaky-check: failures per test ($summary, ctest -j $jobs)"
if [ -s "$logs/failures" ]; then
  sort "$logs/failures" | uniq -c | sort -rn
  exit 1
fi
echo "  none"
