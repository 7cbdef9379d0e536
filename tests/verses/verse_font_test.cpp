// The verse texts against the font they are shown in: where a Devanagari line writes U+E367, the reader
// must see the words that its twin spells, so the font's glyph for U+E367 decides how the line reads.
#include <gtest/gtest.h>

#include <string>

#include "tests/verses/text_util.h"
#include "tests/verses/verse_font.h"
#include "verses/VerseData.h"

using testutil::codePoints;
using testutil::kJoiner;

// The font's glyph for U+E367 stands for Devanagari letters, and a line that writes U+E367 shapes to the
// very glyphs of the same line written with those letters: what the twin tests read is what is drawn.
TEST(VerseFont, LinesWithThePrivateUseCodePointShowTheLettersOfItsGlyph) {
    const std::u32string letters = testutil::glyphLetters(kJoiner);
    ASSERT_FALSE(letters.empty()) << "the verse font's glyph for U+E367 spells no letters";
    for (char32_t c : letters) EXPECT_TRUE(testutil::inDevanagariBlock(c)) << testutil::codeName(c);

    int lines = 0;
    for (const verses::VerseClipData* clip : verses::allVerseClips()) {
        for (size_t li = 0; li < clip->lines.size(); ++li) {
            const std::u32string text = codePoints(clip->lines[li].text);
            if (text.find(kJoiner) == std::u32string::npos) continue;
            SCOPED_TRACE(clip->className + " line " + std::to_string(li + 1));
            ++lines;
            const std::u32string shown = testutil::asShown(text);
            EXPECT_EQ(testutil::shapedGlyphs(text), testutil::shapedGlyphs(shown));
        }
    }
    EXPECT_GT(lines, 0) << "no verse line writes U+E367";
}
