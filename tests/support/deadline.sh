# Waits with an end, for the harnesses to source. A session that stops
# answering (a compositor stuck at start-up, a bus that never comes up) fails
# within its deadline saying which process waits on what, rather than being
# killed mute at the group's timeout.
#
# within SECONDS WHAT PID COMMAND...: runs COMMAND (a check, itself bounded,
# in a subshell; its standard output passes through, its errors are kept for
# the report) until it succeeds, every 50 ms. Fails with a report once
# SECONDS have gone by, or at once when PID (what is being waited for; - for
# none) has ended.
# The report goes to descriptor REPORT_FD (2 unless set): the last check's
# error, each process in WATCHED (an array of "NAME PID" entries) with its
# children, and the tail of each file in WATCHED_LOGS.
WATCHED=()
WATCHED_LOGS=()

within() {
  local seconds=$1 what=$2 pid=$3
  shift 3
  local start=$EPOCHREALTIME error out
  exec {out}>&1
  for (( ; ; )); do
    error=$("$@" 2>&1 >&"$out") && { exec {out}>&-; return 0; }
    if [[ $pid != - ]] && ! kill -0 "$pid" 2>/dev/null; then
      report_stuck "$what: process $pid ended first" "$error"
      exec {out}>&-
      return 1
    fi
    if (($(elapsed_ms "$start") >= seconds * 1000)); then
      report_stuck "$what: not within $seconds s" "$error"
      exec {out}>&-
      return 1
    fi
    sleep 0.05
  done
}

elapsed_ms() {
  local now=${EPOCHREALTIME/./} then=${1/./}
  echo $(((now - then) / 1000))
}

report_stuck() {
  {
    echo "harness: $1"
    [[ -n "$2" ]] && echo "  the last check said: $(tail -n 3 <<<"$2")"
    local entry
    for entry in "${WATCHED[@]}"; do
      describe_process "${entry% *}" "${entry##* }" "  "
    done
    local log
    for log in "${WATCHED_LOGS[@]}"; do
      [[ -s "$log" ]] || { echo "  $log: empty"; continue; }
      echo "  the last lines of $log:"
      tail -n 15 "$log" | sed 's/^/    /'
    done
  } >&"${REPORT_FD:-2}"
}

# describe_process NAME PID INDENT: its state, what each thread waits in (the
# kernel's wait channel), the main thread's stack where a debugger may take
# it, then the same of its children.
describe_process() {
  local name=$1 pid=$2 indent=$3
  if [[ ! -d /proc/$pid ]]; then
    echo "${indent}$name ($pid): gone"
    return
  fi
  local state command
  state=$(sed -n 's/^State:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null)
  command=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c 1-100)
  echo "${indent}$name ($pid, $command): $state"
  local task waits=()
  for task in /proc/"$pid"/task/*; do
    waits+=("$(cat "$task/comm" 2>/dev/null)=$(sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' \
      "$task/status" 2>/dev/null)/$(cat "$task/wchan" 2>/dev/null)")
  done
  echo "${indent}  threads (name=state/wait channel): ${waits[*]}"
  if [[ -r /proc/$pid/stack ]] && stack=$(cat "/proc/$pid/stack" 2>/dev/null) && [[ -n $stack ]]; then
    echo "${indent}  kernel stack:"
    sed "s/^/${indent}    /" <<<"$stack"
  fi
  # A stopped process cannot be attached to; one that runs or sleeps can.
  if [[ $state != T* ]] && command -v gdb >/dev/null; then
    timeout 10 gdb -nx -batch -iex "set debuginfod enabled off" -p "$pid" -ex bt 2>/dev/null | grep '^#' | head -n 25 |
      sed "s/^/${indent}  /"
  fi
  local child
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
    describe_process "child of $pid" "$child" "$indent  "
  done
}
