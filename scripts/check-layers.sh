#!/usr/bin/env bash
# Fails when a layer of the shipped code includes a layer above it. Order, top
# down: panel, capture, stream, state, host; core/ below them all, and the
# core includes nothing of the bridge.
# The build cannot refuse these: the bridge's layers are folders of one module
# target with one include root, and the core's include root is the source
# tree's, so every include here resolves. Hence the grep.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(panel capture stream state host)
status=0

check() {  # check DIR FORBIDDEN...
  local dir=$1; shift
  local pattern
  pattern=$(printf '|%s/' "$@"); pattern="#include \"(${pattern:1})"
  if grep -rnE "$pattern" "$dir" --include='*.h' --include='*.cpp'; then
    echo "check-layers: $dir includes a layer above it (lines above)" >&2
    status=1
  fi
}

for i in "${!layers[@]}"; do
  (( i == 0 )) && continue
  check "bridge/${layers[$i]}" "${layers[@]:0:$i}"
done
check core "${layers[@]}" bridge
[ $status -eq 0 ] && echo "check-layers: every include points down"
exit $status
