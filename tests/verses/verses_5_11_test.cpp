// Each clip of verses 5 to 8, 10 and 11 against a table of what it must be (its frame count, its lines and
// their marks, its segment starts), one row per clip.
// The rules that every clip keeps (contiguous highlights, the held last one, nothing before frame index 5,
// step lengths, allowed code points, twins' frame counts and segment starts) are checked for all clips in
// rules_test.cpp and are not repeated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/verses/clip_facts.h"
#include "tests/verses/text_util.h"
#include "verses/VerseData.h"

using testutil::codeName;
using testutil::codePoints;
using testutil::isConsonant;
using testutil::isDanda;
using testutil::isDevanagariClip;
using testutil::isDigit;
using testutil::isIndependentVowel;
using testutil::isVowelSign;
using testutil::kApostrophe;
using testutil::kAvagraha;
using testutil::kJoiner;
using testutil::names;
using testutil::startsOf;
using testutil::wordCount;
using testutil::wordsOf;
using verses::VerseClipData;
using verses::VerseLineData;
using versefacts::ClipFacts;
using versefacts::clipOf;

namespace {

const std::u32string kNone;

// Here every line's starts are fixed, with the clip's counts of highlights and segments and its shortest and
// longest step; a clip's `uses` are every code point but the blank and a-z (Roman) or the Devanagari block.
const std::vector<ClipFacts>& facts() {
    static const std::vector<ClipFacts> rows = {
        // Verse 5: each Roman half-verse wrapped onto two lines; line 3's highlights are wider.
        {.className = "a1v5", .frameCount = 740, .uses = U"āīśṃṇṛṣṭ।॥5",
         .lines = {{.width = 338.95, .codePoints = 34, .words = 4, .starts = {5, 28, 49, 78, 99, 126, 142, 173}},
                   {.width = 304.95, .codePoints = 31, .words = 3, .ending = U" ।", .leadingBlank = true,
                    .starts = {198, 224, 241, 266, 282, 304, 319, 373}},
                   {.width = 380.45, .codePoints = 35, .words = 4, .ending = U" ",
                    .starts = {388, 406, 424, 458, 481, 511, 534, 560}, .highlightCodePoints = 36,
                    .highlightWidth = 385.45},
                   {.width = 341.95, .codePoints = 33, .words = 4, .ending = U" ॥5॥",
                    .starts = {584, 624, 644, 673, 693, 739}}},
         .highlights = 30, .segments = 30, .shortestStep = 15, .longestStep = 54},
        {.className = "a1v5h", .frameCount = 740,
         .lines = {{.width = 384.0, .codePoints = 64, .words = 7, .ending = U" ।",
                    .starts = {5, 28, 49, 78, 99, 126, 142, 173, 198, 224, 241, 266, 282, 304, 319, 373}},
                   {.width = 404.95, .codePoints = 66, .words = 8, .ending = U" ॥५॥",
                    .starts = {388, 406, 424, 458, 481, 511, 534, 560, 584, 624, 644, 673, 693, 739}}},
         .highlights = 30, .segments = 30, .shortestStep = 15, .longestStep = 54, .romanLinesOf = {{1, 2}, {3, 4}}},
        // Verse 6: wrapped as verse 5, every line ending on a blank; frame index 440 starts two highlights.
        {.className = "a1v6", .frameCount = 575, .uses = U"āīśḥṇṛṣ'।॥6",
         .lines = {{.width = 385.45, .codePoints = 42, .words = 3, .ending = U" ", .starts = {5, 51, 72, 115, 132, 179},
                    .specials = {{19, kApostrophe}}},
                   {.width = 168.45, .codePoints = 19, .words = 2, .ending = U" । ", .starts = {195, 254},
                    .specials = {{6, kApostrophe}}},
                   {.width = 375.5, .codePoints = 39, .words = 5, .ending = U" ",
                    .starts = {268, 288, 312, 331, 379, 400, 440}},
                   {.width = 257.45, .codePoints = 26, .words = 3, .ending = U" ॥6॥ ",
                    .starts = {440, 470, 486, 511, 530, 574}}},
         .highlights = 21, .segments = 20, .shortestStep = 14, .longestStep = 59},
        {.className = "a1v6h", .frameCount = 575,
         .lines = {{.width = 386.0, .codePoints = 53, .words = 5, .ending = U" ।",
                    .starts = {5, 51, 72, 115, 132, 179, 195, 254}, .specials = {{17, kAvagraha}, {43, kAvagraha}}},
                   {.width = 431.95, .codePoints = 62, .words = 8, .ending = U" ॥६॥",
                    .starts = {268, 288, 312, 331, 379, 400, 440, 470, 486, 511, 530, 574}}},
         .highlights = 20, .segments = 20, .shortestStep = 14, .longestStep = 59, .romanLinesOf = {{1, 2}, {3, 4}}},
        // Verse 7: the shortest step of the hymn, 7 frames from 224, lies between the two lines.
        {.className = "a1v7", .frameCount = 480, .uses = U"āīśūḥṃṇṛṣṭ'।॥7",
         .lines = {{.width = 436.95, .codePoints = 45, .words = 6, .ending = U" ।",
                    .starts = {5, 42, 58, 92, 115, 151, 171, 209, 224}},
                   {.width = 543.95, .codePoints = 55, .words = 5, .ending = U" ॥7॥",
                    .starts = {231, 277, 297, 333, 353, 380, 397, 417, 439, 479},
                    .specials = {{12, kApostrophe}, {23, kApostrophe}}}},
         .highlights = 19, .segments = 19, .shortestStep = 7, .longestStep = 46},
        {.className = "a1v7h", .frameCount = 480,
         .lines = {{.width = 270.95, .codePoints = 40, .words = 6, .ending = U" ।",
                    .starts = {5, 42, 58, 92, 115, 151, 171, 209, 224}},
                   {.width = 335.95, .codePoints = 59, .words = 5, .ending = U" ॥७॥",
                    .starts = {231, 277, 297, 333, 353, 380, 397, 417, 439, 479},
                    .specials = {{13, kAvagraha}, {27, kAvagraha}}}},
         .highlights = 19, .segments = 19, .shortestStep = 7, .longestStep = 46, .romanLinesOf = {{1}, {2}}},
        {.className = "a1v8", .frameCount = 445, .uses = U"āīśūṃṇṛṣṭ।॥8",
         .lines = {{.width = 493.95, .codePoints = 47, .words = 3, .ending = U" ।",
                    .starts = {5, 42, 62, 102, 124, 149, 162, 210}},
                   {.width = 513.95, .codePoints = 49, .words = 6, .ending = U" ॥8॥",
                    .starts = {225, 252, 264, 302, 320, 344, 362, 386, 399, 444}}},
         .highlights = 18, .segments = 18},
        {.className = "a1v8h", .frameCount = 445,
         .lines = {{.width = 292.0, .codePoints = 48, .words = 3, .ending = U" ।",
                    .starts = {5, 42, 62, 102, 124, 149, 162, 210}},
                   {.width = 298.0, .codePoints = 46, .words = 6, .ending = U" ॥८॥",
                    .starts = {225, 252, 264, 302, 320, 344, 362, 386, 399, 444}}},
         .highlights = 18, .segments = 18, .romanLinesOf = {{1}, {2}}},
        {.className = "a1v10", .frameCount = 475, .uses = U"āīūśḥṃ।॥10",
         .lines = {{.width = 429.95, .codePoints = 41, .words = 4, .ending = U" ।",
                    .starts = {5, 33, 46, 94, 108, 132, 151, 171, 184, 217}},
                   {.width = 506.95, .codePoints = 50, .words = 6, .ending = U" ॥10॥",
                    .starts = {233, 260, 280, 331, 348, 387, 405, 429, 445, 474}}},
         .highlights = 20, .segments = 20, .shortestStep = 13, .longestStep = 51},
        {.className = "a1v10h", .frameCount = 475,
         .lines = {{.width = 274.0, .codePoints = 33, .words = 4, .ending = U" ।",
                    .starts = {5, 33, 46, 94, 108, 132, 151, 171, 184, 217}},
                   {.width = 321.0, .codePoints = 45, .words = 6, .ending = U" ॥१०॥",
                    .starts = {233, 260, 280, 331, 348, 387, 405, 429, 445, 474}}},
         .highlights = 20, .segments = 20, .shortestStep = 13, .longestStep = 51, .romanLinesOf = {{1}, {2}}},
        {.className = "a1v11", .frameCount = 455, .uses = U"āīūśṃ।॥1",
         .lines = {{.width = 454.95, .codePoints = 45, .words = 6, .ending = U" ।",
                    .starts = {5, 38, 51, 87, 105, 121, 138, 158, 180, 206}},
                   {.width = 490.95, .codePoints = 47, .words = 6, .ending = U" ॥11॥",
                    .starts = {227, 267, 283, 310, 328, 354, 376, 393, 410, 454}}},
         .highlights = 20, .segments = 20, .shortestStep = 13, .longestStep = 44},
        // Verse 11: U+E367 is the second code point of the last word of line 2.
        {.className = "a1v11h", .frameCount = 455, .uses = U"\uE367",
         .lines = {{.width = 249.0, .codePoints = 36, .words = 6, .ending = U" ।",
                    .starts = {5, 38, 51, 87, 105, 121, 138, 158, 180, 206}},
                   {.width = 319.95, .codePoints = 42, .words = 6, .ending = U" ॥११॥",
                    .starts = {227, 267, 283, 310, 328, 354, 376, 393, 410, 454}, .specials = {{28, kJoiner}}}},
         .highlights = 20, .segments = 20, .shortestStep = 13, .longestStep = 44, .romanLinesOf = {{1}, {2}}},
    };
    return rows;
}

}  // namespace

