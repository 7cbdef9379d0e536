// The verse font as the app ships it (app/fonts/Sanskrit2003.ttf), read with the shaper the app's text
// layout uses, so that a verse text and the font it is shown in can be checked against each other.
#pragma once

#include <string>
#include <vector>

namespace testutil {

// The letters that the font's glyph for `c` stands for, spelled by the glyph's name: "uni0924094D0924"
// is ta, virama, ta; a suffix after a dot names a variant of the same letters. Empty where the font
// maps no glyph to `c` or the name spells no letters.
std::u32string glyphLetters(char32_t c);

// The glyphs (font glyph indexes, in visual order) that the font shows for `text`.
std::vector<unsigned> shapedGlyphs(const std::u32string& text);

}  // namespace testutil
