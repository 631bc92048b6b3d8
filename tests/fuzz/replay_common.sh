# Sourced by the replays that run the programs as a user starts them on
# reproducers (program_reproducers.sh, round3_reproducers.sh), once they
# have set
#   limit      the seconds a run may take: on the clock; or, with rss_limit
#              set, of processor time (the clock allowing 6 times as much).
#   rss_limit  (optional) the megabytes a run may hold resident; a run held
#              to it must also end without a sanitizer report.
# It makes $out, a scratch folder removed on exit that holds the runs' home,
# starts the programs as a user does (offscreen, no printer, not in the
# tests' unattended mode), and sets failed=0.
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export HOME="$out/home" QT_QPA_PLATFORM=offscreen CORVANE_NO_PRINTER=1 CORVANE_SCREEN=1920x1080@96
unset XDG_CONFIG_HOME XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY CORVANE_UNATTENDED
mkdir -p "$HOME"
failed=0

# check DESCRIPTION STATUS TEXT COMMAND...: runs COMMAND, its output in
# $out/log; it must end with exit status STATUS within the limits, TEXT in
# its output ('' for any). A failure is said with the end of the log,
# returns 1 and fails the replay, also when checked in a subshell.
check() {
  local what="$1" want="$2" text="$3"; shift 3
  local lim="$limit" start=$SECONDS rc used bad=""
  if [ -n "${rss_limit:-}" ]; then
    /usr/bin/time -o "$out/time" -f "%U %S %M" timeout $((lim * 6)) "$@" >"$out/log" 2>&1
    rc=$?
    local cpu rss
    # The last line: GNU time puts "Command exited ..." before it.
    cpu="$(tail -n 1 "$out/time" | awk '{printf "%.1f", $1 + $2}')"
    rss="$(tail -n 1 "$out/time" | awk '{printf "%d", $3 / 1024}')"
    used="$cpu s processor, $rss MB"
    if awk -v c="$cpu" -v l="$lim" 'BEGIN { exit !(c > l) }'; then bad="$bad more than $lim s of processor time;"; fi
    if [ "$rss" -gt "$rss_limit" ]; then bad="$bad more than $rss_limit MB;"; fi
    if grep -qE "ERROR: AddressSanitizer|runtime error:" "$out/log"; then bad="$bad a sanitizer report;"; fi
  else
    timeout "$lim" "$@" >"$out/log" 2>&1
    rc=$?
    used="$((SECONDS - start)) s"
  fi
  if [ "$rc" -ne "$want" ]; then bad="$bad exit status $rc, wanted $want;"; fi
  if [ -n "$text" ] && ! grep -qF -- "$text" "$out/log"; then bad="$bad no \"$text\" in the output;"; fi
  if [ -n "$bad" ]; then
    echo "FAILED ($used):$bad $what"
    tail -5 "$out/log"
    touch "$out/failed"
    failed=1
    return 1
  fi
  echo "ok ($rc, $used): $what"
}

# Ends the replay: failed when anything failed, in a subshell or not.
finish() {
  [ -e "$out/failed" ] && failed=1
  exit "$failed"
}
