// Each clip of verses 5 to 8, 10 and 11 against a table of what it must be (its frame count, its lines and
// their marks, its segment starts), one row per clip.
// The rules that every clip keeps (contiguous highlights, the held last one, nothing before frame index 5,
// step lengths, allowed code points, twins' frame counts and segment starts) are checked for all clips in
// rules_test.cpp and are not repeated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/verses/text_util.h"
#include "verses/VerseData.h"

using testutil::codeName;
using testutil::codePoints;
using testutil::isConsonant;
using testutil::isDanda;
using testutil::isDevanagariClip;
using testutil::isDigit;
using testutil::isIndependentVowel;
using testutil::isSpecial;
using testutil::isVowelSign;
using testutil::kApostrophe;
using testutil::kAvagraha;
using testutil::kJoiner;
using testutil::names;
using testutil::shownHighlight;
using testutil::startsOf;
using testutil::wordCount;
using testutil::wordsOf;
using verses::VerseClipData;
using verses::VerseLineData;

namespace {

struct Special {
    int at;        // position in the line, from 1
    char32_t cp;   // apostrophe, avagraha, U+E367 or hyphen
};

struct LineFacts {
    double width;
    int codePoints;
    int words;                     // groups between blanks, the closing mark counted as one
    bool leadingBlank;             // a wrapped line that begins with the wrap's blank
    std::u32string ending;         // the line's last code points: closing mark and blanks around it
    std::vector<int> starts;       // the first frame index of each of the line's highlights
    std::vector<Special> specials; // every apostrophe, avagraha, U+E367 and hyphen of the line
    // Only where the highlights do not repeat their line: their code point count and box width.
    int highlightCodePoints = 0;
    double highlightWidth = 0;
};

struct ClipFacts {
    const char* className;
    int frameCount;
    // Roman: every code point but the blank and a-z. Devanagari: every code point outside the block.
    // Exactly these occur, each at least once.
    std::u32string uses;
    int highlights;    // in all lines
    int segments;      // distinct segment starts
    int shortestStep;  // over all segments but the last; 0 where not fixed
    int longestStep;
    std::vector<LineFacts> lines;
    // Devanagari twins only: the Roman lines (from 1) that hold each line of this clip.
    std::vector<std::vector<int>> romanLinesOf;
};

const std::u32string kNone;

const std::vector<ClipFacts>& facts() {
    static const std::vector<ClipFacts> rows = {
        // Verse 5: each Roman half-verse wrapped onto two lines; line 3's highlights are wider.
        {"a1v5", 740, U"āīśṃṇṛṣṭ।॥5", 30, 30, 15, 54,
         {{338.95, 34, 4, false, kNone, {5, 28, 49, 78, 99, 126, 142, 173}, {}},
          {304.95, 31, 4, true, U" ।", {198, 224, 241, 266, 282, 304, 319, 373}, {}},
          {380.45, 35, 4, false, U" ", {388, 406, 424, 458, 481, 511, 534, 560}, {}, 36, 385.45},
          {341.95, 33, 5, false, U" ॥5॥", {584, 624, 644, 673, 693, 739}, {}}},
         {}},
        {"a1v5h", 740, kNone, 30, 30, 15, 54,
         {{384.0, 64, 8, false, U" ।",
           {5, 28, 49, 78, 99, 126, 142, 173, 198, 224, 241, 266, 282, 304, 319, 373}, {}},
          {404.95, 66, 9, false, U" ॥५॥",
           {388, 406, 424, 458, 481, 511, 534, 560, 584, 624, 644, 673, 693, 739}, {}}},
         {{1, 2}, {3, 4}}},
        // Verse 6: wrapped as verse 5, every line ending on a blank; frame index 440 starts two highlights.
        {"a1v6", 575, U"āīśḥṇṛṣ'।॥6", 21, 20, 14, 59,
         {{385.45, 42, 3, false, U" ", {5, 51, 72, 115, 132, 179}, {{19, kApostrophe}}},
          {168.45, 19, 3, false, U" । ", {195, 254}, {{6, kApostrophe}}},
          {375.5, 39, 5, false, U" ", {268, 288, 312, 331, 379, 400, 440}, {}},
          {257.45, 26, 4, false, U" ॥6॥ ", {440, 470, 486, 511, 530, 574}, {}}},
         {}},
        {"a1v6h", 575, kNone, 20, 20, 14, 59,
         {{386.0, 53, 6, false, U" ।", {5, 51, 72, 115, 132, 179, 195, 254}, {{17, kAvagraha}, {43, kAvagraha}}},
          {431.95, 62, 9, false, U" ॥६॥", {268, 288, 312, 331, 379, 400, 440, 470, 486, 511, 530, 574}, {}}},
         {{1, 2}, {3, 4}}},
        // Verse 7: the shortest step of the hymn, 7 frames from 224, lies between the two lines.
        {"a1v7", 480, U"āīśūḥṃṇṛṣṭ'।॥7", 19, 19, 7, 46,
         {{436.95, 45, 7, false, U" ।", {5, 42, 58, 92, 115, 151, 171, 209, 224}, {}},
          {543.95, 55, 6, false, U" ॥7॥", {231, 277, 297, 333, 353, 380, 397, 417, 439, 479},
           {{12, kApostrophe}, {23, kApostrophe}}}},
         {}},
        {"a1v7h", 480, kNone, 19, 19, 7, 46,
         {{270.95, 40, 7, false, U" ।", {5, 42, 58, 92, 115, 151, 171, 209, 224}, {}},
          {335.95, 59, 6, false, U" ॥७॥", {231, 277, 297, 333, 353, 380, 397, 417, 439, 479},
           {{13, kAvagraha}, {27, kAvagraha}}}},
         {{1}, {2}}},
        {"a1v8", 445, U"āīśūṃṇṛṣṭ।॥8", 18, 18, 0, 0,
         {{493.95, 47, 4, false, U" ।", {5, 42, 62, 102, 124, 149, 162, 210}, {}},
          {513.95, 49, 7, false, U" ॥8॥", {225, 252, 264, 302, 320, 344, 362, 386, 399, 444}, {}}},
         {}},
        {"a1v8h", 445, kNone, 18, 18, 0, 0,
         {{292.0, 48, 4, false, U" ।", {5, 42, 62, 102, 124, 149, 162, 210}, {}},
          {298.0, 46, 7, false, U" ॥८॥", {225, 252, 264, 302, 320, 344, 362, 386, 399, 444}, {}}},
         {{1}, {2}}},
        {"a1v10", 475, U"āīūśḥṃ।॥10", 20, 20, 13, 51,
         {{429.95, 41, 5, false, U" ।", {5, 33, 46, 94, 108, 132, 151, 171, 184, 217}, {}},
          {506.95, 50, 7, false, U" ॥10॥", {233, 260, 280, 331, 348, 387, 405, 429, 445, 474}, {}}},
         {}},
        {"a1v10h", 475, kNone, 20, 20, 13, 51,
         {{274.0, 33, 5, false, U" ।", {5, 33, 46, 94, 108, 132, 151, 171, 184, 217}, {}},
          {321.0, 45, 7, false, U" ॥१०॥", {233, 260, 280, 331, 348, 387, 405, 429, 445, 474}, {}}},
         {{1}, {2}}},
        {"a1v11", 455, U"āīūśṃ।॥1", 20, 20, 13, 44,
         {{454.95, 45, 7, false, U" ।", {5, 38, 51, 87, 105, 121, 138, 158, 180, 206}, {}},
          {490.95, 47, 7, false, U" ॥11॥", {227, 267, 283, 310, 328, 354, 376, 393, 410, 454}, {}}},
         {}},
        // Verse 11: U+E367 is the second code point of the last word of line 2.
        {"a1v11h", 455, U"\uE367", 20, 20, 13, 44,
         {{249.0, 36, 7, false, U" ।", {5, 38, 51, 87, 105, 121, 138, 158, 180, 206}, {}},
          {319.95, 42, 7, false, U" ॥११॥", {227, 267, 283, 310, 328, 354, 376, 393, 410, 454},
           {{28, kJoiner}}}},
         {{1}, {2}}},
    };
    return rows;
}

const VerseClipData* clipOf(const std::string& name) { return verses::findVerseClip(name); }

}  // namespace

