// Each clip of verses 1 to 4 against a table of what it must be (its frame count, its lines and their marks,
// its segment starts), one row per clip.
// The rules that every clip keeps (contiguous highlights, the held last one, allowed code points, twins'
// frame counts and segment starts) are checked for all clips in rules_test.cpp and are not repeated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/verses/clip_facts.h"
#include "tests/verses/text_util.h"
#include "verses/VerseData.h"

using testutil::codePoints;
using testutil::codeName;
using testutil::isConsonant;
using testutil::isDanda;
using testutil::isDigit;
using testutil::isVowelSign;
using testutil::startsOf;
using testutil::wordCount;
using verses::VerseClipData;
using versefacts::Base;
using versefacts::ClipFacts;
using versefacts::clipOf;

namespace {

// Here only the line counts of highlights are fixed, with the starts of the whole clip; and a clip's `uses`
// leave out the blank, dandas, digits and the script's base letters (a-z, or the consonants).
const std::vector<ClipFacts>& facts() {
    static const std::vector<ClipFacts> rows = {
        {.className = "a1v1", .frameCount = 640, .uses = U"āīṃṇṣ", .base = Base::kLetters,
         .lines = {{.width = 416.95, .codePoints = 43, .words = 4, .ending = U" ।", .highlights = 12,
                    .has = U"āīṃṇ", .lacks = U"ṣ"},
                   {.width = 492.45, .codePoints = 49, .words = 7, .ending = U" ॥1॥ ", .highlights = 12,
                    .has = U"āīṃṇṣ"}},
         .segmentStarts = {147, 166, 192, 214, 226, 249, 262, 285, 304, 326, 338, 379,
                           391, 414, 432, 445, 463, 508, 530, 566, 582, 597, 607, 638}},
        {.className = "a1v1h", .frameCount = 640, .uses = U"ािीं्ॐुआेो", .base = Base::kLetters,
         .lines = {{.width = 262.95, .codePoints = 38, .words = 4, .ending = U" ।", .highlights = 12,
                    .has = U"ािीं्ॐु", .lacks = U"आेो"},
                   {.width = 316.0, .codePoints = 45, .words = 7, .ending = U" ॥१॥", .highlights = 12,
                    .has = U"ािीं्आेो", .lacks = U"ॐु"}},
         .segmentStarts = {147, 166, 192, 214, 226, 249, 262, 285, 304, 326, 338, 379,
                           391, 414, 432, 445, 463, 508, 530, 566, 582, 597, 607, 638}},
        {.className = "a1v2", .frameCount = 475, .uses = U"āīśṃṇṣ", .base = Base::kLetters,
         .lines = {{.width = 493.45, .codePoints = 49, .ending = U" । ", .highlights = 8, .has = U"ī", .lacks = U"śṇ"},
                   {.width = 533.95, .codePoints = 49, .ending = U" ॥2॥", .highlights = 10, .has = U"śṇ",
                    .lacks = U"ī"}},
         .segmentStarts = {5, 42, 66, 99, 124, 148, 166, 212, 236, 261, 280, 303, 320, 351, 369, 400, 424, 474}},
        {.className = "a1v2h", .frameCount = 475, .uses = U"ं्ॐ", .base = Base::kLetters, .usesOnly = false,
         .lines = {{.width = 324.0, .codePoints = 42, .ending = U" ।", .highlights = 8, .beginning = U"ॐ"},
                   {.width = 301.95, .codePoints = 46, .ending = U" ॥२॥", .highlights = 10}},
         .segmentStarts = {5, 42, 66, 99, 124, 148, 166, 212, 236, 261, 280, 303, 320, 351, 369, 400, 424, 474}},
        {.className = "a1v3", .frameCount = 470, .uses = U"āīūśṣṃ", .base = Base::kLetters,
         .lines = {{.width = 475.95, .codePoints = 45, .words = 3, .ending = U" ।", .highlights = 8,
                    .has = U"āīśṃū", .lacks = U"ṣ"},
                   {.width = 441.95, .codePoints = 44, .words = 5, .ending = U" ॥3॥", .highlights = 12,
                    .has = U"āīśṃṣ", .lacks = U"ū"}},
         .segmentStarts = {5, 44, 66, 101, 123, 152, 174, 212, 226, 246, 264, 285, 316, 341, 371, 392, 413, 430,
                           457, 469}},
        // The virama closes the last word of each line, just before the closing mark.
        {.className = "a1v3h", .frameCount = 470, .uses = U"अािीुूेों्", .base = Base::kLetters,
         .lines = {{.width = 267.0, .codePoints = 42, .words = 3, .ending = U"\u094D ।", .highlights = 8},
                   {.width = 277.95, .codePoints = 45, .words = 5, .ending = U"\u094D ॥३॥", .highlights = 12}},
         .segmentStarts = {5, 44, 66, 101, 123, 152, 174, 212, 226, 246, 264, 285, 316, 341, 371, 392, 413, 430,
                           457, 469}},
        // The first line of each wrapped half-verse ends on a blank and has no closing mark.
        {.className = "a1v4", .frameCount = 555, .uses = U"āīśṃṇṛ", .base = Base::kLetters,
         .lines = {{.width = 368.45, .codePoints = 35, .ending = U" ", .highlights = 8, .lacks = U"।॥"},
                   {.width = 285.95, .codePoints = 30, .ending = U" ।", .highlights = 6, .lacks = U"॥"},
                   {.width = 276.45, .codePoints = 25, .ending = U" ", .highlights = 5, .lacks = U"।॥"},
                   {.width = 254.95, .codePoints = 24, .ending = U" ॥4॥", .highlights = 4}},
         .segmentStarts = {5, 50, 74, 93, 101, 130, 156, 187, 204, 233, 250, 274, 290, 324, 335, 349, 375, 398, 434,
                           454, 490, 511, 552}},
        {.className = "a1v4h", .frameCount = 555, .uses = U"ं्\uE367", .base = Base::kLetters, .usesOnly = false,
         .lines = {{.width = 382.95, .codePoints = 68, .words = 6, .ending = U" ।", .highlights = 14},
                   {.width = 322.95, .codePoints = 48, .words = 5, .ending = U" ॥४॥", .highlights = 9,
                    .specials = {{2, testutil::kJoiner}, {16, testutil::kJoiner}}}},
         .segmentStarts = {5, 50, 74, 93, 101, 130, 156, 187, 204, 233, 250, 274, 290, 324, 335, 349, 375, 398, 434,
                           454, 490, 511, 552}},
    };
    return rows;
}

}  // namespace

