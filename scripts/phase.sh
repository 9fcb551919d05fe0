#!/usr/bin/env bash
# Times one phase of `make test` and records it; `phase.sh --report` prints the table.
#   scripts/phase.sh FILE NAME COMMAND...   runs COMMAND, appends "NAME<TAB>seconds<TAB>status"
#   scripts/phase.sh FILE --report          prints every recorded phase and the total
# A failing phase prints the table so far and passes its status on.
set -uo pipefail
file=$1; shift
report() {
  echo
  echo "== phase times"
  awk -F'\t' '{ printf "%-20s %6ds%s\n", $1, $2, ($3 == 0 ? "" : "  (failed)"); t += $2 }
              END { printf "%-20s %6ds\n", "total", t }' "$file"
}
if [ "$1" = "--report" ]; then report; exit 0; fi
name=$1; shift
mkdir -p "$(dirname "$file")"
start=$(date +%s)
"$@"
status=$?
printf '%s\t%d\t%d\n' "$name" $(( $(date +%s) - start )) "$status" >> "$file"
[ "$status" -eq 0 ] || report
exit "$status"
