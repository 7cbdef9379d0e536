#!/bin/sh
# Render sample verse lines with app/fonts/Sanskrit2003.ttf alone, so that a
# missing glyph shows as a box instead of falling back to a system font.
# Writes deva.png and iast.png into the folder given (default: a temp folder)
# at size 20 scaled 2, line height 175%, for a look by eye.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
font="$here/../app/fonts/Sanskrit2003.ttf"
out=${1:-$(mktemp -d)}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/fonts"
cp "$font" "$work/fonts/"
cat >"$work/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$work/fonts</dir><cachedir>$work/cache</cachedir></fontconfig>
EOF
export FONTCONFIG_FILE="$work/fonts.conf"
pua=$(printf '\356\215\247')   # U+E367 in UTF-8
render() {
    pango-view -q --pixels --markup --font="Sanskrit 2003 40px" --margin=4 \
        --background="#f6ead0" -o "$1" -t "<span line_height=\"1.75\">$2</span>"
}
# Conjuncts with virama, reph over an i-matra, anusvara and candrabindu,
# stacked conjuncts, the private-use joiner (sa U+E367 ma as sma), dandas, digits.
render "$out/deva.png" "श्रीमद् विद्या स${pua}मः हृदयं कृष्णं र्कीं द्धृ ॥ १२ ॥
क्षेत्रं ज्ञानं सँ ग्रं प्रियं पूर्णं नित्यं शिवं ० १ २ ३ ४ ५ ६ ७ ८ ९ ।"
render "$out/iast.png" "ñ ā ī ś ū ḥ ṃ ṇ ṛ ṣ ṭ jñānaṃ śivaṃ kṛṣṇa ṭīkā
sattama-prāṇa it's 0123456789 ∞ abcdefghijklmnopqrstuvwxyz"
echo "$out/deva.png $out/iast.png"
