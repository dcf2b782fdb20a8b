# The phases of a long command (sourced by scripts/test): each says when it starts, with what it
# has to do where that is known, and how long it took; when the command ends, passed or failed,
# it prints a table of the phases' times, the failed one marked (the later ones did not run).
#
#   source scripts/lib/phases.sh
#   phase NAME WHAT COMMAND...     runs COMMAND; WHAT ("" when not known) is printed at the start
#
# The caller runs with `set -e`, so the first failing phase ends the command with its status.
phases_name=${phases_name:-$(basename "$0")}
phases_start=$SECONDS
phases_times=()
phases_current=""
phases_current_start=$SECONDS

phases_report() {
  local status=$?
  if [ -n "$phases_current" ]; then
    phases_times+=("$(printf '  %-10s %5d s   FAILED' "$phases_current" $((SECONDS - phases_current_start)))")
  fi
  local load
  load=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo "?")
  if [ "$status" = 0 ]; then
    printf '%s: passed in %d s (YV_JOBS=%s, load %s)\n' "$phases_name" $((SECONDS - phases_start)) "${YV_JOBS:-}" "$load"
  else
    printf '%s: FAILED after %d s (YV_JOBS=%s, load %s)\n' "$phases_name" $((SECONDS - phases_start)) "${YV_JOBS:-}" "$load"
  fi
  [ ${#phases_times[@]} -eq 0 ] || printf '%s\n' "${phases_times[@]}"
  return "$status"
}
trap phases_report EXIT

phase() {
  phases_current=$1
  local what=$2
  shift 2
  printf '%s: %s%s\n' "$phases_name" "$phases_current" "${what:+: $what}"
  phases_current_start=$SECONDS
  "$@"
  phases_times+=("$(printf '  %-10s %5d s' "$phases_current" $((SECONDS - phases_current_start)))")
  phases_current=""
}
