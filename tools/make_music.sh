#!/bin/sh
# shellcheck disable=SC2086  # $SOX, $FLOAT and $list are word lists on purpose
# Synthesise the four background tracks app/mp3/m01.mp3 ... m04.mp3.
#
# Each track is a tanpura-like drone (four plucked strings, Pa or Ma, Sa, Sa,
# low Sa, over and over, on a soft sustained pad) with a slow flute-like
# melody in one raga-like scale, in just intonation over the drone's Sa:
#   m01  Yaman-like    Sa Re Ga Ma# Pa Dha Ni   Sa = D3
#   m02  Bhupali-like  Sa Re Ga Pa Dha          Sa = C#3
#   m03  Bhairav-like  Sa re Ga Ma Pa dha Ni    Sa = C3  (the start-up track)
#   m04  Malkauns-like Sa ga Ma dha ni          Sa = B2  (drone on Ma)
#
# The player loops a track by starting it again when it ends, so every track
# opens from silence and closes by fading drone and reverb back into it; the
# melody is over a few seconds before the end.
#
# The peak level is -4 dBFS: the volume bar can raise the gain to 1.5.
# Uses sox and lame; sox runs in repeatable mode and without dither, so the
# same script gives the same files. Checks each file by decoding it whole
# with mpg123 (the decoder the app's sound library uses) and prints its length.
#
# Usage: tools/make_music.sh [OUTDIR]     (default: app/mp3 next to tools/)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../app/mp3"}
RATE=44100
BITRATE=96

for tool in sox lame mpg123 awk; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "make_music: $tool is missing (apt-get install sox lame mpg123)" >&2
        exit 1
    }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# -R: fixed random seeds, -D: no dither; float intermediates never clip.
SOX="sox -R -D -V1"
FLOAT="-r $RATE -c 1 -e floating-point -b 32"

# Frequency of `semitones` above (or below) `sa`, in just intonation.
freq() { # sa semitones
    awk -v sa="$1" -v n="$2" 'BEGIN {
        split("1 16/15 9/8 6/5 5/4 4/3 45/32 3/2 8/5 5/3 9/5 15/8", r, " ")
        oct = int(n / 12); if (n < 0 && n % 12 != 0) oct -= 1
        k = n - 12 * oct
        split(r[k + 1], f, "/"); ratio = (f[2] == "" ? f[1] : f[1] / f[2])
        printf "%.4f", sa * ratio * 2 ^ oct
    }'
}

calc() { awk "BEGIN { printf \"%.4f\", ($1) }"; }

# The drone: a pluck every fifth of a cycle (Pa/Ma low, Sa, Sa, Sa low,
# then a rest), from 0 to the end of the track, on a pad of sine tones.
drone() { # dir sa low_fifth_ratio length
    dir=$1 sa=$2 fifth=$3 len=$4
    cycle=2.4
    i=0
    t=0
    list=""
    while [ "$(calc "$t < $len - 1.0")" = "1.0000" ]; do
        case $((i % 4)) in
            0) f=$(calc "$sa * $fifth") ;;
            1|2) f=$sa ;;
            3) f=$(calc "$sa / 2") ;;
        esac
        # the strings are not all struck equally hard
        case $((i % 4)) in 0) g=0.30 ;; 1) g=0.24 ;; 2) g=0.22 ;; 3) g=0.34 ;; esac
        n="$dir/d$i.wav"
        $SOX -n $FLOAT "$n" synth 4.2 pluck "$f" 0 0 75 30 85 \
            lowpass 2400 fade q 0.004 4.2 2.2 vol "$g" pad "$t"
        list="$list -v 1 $n"
        i=$((i + 1))
        case $((i % 4)) in
            0) t=$(calc "$t + $cycle * 0.4") ;;
            *) t=$(calc "$t + $cycle * 0.2") ;;
        esac
    done
    $SOX -n $FLOAT "$dir/pad.wav" synth "$len" \
        sine "$(calc "$sa / 2")" sine "$sa" sine "$(calc "$sa * $fifth * 2")" \
        remix 1v0.10,2v0.06,3v0.035 tremolo 0.15 30
    $SOX -m $list -v 1 "$dir/pad.wav" $FLOAT "$dir/drone.wav"
}

