#!/usr/bin/env bash
# Runs a command with the real screen reader listening, inside a desktop
# session the caller has started (with_gnome_shell.sh, with_accessibility.sh):
# Orca with preferences of its own, speaking through a speech-dispatcher of
# its own whose one voice writes each utterance as a line to a file instead
# of sound. Exports SPEECH_LOG (that file) once Orca has said it is on, and
# ORCA_DEBUG, Orca's debug log, written a line at a time: among its lines,
# each line Orca brailles ("BRAILLE LINE:  '...'"), with or without a
# display to show it.
set -euo pipefail
source "$(dirname "$0")/support/deadline.sh"
speech=$(mktemp -d "${TMPDIR:-/tmp}/status-orca.XXXXXX")
mkdir -p "$speech/config/modules" "$speech/log" "$speech/orca"
export SPEECH_LOG="$speech/spoken"
: >"$SPEECH_LOG"
cat >"$speech/config/speechd.conf" <<CONF
AddModule "said" "sd_generic" "said.conf"
DefaultModule said
LogDir "$speech/log"
# Nothing is played.
AudioOutputMethod "alsa"
AudioALSADevice "null"
CONF
# The utterance as Orca sent it, one line each: split and stripped only at a
# character it never sends.
cat >"$speech/config/modules/said.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \'\$DATA\' >>$SPEECH_LOG"
GenericDelimiters "~"
GenericMaxChunkLength 100000
GenericStripPunctChars "~"
GenericLanguage "en" "en" "utf-8"
GenericLanguage "ru" "ru" "utf-8"
AddVoice "en" "MALE1" "said"
AddVoice "ru" "MALE1" "said"
CONF
pids=()
cleanup() {
  local i
  # A screen reader stuck on its way out is not waited for: killed after 2 s.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    (sleep 2; kill -KILL "${pids[i]}" 2>/dev/null) &
    wait "${pids[i]}" 2>/dev/null || true
    kill $! 2>/dev/null || true
  done
  rm -rf "$speech"
}
trap cleanup EXIT
export ORCA_DEBUG="$speech/orca.debug"
cat >"$speech/orca/orca-customizations.py" <<'PY'
from orca import debug
if debug.debugFile:
    debug.debugFile.reconfigure(line_buffering=True)
PY
socket="$speech/speechd.sock"
speech-dispatcher -s -t 0 -C "$speech/config" -L "$speech/log" -c unix_socket -S "$socket" \
  -P "$speech/speechd.pid" >"$speech/log/daemon.out" 2>&1 &
pids+=($!)
WATCHED=("speech-dispatcher $!")
WATCHED_LOGS=("$speech/log/daemon.out")
within 20 "the speech server's socket" $! test -S "$socket" || exit 1
export SPEECHD_ADDRESS="unix_socket:$socket"
# Not --replace: that kills every other Orca of this user, another run's
# (which then falls silent mid-test) or the user's own screen reader where no
# process namespace keeps them apart; with one running, this one says so.
orca -u "$speech/orca" --debug-file "$ORCA_DEBUG" \
  >"$speech/orca.log" 2>&1 &
orca=$!
pids+=($orca)
WATCHED+=("orca $orca")
WATCHED_LOGS+=("$speech/orca.log" "$speech/log/speech-dispatcher.log")
within 60 "Orca's first words" "$orca" test -s "$SPEECH_LOG" || exit 1
status=0
"$@" || status=$?
# What Orca and the speech server were at when the command failed.
[[ $status -eq 0 ]] || tail -n 40 "$speech/orca.debug" "$speech/log/speech-dispatcher.log" >&2
exit "$status"
