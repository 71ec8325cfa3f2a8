#!/usr/bin/env bash
# Start-up time of the real program under a virtual display with a JACK dummy
# server: from launch to a shown main window, and to a shown window with a
# three-minute song opened from the command line (its title names the song).
# Yardsticks in the same run: sox reading the song's soundtrack, and unzip
# testing the song archive.
# Usage: bench/startup/startup_bench.sh [PROGRAM [TOOL]] [RUNS]
# With NADAVO_BENCH_NO_JACK=1 no sound server runs (the program opens no device).
set -u
top="$(cd "$(dirname "$0")/../.." && pwd)"
source "$top/tests/e2e/e2e_lib.sh"
E2E_APP="$(realpath "${1:-$top/build/bin/nadavo-recorder}")"
tool="$(realpath "${2:-$top/build/bin/nadavo}")"
runs="${3:-5}"

e2e_init startup_bench
e2e_start_display || exit 1
[ "${NADAVO_BENCH_NO_JACK-}" = 1 ] || e2e_start_jack || exit 1
sox -n -r 44100 -c 2 -b 16 "$E2E_WORK/three minutes.wav" synth 180 sine 220 vol 0.2
"$tool" new "$E2E_WORK/three minutes.wav" -o "$E2E_WORK/song.nvz" >/dev/null 2>&1 || { echo "nadavo new failed"; exit 1; }

now() { date +%s.%N; }
# seconds from launch until a visible window's title matches $1; the program is then closed.
time_to_window() {
  local title="$1"; shift
  local start end
  start=$(now)
  "$E2E_APP" "$@" >>"$E2E_WORK/app.log" 2>&1 &
  local pid=$!
  while ! xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended" >&2; return 1; }
    sleep 0.005
  done
  end=$(now)
  E2E_WID=$(xdotool search --onlyvisible --name "$title" | head -n 1)
  E2E_PID=$pid
  e2e_close_app
  wait "$pid" 2>/dev/null
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
time_cmd() {
  local start end
  start=$(now); "$@" >/dev/null 2>&1; end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
median() { sort -n | awk '{ a[NR] = $1 } END { m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.3f", m }'; }

empty=(); song=(); soxr=(); unz=()
for ((i = 0; i < runs; i++)); do
  empty+=("$(time_to_window '^Nadavo Recorder$')")
  song+=("$(time_to_window '^Nadavo Recorder - song$' "$E2E_WORK/song.nvz")")
  soxr+=("$(time_cmd sox "$E2E_WORK/three minutes.wav" -n)")
  unz+=("$(time_cmd unzip -tq "$E2E_WORK/song.nvz")")
done
printf 'median of %d runs (seconds)\n' "$runs"
printf '  launch to shown window:                       %s\n' "$(printf '%s\n' "${empty[@]}" | median)"
printf '  launch to shown window, three-minute song:    %s\n' "$(printf '%s\n' "${song[@]}" | median)"
printf '  yardstick: sox reading the 3-minute WAV:      %s\n' "$(printf '%s\n' "${soxr[@]}" | median)"
printf '  yardstick: unzip -t of the song archive:      %s\n' "$(printf '%s\n' "${unz[@]}" | median)"
e2e_finish
