#!/bin/sh
# Builds the stream fuzzer with clang and runs it for a bounded time:
#   fuzz/run.sh [seconds]     (default 30)
# It starts from the seeds in fuzz/corpus and the tokens in fuzz/stream.dict.
# New inputs go to a scratch corpus, so fuzz/corpus stays the small seed set.
# An input that takes longer than ORVINTA_FUZZ_INPUT_TIMEOUT seconds (default 5)
# fails the run like a crash: a decoder that is slower than linear shows up.
set -eu
seconds=${1:-30}
input_timeout=${ORVINTA_FUZZ_INPUT_TIMEOUT:-5}
# Items over the decoder's 1 MiB limit of a kept line, and room to cut them.
max_len=$((3 * 512 * 1024 + 4096))
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cmake --preset fuzz >/dev/null
cmake --build build-fuzz --target stream_fuzzer

out=build-fuzz/fuzz
work=$out/corpus-work
mkdir -p "$work" "$out/artifacts"
status=0
"./$out/stream_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
  -timeout="$input_timeout" -max_len="$max_len" -dict=fuzz/stream.dict \
  -artifact_prefix="$out/artifacts/" "$work" fuzz/corpus \
  >"$out/last-run.log" 2>&1 || status=$?

execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/last-run.log")
crashes=$(ls "$out/artifacts" | wc -l)
echo "fuzz: ${execs:-?} executions in ${seconds} s (${input_timeout} s per input, up to $max_len bytes), exit status $status, $crashes crash or time-out file(s) in $out/artifacts"
[ "$status" -eq 0 ] || tail -40 "$out/last-run.log"
exit "$status"
