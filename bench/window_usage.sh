#!/usr/bin/env bash
# The window's processor share and resident memory under Xvfb: a bare SDL + Cairo + Pango window, then the
# app on each screen it shows on the way to a verse (the language choice, the first help page, the index,
# the player playing and paused), then a long run: passes of the whole hymn by automatic advance with the
# music on, Roman and Devanagari in turn, the memory read as each pass's last verse comes to rest. Each
# figure is also given as a multiple of the minimal window's memory.
# Given two builds (say the main line's and a branch's), both are measured in the same run: the screens one
# build after the other, the long runs side by side, each app in an X server of its own.
# Usage: bench/window_usage.sh [BUILD_DIR [BUILD_DIR2]]   (default build-dev; needs the pelumara and
#        minimal_window targets). PASSES=N sets the long run's passes (default 5; 0 leaves it out).
#        SHOTS=DIR writes a picture of each screen as it is measured (needs xwd and netpbm), to check that
#        the taps reached it.
# Needs Xvfb and xdotool (apt-get install xvfb xdotool). Writes nothing into the checkout.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=("$top/build-dev")
passes=${PASSES:-5}
shots=${SHOTS:-}
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "needs $tool: apt-get install -y xvfb xdotool" >&2; exit 1; }
done
if [ -n "$shots" ]; then
  for tool in xwd xwdtopnm pnmtopng; do
    command -v $tool >/dev/null || { echo "SHOTS needs $tool: apt-get install -y x11-apps netpbm" >&2; exit 1; }
  done
  mkdir -p "$shots"
fi
for b in "${builds[@]}"; do
  [ -x "$b/pelumara" ] && [ -x "$b/minimal_window" ] || { echo "build pelumara and minimal_window in $b first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/pelumara-window-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy

# Starts an X server on a free display and points DISPLAY at it.
xserver() {
  local fd=$work/display.$RANDOM
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fd" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$fd" ] && break; sleep 0.1; done
  export DISPLAY=:$(tr -d '\n' <"$fd")
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
}

hz=$(getconf CLK_TCK)
# Processor share over SECONDS and resident memory at the end, of process PID.
measure() {  # PID SECONDS
  local t0 t1
  t0=$(awk '{print $14 + $15}' "/proc/$1/stat")
  sleep "$2"
  t1=$(awk '{print $14 + $15}' "/proc/$1/stat")
  cpu=$(awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$2" 'BEGIN {printf "%.1f", 100 * d / hz / s}')
  rss=$(awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status")
}
times_minimal() { awk -v a="$1" -v m="$minimal_rss" 'BEGIN {printf "%.2f", a / m}'; }
row() {  # LABEL
  printf '%-26s %6s %9s %8s x\n' "$1" "$cpu" "$rss" "$(times_minimal "$rss")"
}
# Clicks at a stage point of the app's window (shown at 960 x 640, scale 1). The points are the middles of
# the buttons as `tree` gives their bounds.
tap() {  # X Y
  local wid
  wid=$(xdotool search --pid "$apppid" | tail -1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
  sleep 0.3
}
shot() {  # NAME
  [ -n "$shots" ] || return 0
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/$1.png"
}
english() { tap 480 356; }  # the language choice's buttons
hindi() { tap 480 446; }
skip() { tap 588 323; }     # Skip, in the help pages' pager strip
play() { tap 800 341; }     # play, on the index
pause() { tap 212 584; }    # play/pause, in the player's bar
home() { tap 40 34; }
start_app() {  # BUILD
  "$1/pelumara" --data-dir "$work/data.$RANDOM" >/dev/null 2>>"$work/stderr" &
  apppid=$!
  pids+=($apppid)
}

xserver
"${builds[0]}/minimal_window" &
minpid=$!
pids+=($minpid)
sleep 2
measure $minpid 5
minimal_rss=$rss
printf '%-26s %6s %9s %10s\n' "window" "CPU %" "RSS MB" "/ minimal"
printf '%-26s %6s %9s\n' "minimal SDL+Cairo+Pango" "$cpu" "$rss"
kill $minpid

# The screens on the way to verse 1, then verse 1 playing and paused.
for i in "${!builds[@]}"; do
  b=${builds[$i]}
  echo "-- $b"
  start_app "$b"
  sleep 6  # the intro, then the language choice at rest
  measure $apppid 10
  row "language screen"; shot "$i-language"
  english
  sleep 2
  measure $apppid 10
  row "help page 1"; shot "$i-help"
  skip
  sleep 2
  measure $apppid 10
  row "index"; shot "$i-index"
  play
  sleep 4  # the fade, then verse 1 plays
  measure $apppid 10
  row "player, playing"; shot "$i-playing"
  pause  # the slider opens and the verse halts
  sleep 3
  measure $apppid 10
  row "player, paused"; shot "$i-paused"
  kill $apppid
  wait $apppid 2>/dev/null || true
done

# The hymn by automatic advance takes about 8,550 ticks (356 s at 24 a second) to rest on verse 16.
pass_seconds=370
long_run() {  # INDEX BUILD: one line of RSS MB per pass
  pids=()
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
  trap 'exit 1' TERM INT
  xserver
  start_app "$2"
  sleep 6
  for p in $(seq "$passes"); do
    if [ $((p % 2)) -eq 1 ]; then english; else hindi; fi
    sleep 2
    skip
    sleep 2
    play
    sleep $pass_seconds
    measure $apppid 1
    echo "$rss"
    shot "$1-pass$p"
    home
    sleep 3
  done
  kill $apppid
  wait $apppid 2>/dev/null || true  # before its X server goes
}
if [ "$passes" -gt 0 ]; then
  runs=()
  for i in "${!builds[@]}"; do
    long_run "$i" "${builds[$i]}" >"$work/long.$i" &
    runs+=($!)
    pids+=($!)
  done
  for r in "${runs[@]}"; do wait "$r"; done
  echo "-- long run: RSS MB (/ minimal) as each pass's verse 16 comes to rest, music on"
  printf '%-26s' "pass"
  for b in "${builds[@]}"; do printf ' %24s' "$(basename "$(dirname "$b")")/$(basename "$b")"; done
  echo
  for p in $(seq "$passes"); do
    if [ $((p % 2)) -eq 1 ]; then label="$p (Roman)"; else label="$p (Devanagari)"; fi
    printf '%-26s' "$label"
    for i in "${!builds[@]}"; do
      r=$(sed -n "${p}p" "$work/long.$i")
      printf ' %15s %6s x' "$r" "$(times_minimal "$r")"
    done
    echo
  done
fi
if [ -s "$work/stderr" ]; then
  echo "-- the apps' standard error:"
  sort "$work/stderr" | uniq -c
fi
