#!/usr/bin/env bash
# The window's processor share and resident memory under Xvfb: a bare SDL + Cairo + Pango window, then the
# app on the language screen, the playing player and the paused player.
# Usage: bench/window_usage.sh [BUILD_DIR]   (default build-dev; needs the pelumara and minimal_window targets)
# Needs Xvfb and xdotool (apt-get install xvfb xdotool). Writes nothing into the checkout.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-dev}
app=$build/pelumara
minimal=$build/minimal_window
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "needs $tool: apt-get install -y xvfb xdotool" >&2; exit 1; }
done
[ -x "$app" ] && [ -x "$minimal" ] || { echo "build pelumara and minimal_window in $build first" >&2; exit 1; }

work=$(mktemp -d /tmp/pelumara-window-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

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
# Clicks at a stage point of the app's window (shown at 960 x 640, scale 1).
tap() {  # X Y
  local wid
  wid=$(xdotool search --pid "$apppid" | tail -1)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
  sleep 0.3
}

"$minimal" &
minpid=$!
pids+=($minpid)
sleep 2
measure $minpid 5
minimal_rss=$rss
printf '%-24s %6s %9s\n' "window" "CPU %" "RSS MB"
printf '%-24s %6s %9s\n' "minimal SDL+Cairo+Pango" "$cpu" "$rss"
kill $minpid

"$app" --data-dir "$work/data" >/dev/null 2>"$work/stderr" &
apppid=$!
pids+=($apppid)
sleep 6  # the intro, then the language choice at rest
measure $apppid 10
printf '%-24s %6s %9s\n' "language screen" "$cpu" "$rss"
language_rss=$rss

tap 480 355   # Roman and English
tap 480 584   # Skip the help pages
tap 800 340   # play from the index
sleep 4       # the fade, then verse 1 plays
measure $apppid 10
printf '%-24s %6s %9s\n' "player, playing" "$cpu" "$rss"

tap 212 584   # play/pause: the slider opens and the verse halts
sleep 3
measure $apppid 10
printf '%-24s %6s %9s\n' "player, paused" "$cpu" "$rss"
awk -v a="$language_rss" -v m="$minimal_rss" 'BEGIN {printf "language screen RSS / minimal window RSS: %.2f\n", a / m}'