TEST(Verses5To11, FrameCountBoxesLengthsAndStepsMatchTheTable) { versefacts::expectFramesBoxesAndSteps(facts()); }

TEST(Verses5To11, LinesUseExactlyTheStatedCodePointsAndBlanks) { versefacts::expectCodePointsAndBlanks(facts()); }

TEST(Verses5To11, OnlyLineThreeOfVerseFiveHasHighlightsOfItsOwn) {
    const VerseClipData* clip = clipOf("a1v5");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->lines.size(), 4u);
    const VerseLineData& line = clip->lines[2];
    ASSERT_TRUE(line.highlightText.has_value());
    ASSERT_TRUE(line.highlightWidth.has_value());
    const std::u32string text = codePoints(line.text);
    const std::u32string shown = codePoints(*line.highlightText);

    // The line's text with a second blank right after its 26th code point, the blank between its third
    // and fourth words; the highlight thus ends on a blank too.
    ASSERT_EQ(text.size(), 35u);
    ASSERT_EQ(shown.size(), 36u);
    EXPECT_EQ(text[25], U' ');
    EXPECT_EQ(wordCount(text.substr(0, 25)), 3);
    EXPECT_EQ(shown[25], U' ');
    EXPECT_EQ(shown[26], U' ');
    EXPECT_EQ(shown.back(), U' ');
    EXPECT_TRUE(shown == text.substr(0, 26) + U" " + text.substr(26));
    EXPECT_DOUBLE_EQ(*line.highlightWidth - line.width, 5.0);

    // Its twin and every other line of both clips show highlights that repeat the line.
    for (const char* name : {"a1v5", "a1v5h"}) {
        const VerseClipData* c = clipOf(name);
        ASSERT_NE(c, nullptr);
        for (size_t li = 0; li < c->lines.size(); ++li) {
            if (c == clip && li == 2) continue;
            SCOPED_TRACE(std::string(name) + " line " + std::to_string(li + 1));
            EXPECT_EQ(c->lines[li].textOfHighlights(), c->lines[li].text);
            EXPECT_EQ(c->lines[li].widthOfHighlights(), c->lines[li].width);
        }
    }
}

