#!/usr/bin/env bash
# Runs every benchmark executable (build/bin/bench_*) and ends with the budget lines they printed,
# one per budget: `budget <name> ratio=<x> target=<y> ok|short`.
set -uo pipefail
build=${1:-build}
log=$(mktemp)
status=0
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" 2>&1 | tee -a "$log" || status=1
done
echo
echo "== budgets"
grep -E '^budget ' "$log" || echo "(no budget lines)"
rm -f "$log"
exit $status