TEST(Verses1To4, FrameCountBoxesLengthsAndStepsMatchTheTable) { versefacts::expectFramesBoxesAndSteps(facts()); }

TEST(Verses1To4, LinesUseExactlyTheStatedLettersMarksAndBlanks) { versefacts::expectCodePointsAndBlanks(facts()); }

TEST(Verses1To4, PrivateUseGlyphJoinsTheOpeningConsonantsOfWordsOneAndThree) {
    const VerseClipData* clip = clipOf("a1v4h");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->lines.size(), 2u);
    const std::u32string text = codePoints(clip->lines[1].text);
    ASSERT_GT(text.size(), 17u);
    // Words one and three begin at code points 1 and 15; the glyph is the second of each.
    for (size_t wordStart : {0u, 14u}) {
        SCOPED_TRACE("word from code point " + std::to_string(wordStart + 1));
        if (wordStart > 0) {
            EXPECT_EQ(text[wordStart - 1], U' ');
        }
        EXPECT_TRUE(isConsonant(text[wordStart]));
        EXPECT_EQ(text[wordStart + 1], char32_t{0xE367});
        EXPECT_TRUE(isConsonant(text[wordStart + 2]));
    }
    EXPECT_EQ(wordCount(text.substr(0, 14)), 2) << "code point 15 begins the third word";
    // Each of the line's nine highlights shows the same text, the glyph included.
    EXPECT_EQ(clip->lines[1].textOfHighlights(), clip->lines[1].text);
}

// Here an independent vowel or the om sign also stands only at the start of a word.
TEST(Verses1To4, DevanagariTextIsWellFormed) {
    versefacts::expectWellFormedDevanagari(facts(), {.vowelsBeginWords = true});
}

// Verse 4's Devanagari lines hold consonants and their signs only: no independent vowel, no om sign.
TEST(Verses1To4, Verse4DevanagariHoldsConsonantsAndTheirSignsOnly) {
    const VerseClipData* clip = clipOf("a1v4h");
    ASSERT_NE(clip, nullptr);
    for (const auto& line : clip->lines) {
        for (char32_t c : codePoints(line.text)) {
            EXPECT_TRUE(isConsonant(c) || isVowelSign(c) || c == 0x094D || c == 0x0902 || c == 0xE367 ||
                        c == U' ' || isDanda(c) || isDigit(c))
                << codeName(c) << " in " << line.text;
        }
    }
}

// A code point that no table knows is marked, so it fails even where the Roman text holds it too.
TEST(Verses1To4, RomanClipTransliteratesItsDevanagariTwin) {
    versefacts::expectRomanTransliteratesTwin(facts(), testutil::Unknown::kMark);
}

TEST(Verses1To4, TwinsStepLineByLine) {
    // Verses 1 to 3: each line of the Roman clip has the ranges of the same line of its twin.
    for (const char* name : {"a1v1", "a1v2", "a1v3"}) {
        SCOPED_TRACE(name);
        const VerseClipData* roman = clipOf(name);
        const VerseClipData* deva = clipOf(std::string(name) + "h");
        ASSERT_NE(roman, nullptr);
        ASSERT_NE(deva, nullptr);
        ASSERT_EQ(roman->lines.size(), deva->lines.size());
        for (size_t li = 0; li < roman->lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            const auto& a = roman->lines[li].highlights;
            const auto& b = deva->lines[li].highlights;
            ASSERT_EQ(a.size(), b.size());
            for (size_t h = 0; h < a.size(); ++h) {
                EXPECT_EQ(a[h].first, b[h].first);
                EXPECT_EQ(a[h].last, b[h].last);
            }
        }
    }
    // Verse 4: each wrapped pair of Roman lines steps where the one Devanagari line of its half-verse does.
    const VerseClipData* roman = clipOf("a1v4");
    const VerseClipData* deva = clipOf("a1v4h");
    ASSERT_NE(roman, nullptr);
    ASSERT_NE(deva, nullptr);
    ASSERT_EQ(roman->lines.size(), 4u);
    ASSERT_EQ(deva->lines.size(), 2u);
    for (size_t half = 0; half < 2; ++half) {
        SCOPED_TRACE("half-verse " + std::to_string(half + 1));
        std::vector<int> pair = startsOf(roman->lines[2 * half]);
        const std::vector<int> second = startsOf(roman->lines[2 * half + 1]);
        pair.insert(pair.end(), second.begin(), second.end());
        EXPECT_EQ(pair, startsOf(deva->lines[half]));
    }
}

