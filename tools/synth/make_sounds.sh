#!/bin/sh
# Rebuilds assets/sounds: the synthesised effects, then the three spoken words, all brought to
# one loudness. Needs a C++20 compiler, espeak-ng and sox. Run from anywhere.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=$(cd "$here/../.." && pwd)/assets/sounds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -std=c++20 -O2 -Wall -Wextra -Wpedantic "$here/synth.cpp" -o "$work/synth"
mkdir -p "$out"
"$work/synth" "$out"

# A warm male voice, a little slow so each word lands; exclaimed, so the pitch lifts.
for word in Good Great Perfect; do
    name=$(printf %s "$word" | tr 'A-Z' 'a-z')
    espeak-ng -v en-us+m3 -s 135 -p 45 -a 150 -w "$work/$name.raw.wav" "$word!"
    # Trim the synthesiser's silences, take off rumble, lift the presence band, add a small
    # room, and trim the tail where the room has died away.
    sox -D "$work/$name.raw.wav" -r 22050 -c 1 -b 16 "$work/$name.wav" \
        gain -6 \
        silence 1 0.005 -50d reverse silence 1 0.005 -50d reverse \
        highpass 110 equalizer 2800 1.2q 2.5 \
        pad 0.002 0.3 reverb 18 50 35 100 0 -4 \
        reverse silence 1 0.005 -55d reverse
    "$work/synth" normalise "$work/$name.wav" "$out/$name.wav"
done

# Every file: 22.05 kHz mono 16-bit, and no peak above -1 dBFS.
status=0
for f in "$out"/*.wav; do
    rate=$(soxi -r "$f")
    channels=$(soxi -c "$f")
    bits=$(soxi -b "$f")
    peak=$(sox "$f" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4}')
    length=$(soxi -D "$f")
    printf '%-28s %6.3f s  peak %6s dBFS\n' "$(basename "$f")" "$length" "$peak"
    if [ "$rate" != 22050 ] || [ "$channels" != 1 ] || [ "$bits" != 16 ]; then
        echo "  wrong format: $rate Hz, $channels channels, $bits bits" >&2
        status=1
    fi
    if awk -v p="$peak" 'BEGIN { exit !(p > -0.99) }'; then
        echo "  peak above -1 dBFS" >&2
        status=1
    fi
done
du -ch "$out"/*.wav | tail -n 1
exit $status