# The melody: "semitones:beats" tokens from the melody's Sa (an octave above
# the drone's), "r:beats" for a rest. Notes overlap a little (legato) and
# fade in and out, with a gentle tremolo like a breath on a flute.
melody() { # dir sa beat start tokens...
    dir=$1 sa=$2 beat=$3 t=$4
    shift 4
    i=0
    list=""
    for tok in "$@"; do
        st=${tok%%:*}
        beats=${tok#*:}
        dur=$(calc "$beats * $beat")
        if [ "$st" != r ]; then
            f=$(freq "$(calc "$sa * 2")" "$st")
            len=$(calc "$dur + 0.6")
            n="$dir/m$i.wav"
            $SOX -n $FLOAT "$n" synth "$len" sine "$f" sine "$(calc "$f * 2")" \
                sine "$(calc "$f * 3")" remix 1v0.78,2v0.16,3v0.06 \
                tremolo 4.8 12 fade q 0.14 "$len" 0.7 vol 0.42 pad "$t"
            list="$list -v 1 $n"
            i=$((i + 1))
        fi
        t=$(calc "$t + $dur")
    done
    $SOX -m $list $FLOAT "$dir/melody.wav"
    echo "$t"
}

track() { # number sa low_fifth_ratio length beat start tokens...
    num=$1 sa=$2 fifth=$3 len=$4 beat=$5 start=$6
    shift 6
    dir="$work/t$num"
    mkdir -p "$dir"
    drone "$dir" "$sa" "$fifth" "$len"
    end=$(melody "$dir" "$sa" "$beat" "$start" "$@")
    if [ "$(calc "$end > $len - 3.5")" = "1.0000" ]; then
        echo "make_music: melody of track $num runs to ${end}s, past the fade" >&2
        exit 1
    fi
    # Mix, take off the plucks' DC, widen to stereo in the reverb, end on
    # silence at both ends so the loop joins without a click.
    $SOX -m -v 1 "$dir/drone.wav" -v 1 "$dir/melody.wav" -r $RATE -c 2 -b 16 "$dir/mix.wav" \
        highpass 35 channels 2 reverb 45 55 85 100 18 -4 trim 0 "$len" \
        norm -4 fade q 0.35 "$len" 3.2
    mp3="$out/m0$num.mp3"
    lame --quiet --noreplaygain -q 2 -b "$BITRATE" -m j "$dir/mix.wav" "$mp3"
    # Decode it whole, as the app will, and report its length and size.
    mpg123 -q -w "$dir/check.wav" "$mp3"
    secs=$(sox "$dir/check.wav" -n stat 2>&1 | awk '/^Length/ { print $3 }')
    bytes=$(wc -c <"$mp3" | tr -d ' ')
    printf 'm0%s.mp3: %.2f s, %d bytes, %s kbit/s\n' "$num" "$secs" "$bytes" "$BITRATE"
    [ "$(calc "$secs >= 20 && $secs <= 40")" = "1.0000" ] || {
        echo "make_music: m0$num.mp3 decodes to ${secs}s" >&2
        exit 1
    }
}

# Yaman-like, drone Sa = D3
track 1 146.83 0.75 32 0.8 2.0 \
    -1:1 2:1 4:2 2:1 0:2 r:1 -1:1 -3:1 -1:1 2:1 0:3 r:1 \
    4:1 6:1 9:1 11:1 12:3 11:1 9:1 7:1 6:1 4:1 2:1 0:3

# Bhupali-like, drone Sa = C#3
track 2 138.59 0.75 30 0.85 2.0 \
    0:2 2:1 4:2 7:1 4:1 2:1 0:2 r:1 -3:1 0:1 2:1 4:3 \
    7:1 9:1 12:2 9:1 7:1 4:1 2:1 0:3

# Bhairav-like, drone Sa = C3
track 3 130.81 0.75 34 0.85 2.0 \
    0:2 1:1 0:1 r:1 4:1 5:1 7:2 8:1 7:2 r:1 5:1 4:1 1:1 0:3 r:1 \
    7:1 8:1 11:1 12:2 8:1 7:1 5:1 4:1 1:1 0:3

# Malkauns-like, drone on Ma, Sa = B2
track 4 123.47 0.6667 28 0.8 2.0 \
    0:2 -2:1 -4:1 -2:1 0:2 r:1 3:1 5:1 3:1 0:2 r:1 \
    5:1 8:1 10:1 12:2 10:1 8:1 5:1 3:1 0:3