// Which highlight of each line shows on a frame index (0: the line is plain), at the edges of the steps.
TEST(Verses1To4, HighlightsShowOnTheirStatedFrames) {
    const std::vector<versefacts::Probe> probes = {
        // Verse 1: a long plain opening, then line 1 held through line 2's steps; two frames at the end.
        {"a1v1", 1, {0, 0}}, {"a1v1", 146, {0, 0}}, {"a1v1", 147, {1, 0}}, {"a1v1", 165, {1, 0}},
        {"a1v1", 166, {2, 0}}, {"a1v1", 379, {12, 0}}, {"a1v1", 390, {12, 0}}, {"a1v1", 391, {12, 1}},
        {"a1v1", 637, {12, 11}}, {"a1v1", 638, {12, 12}}, {"a1v1", 639, {12, 12}},
        {"a1v1h", 146, {0, 0}}, {"a1v1h", 147, {1, 0}}, {"a1v1h", 390, {12, 0}}, {"a1v1h", 391, {12, 1}},
        {"a1v1h", 637, {12, 11}}, {"a1v1h", 638, {12, 12}}, {"a1v1h", 639, {12, 12}},
        // Verse 2: the last step is the clip's last frame alone.
        {"a1v2", 4, {0, 0}}, {"a1v2", 5, {1, 0}}, {"a1v2", 41, {1, 0}}, {"a1v2", 42, {2, 0}},
        {"a1v2", 212, {8, 0}}, {"a1v2", 235, {8, 0}}, {"a1v2", 236, {8, 1}}, {"a1v2", 473, {8, 9}},
        {"a1v2", 474, {8, 10}},
        {"a1v2h", 4, {0, 0}}, {"a1v2h", 5, {1, 0}}, {"a1v2h", 235, {8, 0}}, {"a1v2h", 236, {8, 1}},
        {"a1v2h", 473, {8, 9}}, {"a1v2h", 474, {8, 10}},
        // Verse 3.
        {"a1v3", 4, {0, 0}}, {"a1v3", 5, {1, 0}}, {"a1v3", 212, {8, 0}}, {"a1v3", 225, {8, 0}},
        {"a1v3", 226, {8, 1}}, {"a1v3", 468, {8, 11}}, {"a1v3", 469, {8, 12}},
        {"a1v3h", 4, {0, 0}}, {"a1v3h", 225, {8, 0}}, {"a1v3h", 226, {8, 1}}, {"a1v3h", 468, {8, 11}},
        {"a1v3h", 469, {8, 12}},
        // Verse 4: the Roman lines are held one by one while the next waits; the last step is three frames.
        {"a1v4", 4, {0, 0, 0, 0}}, {"a1v4", 5, {1, 0, 0, 0}}, {"a1v4", 187, {8, 0, 0, 0}},
        {"a1v4", 203, {8, 0, 0, 0}}, {"a1v4", 204, {8, 1, 0, 0}}, {"a1v4", 324, {8, 6, 0, 0}},
        {"a1v4", 334, {8, 6, 0, 0}}, {"a1v4", 335, {8, 6, 1, 0}}, {"a1v4", 434, {8, 6, 5, 0}},
        {"a1v4", 453, {8, 6, 5, 0}}, {"a1v4", 454, {8, 6, 5, 1}}, {"a1v4", 551, {8, 6, 5, 3}},
        {"a1v4", 552, {8, 6, 5, 4}}, {"a1v4", 554, {8, 6, 5, 4}},
        // Its twin steps on at 187 and 434, where a Roman line is only held.
        {"a1v4h", 4, {0, 0}}, {"a1v4h", 5, {1, 0}}, {"a1v4h", 49, {1, 0}}, {"a1v4h", 50, {2, 0}},
        {"a1v4h", 186, {7, 0}}, {"a1v4h", 187, {8, 0}}, {"a1v4h", 204, {9, 0}}, {"a1v4h", 324, {14, 0}},
        {"a1v4h", 334, {14, 0}}, {"a1v4h", 335, {14, 1}}, {"a1v4h", 434, {14, 5}}, {"a1v4h", 551, {14, 8}},
        {"a1v4h", 552, {14, 9}}, {"a1v4h", 554, {14, 9}},
    };
    versefacts::expectShownHighlights(probes);
}
