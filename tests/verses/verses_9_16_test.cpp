// Each clip of verses 9 and 12 to 16 against a table of what it must be (its frame count, its lines and
// their marks, its segment starts), one row per clip.
// The rules that every clip keeps (contiguous highlights, the held last one, allowed code points, twins)
// are checked for all clips in rules_test.cpp and are not repeated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/verses/clip_facts.h"
#include "tests/verses/text_util.h"
#include "verses/VerseData.h"

using testutil::codePoints;
using testutil::startsOf;
using verses::VerseClipData;
using versefacts::ClipFacts;
using versefacts::kAnyWord;
using versefacts::kLastWord;
using versefacts::Marks;

namespace {

// Here every line's starts are fixed, and each hyphen, apostrophe and avagraha by the word it stands in; a
// clip's `uses` are every code point but the blank and a-z (Roman) or the Devanagari block.
const std::vector<ClipFacts>& facts() {
    static const std::vector<ClipFacts> rows = {
        {.className = "a1v9", .frameCount = 430, .uses = U"-9āīśūṃṇṣṭ।॥",
         .lines = {{.width = 486.95, .codePoints = 48, .words = 4, .ending = U" ।",
                    .starts = {5, 50, 61, 94, 110, 152, 169, 207}, .lacks = U"-9"},
                   {.width = 477.95, .codePoints = 47, .words = 4, .ending = U" ॥9॥",
                    .starts = {217, 245, 261, 307, 321, 365, 381, 429}}},
         .fixesMarks = Marks::kByWord, .marks = {{U'-', 2, 3}}},
        {.className = "a1v9h", .frameCount = 430, .uses = U"-",
         .lines = {{.width = 269.0, .codePoints = 47, .words = 4, .ending = U" ।",
                    .starts = {5, 50, 61, 94, 110, 152, 169, 207}, .lacks = U"-"},
                   {.width = 293.95, .codePoints = 45, .words = 4, .ending = U" ॥९॥",
                    .starts = {217, 245, 261, 307, 321, 365, 381, 429}}},
         .fixesMarks = Marks::kByWord, .marks = {{U'-', 2, 3}}},
        {.className = "a1v12", .frameCount = 460, .uses = U"āīṃḥṛś12।॥",
         .lines = {{.width = 423.95, .codePoints = 46, .words = 7, .ending = U" ।",
                    .starts = {5, 29, 49, 76, 92, 125, 151, 183, 204, 249}, .has = U"āīṃḥṛ", .lacks = U"ś"},
                   {.width = 474.95, .codePoints = 47, .words = 8, .ending = U" ॥12॥",
                    .starts = {264, 300, 317, 343, 360, 379, 390, 410, 422, 459}, .has = U"āīṃś", .lacks = U"ḥṛ"}},
         .fixesMarks = Marks::kByWord},
        {.className = "a1v12h", .frameCount = 460,
         .lines = {{.width = 290.0, .codePoints = 44, .words = 7, .ending = U" ।",
                    .starts = {5, 29, 49, 76, 92, 125, 151, 183, 204, 249}, .has = U"\u0902\u094D\u0903"},
                   {.width = 288.95, .codePoints = 42, .words = 8, .ending = U" ॥१२॥",
                    .starts = {264, 300, 317, 343, 360, 379, 390, 410, 422, 459}, .has = U"\u0902\u094D",
                    .lacks = U"\u0903"}},
         .fixesMarks = Marks::kByWord},
        {.className = "a1v13", .frameCount = 530, .uses = U"āīṃṇṣṭ।॥13",
         .lines = {{.width = 498.95, .codePoints = 48, .ending = U" ।",
                    .starts = {5, 31, 46, 77, 99, 122, 143, 170, 197, 216, 229, 262}, .has = U"ṭ"},
                   {.width = 507.95, .codePoints = 49, .ending = U" ॥13॥",
                    .starts = {285, 309, 334, 350, 365, 408, 431, 465, 481, 529}, .lacks = U"ṭ"}},
         .fixesMarks = Marks::kByWord},
        {.className = "a1v13h", .frameCount = 530,
         .lines = {{.width = 288.0, .codePoints = 50, .ending = U" ।",
                    .starts = {5, 31, 46, 77, 99, 122, 143, 170, 197, 216, 229, 262}},
                   {.width = 321.0, .codePoints = 46, .ending = U" ॥१३॥",
                    .starts = {285, 309, 334, 350, 365, 408, 431, 465, 481, 529}}},
         .fixesMarks = Marks::kByWord},
        {.className = "a1v14", .frameCount = 570, .uses = U"āīūḥṃṇṣṭ।॥14",
         .lines = {{.width = 487.95, .codePoints = 48, .words = 6, .ending = U" ।",
                    .starts = {5, 32, 52, 74, 86, 105, 124, 148, 171, 199, 220, 237, 254, 290}},
                   {.width = 495.95, .codePoints = 48, .words = 6, .ending = U" ॥14॥",
                    .starts = {314, 340, 359, 375, 399, 413, 439, 464, 501, 520, 569}}},
         .fixesMarks = Marks::kByWord},
        {.className = "a1v14h", .frameCount = 570,
         .lines = {{.width = 289.95, .codePoints = 48, .ending = U" ।",
                    .starts = {5, 32, 52, 74, 86, 105, 124, 148, 171, 199, 220, 237, 254, 290}},
                   {.width = 314.0, .codePoints = 45, .ending = U" ॥१४॥",
                    .starts = {314, 340, 359, 375, 399, 413, 439, 464, 501, 520, 569}}},
         .fixesMarks = Marks::kByWord},
        {.className = "a1v15", .frameCount = 525, .uses = U"āīśūṃṇṣ'।॥15",
         .lines = {{.width = 441.95, .codePoints = 43, .ending = U" ।", .starts = {5, 31, 55, 77, 116, 131, 155, 172, 223}},
                   {.width = 418.95, .codePoints = 41, .starts = {236, 262, 277, 298, 310, 335, 350, 373, 382, 420}},
                   {.width = 282.95, .codePoints = 26, .ending = U" ॥15॥", .leadingBlank = true,
                    .starts = {436, 468, 480, 524}}},
         .fixesMarks = Marks::kByWord, .marks = {{U'\'', 2, kLastWord}}},
        {.className = "a1v15h", .frameCount = 525,
         .lines = {{.width = 291.0, .codePoints = 38, .ending = U" ।", .starts = {5, 31, 55, 77, 116, 131, 155, 172, 223}},
                   {.width = 417.95, .codePoints = 65, .ending = U" ॥१५॥",
                    .starts = {236, 262, 277, 298, 310, 335, 350, 373, 382, 420, 436, 468, 480, 524}}},
         .fixesMarks = Marks::kByWord, .marks = {{U'\u093D', 2, kAnyWord}}},
        {.className = "a1v16", .frameCount = 495, .uses = U"ñāīśūḥṃ।॥16",
         .lines = {{.width = 460.95, .codePoints = 46, .words = 5, .ending = U" ।",
                    .starts = {5, 23, 44, 64, 82, 125, 144, 186, 204, 240}, .has = U"āśūḥ", .lacks = U"ñīṃ"},
                   {.width = 504.0, .codePoints = 51, .words = 6, .ending = U" ॥16॥",
                    .starts = {256, 281, 295, 312, 328, 367, 383, 417, 443, 494}, .has = U"ñīṃ"}},
         .fixesMarks = Marks::kByWord},
        {.className = "a1v16h", .frameCount = 495,
         .lines = {{.width = 288.0, .codePoints = 43, .words = 5, .ending = U" ।",
                    .starts = {5, 23, 44, 64, 82, 125, 144, 186, 204, 240}, .has = U"\u0903\u094D",
                    .lacks = U"\u0902"},
                   {.width = 306.95, .codePoints = 44, .words = 6, .ending = U" ॥१६॥",
                    .starts = {256, 281, 295, 312, 328, 367, 383, 417, 443, 494}, .has = U"\u0902"}},
         .fixesMarks = Marks::kByWord},
    };
    return rows;
}

}  // namespace

