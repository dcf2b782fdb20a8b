#!/usr/bin/env bash
# The phases of the test command (scripts/lib/phases.sh): each phase is announced as it starts,
# with what it has to do; the table of the phases' times comes at the end of a passing run and of a
# failing one, where it marks the failed phase, leaves out the phases that did not run and keeps
# the failing status.
#   check_phases.sh <scripts/lib/phases.sh>
set -uo pipefail
lib=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
expect() { # expect DESCRIPTION COMMAND...
  if ! "${@:2}"; then
    echo "FAILED: $1"
    fails=1
  fi
}

cat >"$work/passing" <<SCRIPT
set -euo pipefail
phases_name=demo
source "$lib"
phase first "3 things" true
phase second "" true
SCRIPT
cat >"$work/failing" <<SCRIPT
set -euo pipefail
phases_name=demo
source "$lib"
phase first "3 things" true
phase second "" bash -c 'echo inside second; exit 3'
phase third "" echo third ran
SCRIPT

out=$(bash "$work/passing" 2>&1)
status=$?
expect "a passing run ends with status 0" [ "$status" = 0 ]
expect "a phase is announced with what it has to do" grep -qx 'demo: first: 3 things' <<<"$out"
expect "a phase with nothing counted is announced by name" grep -qx 'demo: second' <<<"$out"
expect "a passing run says so" grep -q '^demo: passed in [0-9]* s' <<<"$out"
expect "the table lists every phase" [ "$(grep -cE '^  (first|second) +[0-9]+ s$' <<<"$out")" = 2 ]

out=$(bash "$work/failing" 2>&1)
status=$?
expect "a failing run keeps the failing phase's status" [ "$status" = 3 ]
expect "the failing phase ran" grep -qx 'inside second' <<<"$out"
expect "a failing run says so" grep -q '^demo: FAILED after [0-9]* s' <<<"$out"
expect "the phase before is in the table" grep -qE '^  first +[0-9]+ s$' <<<"$out"
expect "the failed phase is in the table, marked" grep -qE '^  second +[0-9]+ s   FAILED$' <<<"$out"
expect "a phase after the failure does not run" bash -c '! grep -q "third" <<<"$1"' _ "$out"
if [ "$fails" = 0 ]; then echo "phases: all checks passed"; else echo "$out"; fi
exit $fails
