#!/usr/bin/env bash
# Renders songs with two builds of `nadavo` and compares the bounces byte for
# byte (the AIFF files, and so every sample). The songs: every .nvz in SONGS
# (render_bench leaves a set there with NADAVO_BENCH_KEEP=SONGS), and songs
# each build makes from soundtracks of several kinds. Each is rendered at the
# song's own rate in 512-sample blocks, at 48000 Hz, and in 100-sample blocks.
#
# usage: bench/cli/render_identity.sh OLD_NADAVO NEW_NADAVO [SONGS]
set -u
old="$(realpath "$1")"; new="$(realpath "$2")"; songs="${3:+$(realpath "$3")}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export NADAVO_HOME="$work/home"
mkdir -p "$NADAVO_HOME" "$work/songs"
cd "$work"

sox -n -r 44100 -c 2 -b 16 a.wav synth 20 sine 220 sine 331 vol 0.4
sox -n -r 44100 -c 1 -b 24 b.wav synth 20 pinknoise vol 0.3
sox -n -r 44100 -c 2 -b 16 c.aif synth 20 sine 440 vol 0.9
sox -n -r 48000 -c 2 -b 16 d.wav synth 20 sine 150 vol 0.5
lame --quiet -b 128 a.wav e.mp3
# Each soundtrack made into a song by both builds: archives of the old writer and of the new.
for f in a.wav b.wav c.aif d.wav e.mp3; do
  for build in old new; do
    "${!build}" new "$f" -o "songs/$build-${f%.*}.nvz" --rate 44100 >/dev/null 2>&1 || echo "$build could not make a song of $f"
  done
done
[ -n "$songs" ] && cp "$songs"/*.nvz songs/ 2>/dev/null

checked=0; differ=0
for song in songs/*.nvz; do
  for opts in "" "--rate 48000" "--block 100"; do
    "$old" render "$song" old.aif $opts >/dev/null 2>&1; ro=$?
    "$new" render "$song" new.aif $opts >/dev/null 2>&1; rn=$?
    name="$(basename "$song") ${opts:-(own rate, 512)}"
    if [ $ro -ne 0 ] || [ $rn -ne 0 ]; then
      echo "FAILED to render $name (old $ro, new $rn)"; differ=$((differ + 1))
    elif cmp -s old.aif new.aif; then
      echo "identical: $name ($(soxi -s new.aif) frames)"
    else
      echo "DIFFERENT: $name"; differ=$((differ + 1))
    fi
    checked=$((checked + 1))
  done
done
echo "$checked renders compared, $differ differ"
[ $differ -eq 0 ]