TEST(Verses9To16, FrameCountBoxesLengthsAndStepsMatchTheTable) { versefacts::expectFramesBoxesAndSteps(facts()); }

TEST(Verses9To16, LinesUseExactlyTheStatedCodePointsAndBlanks) { versefacts::expectCodePointsAndBlanks(facts()); }

TEST(Verses9To16, HyphenApostropheAndAvagrahaStandOnceInsideTheirWord) {
    versefacts::expectMarksOnceInsideTheirWord(facts());
}

TEST(Verses9To16, WrappedSecondHalfOfVerse15JoinsIntoOneHalfVerse) {
    const VerseClipData* roman = verses::findVerseClip("a1v15");
    const VerseClipData* deva = verses::findVerseClip("a1v15h");
    ASSERT_NE(roman, nullptr);
    ASSERT_NE(deva, nullptr);
    ASSERT_EQ(roman->lines.size(), 3u);
    ASSERT_EQ(deva->lines.size(), 2u);

    const std::u32string head = codePoints(roman->lines[1].text);
    const std::u32string tail = codePoints(roman->lines[2].text);
    ASSERT_FALSE(head.empty());
    ASSERT_GE(tail.size(), 2u);
    EXPECT_TRUE(testutil::isRomanLetter(head.back())) << "line 2 ends on a letter, with no closing mark";
    EXPECT_EQ(tail[0], U' ');
    EXPECT_NE(tail[1], U' ');
    const std::u32string whole = head + tail;
    EXPECT_EQ(whole.size(), 67u);
    EXPECT_EQ(whole.find(U"  "), std::u32string::npos);
    EXPECT_EQ(whole.substr(whole.size() - 5), U" ॥15॥");

    // The one Devanagari line steps where the two Roman lines step, and is held only from the last step.
    std::vector<int> romanStarts = startsOf(roman->lines[1]);
    const std::vector<int> tailStarts = startsOf(roman->lines[2]);
    romanStarts.insert(romanStarts.end(), tailStarts.begin(), tailStarts.end());
    const std::vector<int> devaStarts = startsOf(deva->lines[1]);
    EXPECT_EQ(devaStarts, romanStarts);
    ASSERT_EQ(deva->lines[1].highlights.size(), 14u);
    EXPECT_EQ(deva->lines[1].highlights[9].first, 420);
    EXPECT_EQ(deva->lines[1].highlights[9].last, 435);
    ASSERT_FALSE(roman->lines[1].highlights.empty());
    EXPECT_EQ(roman->lines[1].highlights.back().first, 420);
    EXPECT_EQ(roman->lines[1].highlights.back().last, 524);
}

// Whole verses, each line without its outer blanks, one blank between lines: verse 15's wrapped half-verse
// then lines up with its twin's.
TEST(Verses9To16, RomanClipTransliteratesItsDevanagariTwin) {
    versefacts::expectRomanTransliteratesTwin(facts(), testutil::Unknown::kKeep);
}

// Devanagari must shape: a vowel sign, the virama or U+E367 follows a consonant, the anusvara, visarga and
// avagraha follow a syllable, a virama is followed by a consonant or ends a word; and here a hyphen joins
// two parts of a word, with no blank beside it, a virama allowed just before it.
TEST(Verses9To16, DevanagariTextIsWellFormed) {
    versefacts::expectWellFormedDevanagari(facts(), {.hyphensJoinWords = true});
}