TEST(Verses5To11, DevanagariLinesAreHeldByTheirRomanTwinLines) {
    for (const ClipFacts& f : facts()) {
        if (!isDevanagariClip(f.className)) continue;
        SCOPED_TRACE(f.className);
        const VerseClipData* deva = clipOf(f.className);
        const std::string romanName(f.className, std::string(f.className).size() - 1);
        const VerseClipData* roman = clipOf(romanName);
        ASSERT_NE(deva, nullptr);
        ASSERT_NE(roman, nullptr);
        ASSERT_EQ(deva->lines.size(), f.romanLinesOf.size());
        for (size_t li = 0; li < f.romanLinesOf.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            // The Roman lines of a half-verse step where its Devanagari line does; a start that two of them
            // share (verse 6, frame index 440) is one step of the Devanagari line.
            std::vector<int> starts;
            std::vector<std::u32string> romanWords;
            for (int rl : f.romanLinesOf[li]) {
                ASSERT_LE(static_cast<size_t>(rl), roman->lines.size());
                const VerseLineData& line = roman->lines[rl - 1];
                for (int s : startsOf(line))
                    if (std::find(starts.begin(), starts.end(), s) == starts.end()) starts.push_back(s);
                for (const auto& w : wordsOf(codePoints(line.text))) romanWords.push_back(w);
            }
            EXPECT_EQ(starts, startsOf(deva->lines[li]));
            // ... and carry its words, transliterated one by one, closing marks with their digits.
            std::vector<std::u32string> devaWords = wordsOf(codePoints(deva->lines[li].text));
            ASSERT_EQ(romanWords.size(), devaWords.size());
            for (size_t w = 0; w < devaWords.size(); ++w) {
                const std::u32string want = testutil::romanOf(devaWords[w], testutil::Unknown::kKeep);
                EXPECT_TRUE(want == romanWords[w]) << "word " << w + 1;
            }
        }
    }
}

