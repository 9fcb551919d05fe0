#!/usr/bin/env bash
# Runs every benchmark (one build/bin/bench_<name> per bench/<name>.cmake) and ends with the budget
# lines they printed, one per budget: `budget <name> ratio=<x> target=<y> ok|short`.
# A benchmark that was not built (a peer library is missing) or that printed no budget line gets a
# failing line of its own, so that a gap is never silent.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
log=$(mktemp)
status=0
for list in bench/*.cmake; do
  name=bench_$(basename "$list" .cmake)
  b="$build/bin/$name"
  echo "== $name"
  if [ ! -x "$b" ]; then
    echo "budget $name ratio=0 target=- short (not built: a peer library is missing, see scripts/deps.sh bench)" | tee -a "$log"
    status=1
    continue
  fi
  out=$(mktemp)
  "$b" 2>&1 | tee "$out" || status=1
  if ! grep -qE '^budget ' "$out"; then
    echo "budget $name ratio=0 target=- short (printed no budget line)" | tee -a "$out"
    status=1
  fi
  cat "$out" >> "$log"
  rm -f "$out"
done
echo
echo "== budgets"
grep -E '^budget ' "$log"
grep -qE '^budget .* short' "$log" && status=1
rm -f "$log"
exit $status
