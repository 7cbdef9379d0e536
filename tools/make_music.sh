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
# is one period of an endless piece: its last sample runs on into its first.
# The pad's tones and breathing complete whole cycles in the track's length,
# the drone's pattern repeats a whole number of times, and whatever rings on
# past the end (plucks, notes, reverb) is rendered and folded back onto the
# start, where the next time round it is heard. Nothing fades.
#
# The peak level is -4 dBFS: the volume bar can raise the gain to 1.5.
# Uses sox and lame; sox runs in repeatable mode and without dither, so the
# same script gives the same files. LAME's gapless header (encoder delay and
# padding) lets the decoder give back exactly the rendered samples. Checks
# each file by decoding it with mpg123 (the app's decoder): its rate, its
# exact length and the level at its two ends.
#
# Usage: tools/make_music.sh [OUTDIR]     (default: app/mp3 next to tools/)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../app/mp3"}
RATE=44100
BITRATE=96
TAIL=12        # seconds rendered past the end, folded onto the start
CONTEXT=2304   # samples of the loop's other end put before and after it for the encoder

for tool in sox lame mpg123 awk python3; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "make_music: $tool is missing (apt-get install sox lame mpg123 python3)" >&2
        exit 1
    }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# -R: fixed random seeds, -D: no dither; float intermediates never clip.
SOX="sox -R -D -V1"
FLOAT="-r $RATE -c 1 -e floating-point -b 32"
FLOAT2="-r $RATE -c 2 -e floating-point -b 32"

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

calc() { awk "BEGIN { printf \"%.6f\", ($1) }"; }

# The nearest frequency that completes a whole number of cycles in `len` seconds.
whole() { # frequency len
    awk -v f="$1" -v len="$2" 'BEGIN { n = int(f * len + 0.5); if (n < 1) n = 1; printf "%.9f", n / len }'
}

# The drone: a pluck every fifth of a cycle (Pa/Ma low, Sa, Sa, Sa low,
# then a rest), the pattern repeated a whole number of times in the track,
# on a pad of sine tones that breathes slowly.
drone() { # dir sa low_fifth_ratio length
    dir=$1 sa=$2 fifth=$3 len=$4
    cycles=$(awk -v len="$len" 'BEGIN { printf "%d", int(len / 2.4 + 0.5) }')
    cycle=$(calc "$len / $cycles")
    # The first pluck comes half a step in, so that the loop's seam falls
    # between two plucks and not on a string's attack.
    half=$(calc "$cycle * 0.1")
    i=0
    t=$half
    list=""
    while [ "$i" -lt $((cycles * 4)) ]; do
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
            0) t=$(calc "$half + $cycle * $i / 4") ;;
            *) t=$(calc "$t + $cycle * 0.2") ;;
        esac
    done
    # Two close tones beat to make the pad breathe; every tone is whole in the track.
    $SOX -n $FLOAT "$dir/pad.wav" synth "$len" \
        sine "$(whole "$(calc "$sa / 2")" "$len")" \
        sine "$(whole "$(calc "$sa / 2 + 0.15")" "$len")" \
        sine "$(whole "$sa" "$len")" \
        sine "$(whole "$(calc "$sa * $fifth * 2")" "$len")" \
        remix 1v0.06,2v0.04,3v0.06,4v0.035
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

# Adds to the encoder delay and padding in LAME's header of an MP3 file
# (12 bits each, in the first frame) and renews the header's checksum.
widen_gapless() { # file more_delay more_padding
    python3 - "$@" <<'PY'
import struct, sys
path, more_delay, more_padding = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
b = bytearray(open(path, "rb").read())
tag = max(b.find(b"Info"), b.find(b"Xing"))
if tag < 0 or b[tag + 120:tag + 124] != b"LAME":
    sys.exit("make_music: no LAME header in " + path)
start = max(j for j in range(tag) if b[j] == 0xFF and b[j + 1] & 0xE0 == 0xE0)
at = tag + 141
v = int.from_bytes(b[at:at + 3], "big")
delay, padding = (v >> 12) + more_delay, (v & 0xFFF) + more_padding
if delay > 0xFFF or padding > 0xFFF:
    sys.exit("make_music: delay %d or padding %d does not fit the header" % (delay, padding))
b[at:at + 3] = ((delay << 12) | padding).to_bytes(3, "big")
crc = 0  # CRC-16 (polynomial 0x8005, reflected) over the frame up to the checksum
for byte in b[start:start + 190]:
    crc ^= byte
    for _ in range(8):
        crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
b[start + 190:start + 192] = struct.pack(">H", crc)
open(path, "wb").write(b)
PY
}