// Letter counts that some clips state: letters with diacritics by line, and in verse 11 the letters
// by kind and the make-up of the Devanagari syllables; the signs that verse 8 in Devanagari does without.
TEST(Verses5To11, StatedLetterCountsHold) {
    auto count = [](const std::u32string& s, const std::u32string& of) {
        return static_cast<int>(
            std::count_if(s.begin(), s.end(), [&](char32_t c) { return of.find(c) != std::u32string::npos; }));
    };
    const std::u32string diacritics(testutil::kDiacriticLetters);
    struct RomanCounts {
        const char* clip;
        size_t line;
        int letters;        // a-z and the letters with diacritics; -1 where not fixed
        int withDiacritic;
        std::u32string kinds;  // the letters with diacritics of the line, exactly; empty where not fixed
        int macron, dotBelow, acute;  // -1 where not fixed
    };
    const std::vector<RomanCounts> roman = {
        {"a1v7", 1, -1, 7, kNone, -1, -1, -1},
        {"a1v7", 2, -1, 9, kNone, -1, -1, -1},
        {"a1v11", 1, 38, 3, U"āū", 3, 0, 0},
        {"a1v11", 2, 37, 7, U"āīśṃ", 4, 2, 1},
    };
    for (const RomanCounts& r : roman) {
        SCOPED_TRACE(std::string(r.clip) + " line " + std::to_string(r.line));
        const VerseClipData* clip = clipOf(r.clip);
        ASSERT_NE(clip, nullptr);
        ASSERT_LE(r.line, clip->lines.size());
        const std::u32string text = codePoints(clip->lines[r.line - 1].text);
        EXPECT_EQ(count(text, diacritics), r.withDiacritic);
        if (r.letters >= 0) {
            const int plain = static_cast<int>(
                std::count_if(text.begin(), text.end(), [](char32_t c) { return c >= U'a' && c <= U'z'; }));
            EXPECT_EQ(plain + count(text, diacritics), r.letters);
        }
        if (!r.kinds.empty()) {
            std::u32string kinds;
            for (char32_t c : text)
                if (diacritics.find(c) != std::u32string::npos && kinds.find(c) == std::u32string::npos)
                    kinds.push_back(c);
            EXPECT_EQ(names(kinds), names(r.kinds));
        }
        if (r.macron >= 0) {
            EXPECT_EQ(count(text, U"āīū"), r.macron);
            EXPECT_EQ(count(text, U"ḥṃṇṛṣṭ"), r.dotBelow);
            EXPECT_EQ(count(text, U"ś"), r.acute);
        }
    }

    struct DevanagariCounts {
        size_t line;
        int consonants, vowelSigns, viramas, anusvaras;
    };
    const VerseClipData* clip = clipOf("a1v11h");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->lines.size(), 2u);
    for (const DevanagariCounts& d : std::vector<DevanagariCounts>{{1, 20, 5, 4, 0}, {2, 18, 9, 2, 2}}) {
        SCOPED_TRACE("a1v11h line " + std::to_string(d.line));
        const std::u32string text = codePoints(clip->lines[d.line - 1].text);
        EXPECT_EQ(std::count_if(text.begin(), text.end(), isConsonant), d.consonants);
        EXPECT_EQ(std::count_if(text.begin(), text.end(), isVowelSign), d.vowelSigns);
        EXPECT_EQ(std::count(text.begin(), text.end(), U'्'), d.viramas);
        EXPECT_EQ(std::count(text.begin(), text.end(), U'ं'), d.anusvaras);
        EXPECT_EQ(std::count_if(text.begin(), text.end(), isIndependentVowel), 0);
        EXPECT_EQ(std::count(text.begin(), text.end(), U'ः'), 0);
    }

    // Verse 8 in Devanagari writes letters, vowel signs, the virama and the anusvara only: no visarga,
    // no avagraha, no nukta.
    const VerseClipData* verse8 = clipOf("a1v8h");
    ASSERT_NE(verse8, nullptr);
    for (const auto& line : verse8->lines) {
        for (char32_t c : codePoints(line.text)) {
            EXPECT_TRUE(c == U' ' || isConsonant(c) || isIndependentVowel(c) || isVowelSign(c) || c == U'्' ||
                        c == U'ं' || isDanda(c) || isDigit(c))
                << codeName(c);
        }
    }
}

