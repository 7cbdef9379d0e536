#!/bin/sh
# Copy the fonts that the app bundles next to its verse font into app/fonts/,
# with their licence texts and a README that lists them.
#
# The screens ask for families that a phone would have ("Arial", "Times New
# Roman", "Constantia", "Mangal", "Symbol"); the app's font registry aliases
# them to these files, since the app only ever sees its own fonts:
#   Liberation Sans    - metric twin of Arial
#   Liberation Serif   - metric twin of Times New Roman; also carries U+221E
#                        (infinity) and serif digits, so it serves "Symbol"
#   Noto Serif         - Constantia (bold headings and English text)
#   Noto Sans Devanagari - Mangal (bold Hindi text)
#
# Everything comes from Debian packages (fonts-liberation2, fonts-noto-core);
# licence texts are taken from the packages' copyright files, so a package
# update is picked up by running this again. Sanskrit2003.ttf is made by
# tools/build_font.py, not here, but its licence is the Noto one below.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
dest=${1:-"$here/../app/fonts"}
noto_dir=${NOTO_DIR:-/usr/share/fonts/truetype/noto}
lib_dir=${LIBERATION_DIR:-/usr/share/fonts/truetype/liberation2}
doc_dir=${DOC_DIR:-/usr/share/doc}

mkdir -p "$dest"

# file|source folder|Debian package|families it serves
FONTS="LiberationSans-Regular.ttf|$lib_dir|fonts-liberation2|Arial
LiberationSans-Bold.ttf|$lib_dir|fonts-liberation2|Arial (bold)
LiberationSerif-Regular.ttf|$lib_dir|fonts-liberation2|Times New Roman; Symbol (digits, U+221E)
LiberationSerif-Bold.ttf|$lib_dir|fonts-liberation2|Times New Roman (bold)
NotoSerif-Regular.ttf|$noto_dir|fonts-noto-core|Constantia
NotoSerif-Bold.ttf|$noto_dir|fonts-noto-core|Constantia (bold)
NotoSansDevanagari-Regular.ttf|$noto_dir|fonts-noto-core|Mangal
NotoSansDevanagari-Bold.ttf|$noto_dir|fonts-noto-core|Mangal (bold)"

fail() { echo "collect_fonts: $*" >&2; exit 1; }

# Print the text of a DEP-5 field: the continuation lines (unindented, " ."
# as an empty line) of the first "Field: value" line that has any.
dep5_field() { # file field value
    awk -v key="$2: $3" '
        found && /^[ \t]/ { sub(/^ /, ""); if ($0 == ".") $0 = ""; print; got = 1; next }
        found { if (got) exit; found = 0 }
        $0 == key { found = 1 }
    ' "$1"
}

# The Copyright field of the "Files: *" stanza, one holder a line.
dep5_copyright() { # file
    awk '
        /^Files: \*$/ { files = 1; next }
        files && /^Copyright:/ { cp = 1; sub(/^Copyright: ?/, ""); if ($0 != "") print "  " $0; next }
        cp && /^[ \t]/ { sub(/^[ \t]+/, ""); print "  " $0; next }
        cp { exit }
    ' "$1"
}

echo "$FONTS" | while IFS='|' read -r file dir pkg role; do
    [ -f "$dir/$file" ] || fail "$dir/$file is missing (apt-get install $pkg)"
    cp "$dir/$file" "$dest/$file"
done

noto_copy="$doc_dir/fonts-noto-core/copyright"
lib_copy="$doc_dir/fonts-liberation2/copyright"
[ -f "$noto_copy" ] || fail "$noto_copy is missing"
[ -f "$lib_copy" ] || fail "$lib_copy is missing"

noto_text=$(dep5_field "$noto_copy" License OFL-1.1)
lib_text=$(dep5_field "$lib_copy" License SIL-OFL-1.1)
[ -n "$noto_text" ] || fail "no OFL-1.1 text in $noto_copy"
[ -n "$lib_text" ] || fail "no SIL-OFL-1.1 text in $lib_copy"

{
    echo "Licences of the fonts in this folder"
    echo "===================================="
    echo
    echo "Every font here is licensed under the SIL Open Font License, Version 1.1."
    echo "The texts below are those shipped in the Debian packages the fonts come"
    echo "from (see README for the list of files)."
    echo
    echo
    echo "1. Noto fonts (Debian package fonts-noto-core)"
    echo "----------------------------------------------"
    echo
    echo "Files: NotoSerif-*.ttf, NotoSansDevanagari-*.ttf, and Sanskrit2003.ttf,"
    echo "a Modified Version built from Noto Serif Devanagari, Noto Serif and Noto"
    echo "Sans Math (renamed, so it uses none of the original font names)."
    echo
    echo "Copyright:"
    dep5_copyright "$noto_copy"
    echo
    echo "This Font Software is licensed under the SIL Open Font License, Version 1.1."
    echo
    echo "SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007"
    echo
    echo "$noto_text"
    echo
    echo
    echo "2. Liberation fonts (Debian package fonts-liberation2)"
    echo "------------------------------------------------------"
    echo
    echo "Files: LiberationSans-*.ttf, LiberationSerif-*.ttf"
    echo
    echo "Copyright:"
    dep5_copyright "$lib_copy"
    echo
    echo "$lib_text"
} >"$dest/OFL.txt"

version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "unknown"; }

{
    echo "Fonts of the app"
    echo "================"
    echo
    echo "The app registers only the fonts in this folder. Licence texts: OFL.txt."
    echo
    printf '%-32s %-30s %-12s %s\n' "file" "source package" "licence" "serves the family"
    printf '%-32s %-30s %-12s %s\n' "Sanskrit2003.ttf" "built by tools/build_font.py" "OFL-1.1" "Sanskrit 2003 (verse text)"
    echo "$FONTS" | while IFS='|' read -r file dir pkg role; do
        printf '%-32s %-30s %-12s %s\n' "$file" "$pkg $(version "$pkg")" "OFL-1.1" "$role"
    done
    echo
    echo "Sanskrit2003.ttf is made from fonts-noto-core $(version fonts-noto-core): Noto Serif"
    echo "Devanagari Regular (all glyphs and its shaping tables), Noto Serif Regular"
    echo "(ASCII and the letters of Sanskrit transliteration) and Noto Sans Math"
    echo "Regular (U+221E). Its private-use code point U+E367 shows the conjunct"
    echo "TA+VIRAMA+TA, so that the letters sa, U+E367, ma read as the word sattama."
    echo
    echo "U+221E (infinity) is carried by the four Liberation files; Noto Serif and"
    echo "Noto Sans Devanagari lack it. LiberationSerif-Regular.ttf therefore serves"
    echo "\"Symbol\" (the digits 1 to 4 and the infinity sign of the music button)."
    echo
    echo "Remake: tools/build_font.py and tools/collect_fonts.sh."
} >"$dest/README"

echo "collect_fonts: $(echo "$FONTS" | wc -l) fonts, OFL.txt and README in $dest"