# RMS amplitude of a stretch of a sound file.
rms() { # file start length
    sox "$1" -n trim "$2" "$3" stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }'
}

track() { # number sa low_fifth_ratio length beat start tokens...
    num=$1 sa=$2 fifth=$3 len=$4 beat=$5 start=$6
    shift 6
    dir="$work/t$num"
    mkdir -p "$dir"
    drone "$dir" "$sa" "$fifth" "$len"
    end=$(melody "$dir" "$sa" "$beat" "$start" "$@")
    if [ "$(calc "$end > $len - 1.5")" = "1.000000" ]; then
        echo "make_music: melody of track $num runs to ${end}s, too close to the loop" >&2
        exit 1
    fi
    total=$(calc "$len + $TAIL")
    # Mix, take off the plucks' DC and widen to stereo in the reverb, all
    # rendered well past the end so that every tail has died away.
    $SOX -m -v 1 "$dir/drone.wav" -v 1 "$dir/melody.wav" $FLOAT2 "$dir/wet.wav" \
        highpass 35 channels 2 pad 0 "$total" trim 0 "$total" reverb 45 55 85 100 18 -4
    # Fold: what sounds past the end belongs to the start of the next time round.
    $SOX "$dir/wet.wav" "$dir/body.wav" trim 0 "$len"
    $SOX "$dir/wet.wav" "$dir/tail.wav" trim "$len"
    $SOX -m -v 1 "$dir/body.wav" -v 1 "$dir/tail.wav" $FLOAT2 "$dir/loop.wav" trim 0 "$len"
    $SOX "$dir/loop.wav" -r $RATE -c 2 -b 16 "$dir/mix.wav" norm -4
    # Encode the loop with its own end before it and its own start after it,
    # so that the encoder sees the music go on across both ends, then widen
    # the header's delay and padding to cover the two: the decoder gives back
    # the loop alone, with nothing at its ends that a cut would have made.
    n=$(sox --i -s "$dir/mix.wav")
    $SOX "$dir/mix.wav" "$dir/before.wav" trim "$((n - CONTEXT))s"
    $SOX "$dir/mix.wav" "$dir/after.wav" trim 0 "${CONTEXT}s"
    $SOX "$dir/before.wav" "$dir/mix.wav" "$dir/after.wav" "$dir/ringed.wav"
    mp3="$out/m0$num.mp3"
    lame --quiet --noreplaygain -q 2 -b "$BITRATE" -m j --resample 44.1 "$dir/ringed.wav" "$mp3"
    widen_gapless "$mp3" "$CONTEXT" "$CONTEXT"
    # Decode it as the app will, and check its rate, length and both ends.
    mpg123 -q -w "$dir/check.wav" "$mp3"
    rate=$(sox --i -r "$dir/check.wav")
    samples=$(sox --i -s "$dir/check.wav")
    want=$(awk -v len="$len" -v r="$RATE" 'BEGIN { printf "%d", len * r }')
    bytes=$(wc -c <"$mp3" | tr -d ' ')
    head=$(rms "$dir/check.wav" 0 0.05)
    last=$(rms "$dir/check.wav" "$(calc "$len - 0.05")" 0.05)
    printf 'm0%s.mp3: %s Hz, %s samples, %d bytes, %s kbit/s, RMS first/last 50 ms %s/%s\n' \
        "$num" "$rate" "$samples" "$bytes" "$BITRATE" "$head" "$last"
    [ "$rate" = "$RATE" ] && [ "$samples" = "$want" ] || {
        echo "make_music: m0$num.mp3 decodes to $samples samples at $rate Hz, not $want at $RATE" >&2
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