// Devanagari must shape: a vowel sign, the virama or U+E367 follows a consonant; the virama is followed by
// a consonant or ends a word, U+E367 is followed by a consonant; the anusvara, visarga and avagraha follow
// a syllable.
TEST(Verses5To11, DevanagariTextIsWellFormed) { versefacts::expectWellFormedDevanagari(facts(), {}); }

// Which highlight of each line shows on a frame index (0: the line is plain), at the edges of the steps.
TEST(Verses5To11, HighlightsShowOnTheirStatedFrames) {
    const std::vector<versefacts::Probe> probes = {
        // Verse 5: each Roman line is held while the next waits; the last step is frame index 739 alone.
        {"a1v5", 4, {0, 0, 0, 0}}, {"a1v5", 5, {1, 0, 0, 0}}, {"a1v5", 173, {8, 0, 0, 0}},
        {"a1v5", 197, {8, 0, 0, 0}}, {"a1v5", 198, {8, 1, 0, 0}}, {"a1v5", 373, {8, 8, 0, 0}},
        {"a1v5", 387, {8, 8, 0, 0}}, {"a1v5", 388, {8, 8, 1, 0}}, {"a1v5", 560, {8, 8, 8, 0}},
        {"a1v5", 583, {8, 8, 8, 0}}, {"a1v5", 584, {8, 8, 8, 1}}, {"a1v5", 738, {8, 8, 8, 5}},
        {"a1v5", 739, {8, 8, 8, 6}},
        {"a1v5h", 4, {0, 0}}, {"a1v5h", 5, {1, 0}}, {"a1v5h", 27, {1, 0}}, {"a1v5h", 28, {2, 0}},
        {"a1v5h", 318, {14, 0}}, {"a1v5h", 372, {15, 0}}, {"a1v5h", 373, {16, 0}}, {"a1v5h", 387, {16, 0}},
        {"a1v5h", 388, {16, 1}}, {"a1v5h", 738, {16, 13}}, {"a1v5h", 739, {16, 14}},
        // Verse 6: at 440 line 3 takes its last highlight as line 4 takes its first.
        {"a1v6", 4, {0, 0, 0, 0}}, {"a1v6", 5, {1, 0, 0, 0}}, {"a1v6", 50, {1, 0, 0, 0}},
        {"a1v6", 179, {6, 0, 0, 0}}, {"a1v6", 194, {6, 0, 0, 0}}, {"a1v6", 195, {6, 1, 0, 0}},
        {"a1v6", 253, {6, 1, 0, 0}}, {"a1v6", 254, {6, 2, 0, 0}}, {"a1v6", 267, {6, 2, 0, 0}},
        {"a1v6", 268, {6, 2, 1, 0}}, {"a1v6", 439, {6, 2, 6, 0}}, {"a1v6", 440, {6, 2, 7, 1}},
        {"a1v6", 469, {6, 2, 7, 1}}, {"a1v6", 573, {6, 2, 7, 5}}, {"a1v6", 574, {6, 2, 7, 6}},
        {"a1v6h", 4, {0, 0}}, {"a1v6h", 5, {1, 0}}, {"a1v6h", 50, {1, 0}}, {"a1v6h", 195, {7, 0}},
        {"a1v6h", 253, {7, 0}}, {"a1v6h", 254, {8, 0}}, {"a1v6h", 267, {8, 0}}, {"a1v6h", 268, {8, 1}},
        {"a1v6h", 439, {8, 6}}, {"a1v6h", 440, {8, 7}}, {"a1v6h", 573, {8, 11}}, {"a1v6h", 574, {8, 12}},
        // Verses 7, 8, 10 and 11: line 1 held from its last step while line 2 waits.
        {"a1v7", 4, {0, 0}}, {"a1v7", 5, {1, 0}}, {"a1v7", 41, {1, 0}}, {"a1v7", 42, {2, 0}},
        {"a1v7", 223, {8, 0}}, {"a1v7", 224, {9, 0}}, {"a1v7", 230, {9, 0}}, {"a1v7", 231, {9, 1}},
        {"a1v7", 478, {9, 9}}, {"a1v7", 479, {9, 10}},
        {"a1v7h", 4, {0, 0}}, {"a1v7h", 5, {1, 0}}, {"a1v7h", 230, {9, 0}}, {"a1v7h", 231, {9, 1}},
        {"a1v7h", 478, {9, 9}}, {"a1v7h", 479, {9, 10}},
        {"a1v8", 4, {0, 0}}, {"a1v8", 5, {1, 0}}, {"a1v8", 209, {7, 0}}, {"a1v8", 210, {8, 0}},
        {"a1v8", 224, {8, 0}}, {"a1v8", 225, {8, 1}}, {"a1v8", 443, {8, 9}}, {"a1v8", 444, {8, 10}},
        {"a1v8h", 4, {0, 0}}, {"a1v8h", 5, {1, 0}}, {"a1v8h", 224, {8, 0}}, {"a1v8h", 225, {8, 1}},
        {"a1v8h", 443, {8, 9}}, {"a1v8h", 444, {8, 10}},
        {"a1v10", 4, {0, 0}}, {"a1v10", 5, {1, 0}}, {"a1v10", 216, {9, 0}}, {"a1v10", 217, {10, 0}},
        {"a1v10", 232, {10, 0}}, {"a1v10", 233, {10, 1}}, {"a1v10", 473, {10, 9}}, {"a1v10", 474, {10, 10}},
        {"a1v10h", 4, {0, 0}}, {"a1v10h", 5, {1, 0}}, {"a1v10h", 232, {10, 0}}, {"a1v10h", 233, {10, 1}},
        {"a1v10h", 473, {10, 9}}, {"a1v10h", 474, {10, 10}},
        {"a1v11", 4, {0, 0}}, {"a1v11", 5, {1, 0}}, {"a1v11", 37, {1, 0}}, {"a1v11", 38, {2, 0}},
        {"a1v11", 205, {9, 0}}, {"a1v11", 206, {10, 0}}, {"a1v11", 226, {10, 0}}, {"a1v11", 227, {10, 1}},
        {"a1v11", 453, {10, 9}}, {"a1v11", 454, {10, 10}},
        {"a1v11h", 4, {0, 0}}, {"a1v11h", 5, {1, 0}}, {"a1v11h", 226, {10, 0}}, {"a1v11h", 227, {10, 1}},
        {"a1v11h", 453, {10, 9}}, {"a1v11h", 454, {10, 10}},
    };
    versefacts::expectShownHighlights(probes);
}