TEST(Verses5To11, FrameCountBoxesLengthsAndStepsMatchTheTable) {
    for (const ClipFacts& f : facts()) {
        SCOPED_TRACE(f.className);
        const VerseClipData* clip = clipOf(f.className);
        ASSERT_NE(clip, nullptr) << "clip is not registered";
        EXPECT_EQ(clip->frameCount, f.frameCount);
        ASSERT_EQ(clip->lines.size(), f.lines.size());
        int highlights = 0;
        for (size_t li = 0; li < f.lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            const LineFacts& want = f.lines[li];
            const VerseLineData& line = clip->lines[li];
            const std::u32string text = codePoints(line.text);

            EXPECT_DOUBLE_EQ(line.width, want.width);
            EXPECT_EQ(static_cast<int>(text.size()), want.codePoints);
            EXPECT_EQ(wordCount(text), want.words);
            ASSERT_GE(text.size(), want.ending.size() + 1);
            EXPECT_EQ(text.substr(text.size() - want.ending.size()), want.ending) << "ending";
            EXPECT_EQ(text.front() == U' ', want.leadingBlank) << "leading blank";
            EXPECT_EQ(startsOf(line), want.starts);
            highlights += static_cast<int>(line.highlights.size());
            EXPECT_FALSE(line.transparentBackground);
            if (want.highlightCodePoints == 0) {
                EXPECT_FALSE(line.highlightText.has_value()) << "highlights repeat their line";
                EXPECT_FALSE(line.highlightWidth.has_value()) << "highlights repeat their line";
            } else {
                EXPECT_EQ(static_cast<int>(codePoints(line.textOfHighlights()).size()), want.highlightCodePoints);
                EXPECT_DOUBLE_EQ(line.widthOfHighlights(), want.highlightWidth);
            }
        }
        EXPECT_EQ(highlights, f.highlights);
        const std::vector<int> starts = clip->segmentStarts();
        EXPECT_EQ(static_cast<int>(starts.size()), f.segments);
        if (f.shortestStep > 0 && starts.size() > 2) {
            std::vector<int> steps;
            for (size_t i = 1; i < starts.size(); ++i) steps.push_back(starts[i] - starts[i - 1]);
            EXPECT_EQ(*std::min_element(steps.begin(), steps.end()), f.shortestStep);
            EXPECT_EQ(*std::max_element(steps.begin(), steps.end()), f.longestStep);
        }
    }
}

