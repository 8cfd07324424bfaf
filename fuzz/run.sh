#!/bin/sh
# Builds the stream fuzzer with clang and runs it for a bounded time:
#   fuzz/run.sh [seconds]     (default 30)
# New inputs go to a scratch corpus, so fuzz/corpus stays the small seed set.
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset fuzz >/dev/null
cmake --build build-fuzz --target stream_fuzzer

work=build-fuzz/fuzz/corpus-work
mkdir -p "$work" build-fuzz/fuzz/artifacts
status=0
./build-fuzz/fuzz/stream_fuzzer -max_total_time="$seconds" -print_final_stats=1 \
  -max_len=16384 -artifact_prefix=build-fuzz/fuzz/artifacts/ "$work" fuzz/corpus \
  >build-fuzz/fuzz/last-run.log 2>&1 || status=$?

execs=$(sed -n 's/^stat::number_of_executed_units: *//p' build-fuzz/fuzz/last-run.log)
crashes=$(ls build-fuzz/fuzz/artifacts | wc -l)
echo "fuzz: ${execs:-?} executions in ${seconds} s, exit status $status, $crashes crash file(s) in build-fuzz/fuzz/artifacts"
[ "$status" -eq 0 ] || tail -40 build-fuzz/fuzz/last-run.log
exit "$status"