TEST(Verses5To11, LinesUseExactlyTheStatedCodePointsAndBlanks) {
    for (const ClipFacts& f : facts()) {
        SCOPED_TRACE(f.className);
        const VerseClipData* clip = clipOf(f.className);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->lines.size(), f.lines.size());
        std::u32string used;
        for (size_t li = 0; li < f.lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            const LineFacts& want = f.lines[li];
            const std::u32string text = codePoints(clip->lines[li].text);
            for (char32_t c : text) {
                const bool base = testutil::isBlankOrScriptBase(c, isDevanagariClip(f.className));
                if (!base && used.find(c) == std::u32string::npos) used.push_back(c);
            }
            EXPECT_EQ(text.find(U"  "), std::u32string::npos) << "doubled blank";

            // Dandas and digits stand only in the closing mark.
            const std::u32string body = testutil::bodyOf(text, want.ending);
            EXPECT_TRUE(std::none_of(body.begin(), body.end(),
                                     [](char32_t c) { return isDigit(c) || isDanda(c); }))
                << "digit or danda outside the closing mark";

            // Apostrophe, avagraha, U+E367 and hyphen: exactly at the positions the table gives.
            std::vector<int> at;
            for (size_t i = 0; i < text.size(); ++i)
                if (isSpecial(text[i])) at.push_back(static_cast<int>(i) + 1);
            std::vector<int> wantAt;
            for (const Special& s : want.specials) {
                wantAt.push_back(s.at);
                ASSERT_LE(static_cast<size_t>(s.at), text.size());
                EXPECT_EQ(text[s.at - 1], s.cp) << "at " << s.at;
            }
            EXPECT_EQ(at, wantAt);
        }
        EXPECT_TRUE(names(used) == names(f.uses)) << "code points besides blank and base letters: " << names(used);
    }
}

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
TEST(Verses5To11, DevanagariTextIsWellFormed) {
    for (const ClipFacts& f : facts()) {
        if (!isDevanagariClip(f.className)) continue;
        SCOPED_TRACE(f.className);
        const VerseClipData* clip = clipOf(f.className);
        ASSERT_NE(clip, nullptr);
        for (size_t li = 0; li < clip->lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            testutil::expectWellFormedDevanagari(codePoints(clip->lines[li].text), {});
        }
    }
}

// Which highlight of each line shows on a frame index (0: the line is plain), at the edges of the steps.
struct Probe {
    const char* className;
    int frame;
    std::vector<int> shown;
};

TEST(Verses5To11, HighlightsShowOnTheirStatedFrames) {
    const std::vector<Probe> probes = {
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
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::string(p.className) + " at frame index " + std::to_string(p.frame));
        const VerseClipData* clip = clipOf(p.className);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->lines.size(), p.shown.size());
        std::vector<int> shown;
        for (const auto& line : clip->lines) shown.push_back(shownHighlight(line, p.frame));
        EXPECT_EQ(shown, p.shown);
    }
}
