// Each clip of verses 1 to 4 against a table of what it must be (its frame count, its lines and their marks,
// its segment starts), one row per clip.
// The rules that every clip keeps (contiguous highlights, the held last one, allowed code points, twins'
// frame counts and segment starts) are checked for all clips in rules_test.cpp and are not repeated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/verses/text_util.h"
#include "verses/VerseData.h"

using testutil::bodyOf;
using testutil::codeName;
using testutil::codePoints;
using testutil::isAsciiLetter;
using testutil::isConsonant;
using testutil::isDanda;
using testutil::isDevanagariClip;
using testutil::isDigit;
using testutil::isSpecial;
using testutil::isVowelSign;
using testutil::names;
using testutil::shownHighlight;
using testutil::startsOf;
using testutil::wordCount;
using verses::VerseClipData;
using verses::VerseLineData;

namespace {

constexpr int kFree = -1;  // a count that the clip does not fix

struct LineFacts {
    double width;
    int codePoints;
    int words;                  // words before the closing mark; kFree where not fixed
    int highlights;
    std::u32string ending;      // the line's last code points: closing mark, blanks around it
    std::u32string beginning;   // the line's first code points, where fixed
    std::u32string has;         // code points that must occur in this line
    std::u32string lacks;       // code points that must not occur in this line
    std::vector<int> specialAt; // positions (from 1) of every hyphen, apostrophe, avagraha and U+E367
};

struct ClipFacts {
    const char* className;
    int frameCount;
    // Roman: the letters beyond a-z. Devanagari: every code point but consonants, blank, dandas and digits.
    std::u32string uses;
    bool usesOnly;  // true: exactly these occur; false: at least these
    std::vector<LineFacts> lines;
    std::vector<int> segmentStarts;
};

const std::u32string kNone;

const std::vector<ClipFacts>& facts() {
    static const std::vector<ClipFacts> rows = {
        {"a1v1", 640, U"āīṃṇṣ", true,
         {{416.95, 43, 4, 12, U" ।", kNone, U"āīṃṇ", U"ṣ", {}},
          {492.45, 49, 7, 12, U" ॥1॥ ", kNone, U"āīṃṇṣ", kNone, {}}},
         {147, 166, 192, 214, 226, 249, 262, 285, 304, 326, 338, 379,
          391, 414, 432, 445, 463, 508, 530, 566, 582, 597, 607, 638}},
        {"a1v1h", 640, U"ािीं्ॐुआेो", true,
         {{262.95, 38, 4, 12, U" ।", kNone, U"ािीं्ॐु", U"आेो", {}},
          {316.0, 45, 7, 12, U" ॥१॥", kNone, U"ािीं्आेो", U"ॐु", {}}},
         {147, 166, 192, 214, 226, 249, 262, 285, 304, 326, 338, 379,
          391, 414, 432, 445, 463, 508, 530, 566, 582, 597, 607, 638}},
        {"a1v2", 475, U"āīśṃṇṣ", true,
         {{493.45, 49, kFree, 8, U" । ", kNone, U"ī", U"śṇ", {}},
          {533.95, 49, kFree, 10, U" ॥2॥", kNone, U"śṇ", U"ī", {}}},
         {5, 42, 66, 99, 124, 148, 166, 212, 236, 261, 280, 303, 320, 351, 369, 400, 424, 474}},
        {"a1v2h", 475, U"ं्ॐ", false,
         {{324.0, 42, kFree, 8, U" ।", U"ॐ", kNone, kNone, {}},
          {301.95, 46, kFree, 10, U" ॥२॥", kNone, kNone, kNone, {}}},
         {5, 42, 66, 99, 124, 148, 166, 212, 236, 261, 280, 303, 320, 351, 369, 400, 424, 474}},
        {"a1v3", 470, U"āīūśṣṃ", true,
         {{475.95, 45, 3, 8, U" ।", kNone, U"āīśṃū", U"ṣ", {}},
          {441.95, 44, 5, 12, U" ॥3॥", kNone, U"āīśṃṣ", U"ū", {}}},
         {5, 44, 66, 101, 123, 152, 174, 212, 226, 246, 264, 285, 316, 341, 371, 392, 413, 430, 457, 469}},
        // The virama closes the last word of each line, just before the closing mark.
        {"a1v3h", 470, U"अािीुूेों्", true,
         {{267.0, 42, 3, 8, U"\u094D ।", kNone, kNone, kNone, {}},
          {277.95, 45, 5, 12, U"\u094D ॥३॥", kNone, kNone, kNone, {}}},
         {5, 44, 66, 101, 123, 152, 174, 212, 226, 246, 264, 285, 316, 341, 371, 392, 413, 430, 457, 469}},
        // The first line of each wrapped half-verse ends on a blank and has no closing mark.
        {"a1v4", 555, U"āīśṃṇṛ", true,
         {{368.45, 35, kFree, 8, U" ", kNone, kNone, U"।॥", {}},
          {285.95, 30, kFree, 6, U" ।", kNone, kNone, U"॥", {}},
          {276.45, 25, kFree, 5, U" ", kNone, kNone, U"।॥", {}},
          {254.95, 24, kFree, 4, U" ॥4॥", kNone, kNone, kNone, {}}},
         {5, 50, 74, 93, 101, 130, 156, 187, 204, 233, 250, 274, 290, 324, 335, 349, 375, 398, 434, 454,
          490, 511, 552}},
        {"a1v4h", 555, U"ं्\uE367", false,
         {{382.95, 68, 6, 14, U" ।", kNone, kNone, kNone, {}},
          {322.95, 48, 5, 9, U" ॥४॥", kNone, kNone, kNone, {2, 16}}},
         {5, 50, 74, 93, 101, 130, 156, 187, 204, 233, 250, 274, 290, 324, 335, 349, 375, 398, 434, 454,
          490, 511, 552}},
    };
    return rows;
}

// Whether a code point counts towards a clip's `uses`: what is not its script's plain base. Unlike the
// later verses, dandas and digits never count, and in Devanagari only the consonants are base.
bool countsAsUse(const ClipFacts& f, char32_t c) {
    if (c == U' ' || isDanda(c) || isDigit(c)) return false;
    return isDevanagariClip(f.className) ? !isConsonant(c) : !isAsciiLetter(c);
}

const VerseClipData* clipOf(const std::string& name) { return verses::findVerseClip(name); }

// A clip's lines run together, each without its trailing blanks, one blank between lines.
std::u32string verseText(const VerseClipData& clip) {
    std::u32string all;
    for (const auto& line : clip.lines) {
        std::u32string t = codePoints(line.text);
        while (!t.empty() && t.back() == U' ') t.pop_back();
        if (!all.empty()) all += U' ';
        all += t;
    }
    return all;
}

}  // namespace

TEST(Verses1To4, FrameCountBoxesLengthsAndStepsMatchTheTable) {
    for (const ClipFacts& f : facts()) {
        SCOPED_TRACE(f.className);
        const VerseClipData* clip = clipOf(f.className);
        ASSERT_NE(clip, nullptr) << "clip is not registered";
        EXPECT_EQ(clip->frameCount, f.frameCount);
        ASSERT_EQ(clip->lines.size(), f.lines.size());
        std::vector<int> starts;
        for (size_t li = 0; li < f.lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            const LineFacts& want = f.lines[li];
            const VerseLineData& line = clip->lines[li];
            const std::u32string text = codePoints(line.text);

            EXPECT_DOUBLE_EQ(line.width, want.width);
            EXPECT_EQ(static_cast<int>(text.size()), want.codePoints);
            ASSERT_GE(text.size(), want.ending.size());
            EXPECT_TRUE(text.substr(text.size() - want.ending.size()) == want.ending) << "ending of " << line.text;
            EXPECT_TRUE(text.substr(0, want.beginning.size()) == want.beginning) << "beginning of " << line.text;
            if (want.words != kFree) {
                EXPECT_EQ(wordCount(bodyOf(text, want.ending)), want.words);
            }

            // Every highlight is a plain copy of its line: same text, same box, no span background.
            EXPECT_FALSE(line.highlightText.has_value());
            EXPECT_FALSE(line.highlightWidth.has_value());
            EXPECT_FALSE(line.transparentBackground);

            // The lines are numbered in the order their highlights begin, and none begins a step while
            // an earlier line still steps: together with the counts this fixes every range.
            EXPECT_EQ(static_cast<int>(line.highlights.size()), want.highlights);
            const std::vector<int> own = startsOf(line);
            if (!starts.empty() && !own.empty()) {
                EXPECT_GT(own.front(), starts.back()) << "line begins before the previous one has finished";
            }
            starts.insert(starts.end(), own.begin(), own.end());
        }
        EXPECT_EQ(starts, f.segmentStarts);
        EXPECT_EQ(clip->segmentStarts(), f.segmentStarts);
    }
}

TEST(Verses1To4, LinesUseExactlyTheStatedLettersMarksAndBlanks) {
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
            ASSERT_GE(text.size(), want.ending.size());
            for (char32_t c : text)
                if (countsAsUse(f, c) && used.find(c) == std::u32string::npos) used.push_back(c);
            for (char32_t c : want.has) EXPECT_NE(text.find(c), std::u32string::npos) << codeName(c) << " missing";
            for (char32_t c : want.lacks) EXPECT_EQ(text.find(c), std::u32string::npos) << codeName(c) << " present";

            // One blank between words, none at the start; a trailing blank only as the ending states it.
            EXPECT_EQ(text.find(U"  "), std::u32string::npos) << "doubled blank";
            EXPECT_NE(text.front(), U' ');
            const std::u32string body = bodyOf(text, want.ending);
            ASSERT_FALSE(body.empty());
            EXPECT_NE(body.back(), U' ') << "a blank more than the ending states";

            // Digits and dandas stand only in the closing mark.
            EXPECT_TRUE(std::none_of(body.begin(), body.end(), isDigit)) << "digit outside the closing mark";
            EXPECT_TRUE(std::none_of(body.begin(), body.end(), isDanda)) << "danda outside the closing mark";

            std::vector<int> specialAt;
            for (size_t i = 0; i < text.size(); ++i)
                if (isSpecial(text[i])) specialAt.push_back(static_cast<int>(i) + 1);
            EXPECT_EQ(specialAt, want.specialAt) << "hyphen, apostrophe, avagraha or U+E367";
        }
        SCOPED_TRACE("used: " + names(used));
        for (char32_t c : f.uses) EXPECT_NE(used.find(c), std::u32string::npos) << codeName(c) << " never used";
        if (f.usesOnly) {
            for (char32_t c : used)
                EXPECT_NE(f.uses.find(c), std::u32string::npos) << codeName(c) << " is not among the letters used";
        }
    }
}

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

TEST(Verses1To4, DevanagariTextIsWellFormed) {
    for (const ClipFacts& f : facts()) {
        if (!isDevanagariClip(f.className)) continue;
        SCOPED_TRACE(f.className);
        const VerseClipData* clip = clipOf(f.className);
        ASSERT_NE(clip, nullptr);
        for (size_t li = 0; li < clip->lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            // Here an independent vowel or the om sign also stands only at the start of a word.
            testutil::expectWellFormedDevanagari(codePoints(clip->lines[li].text), {.vowelsBeginWords = true});
        }
    }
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

TEST(Verses1To4, RomanClipTransliteratesItsDevanagariTwin) {
    for (const char* name : {"a1v1", "a1v2", "a1v3", "a1v4"}) {
        SCOPED_TRACE(name);
        const VerseClipData* roman = clipOf(name);
        const VerseClipData* deva = clipOf(std::string(name) + "h");
        ASSERT_NE(roman, nullptr);
        ASSERT_NE(deva, nullptr);
        std::string shown;
        for (const auto& line : roman->lines) shown += line.text + "|";
        // A code point that no table knows is marked, so it fails even where the Roman text holds it too.
        EXPECT_TRUE(testutil::romanOf(verseText(*deva), testutil::Unknown::kMark) == verseText(*roman)) << shown;
    }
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
struct Probe {
    const char* className;
    int frame;
    std::vector<int> shown;
};

TEST(Verses1To4, HighlightsShowOnTheirStatedFrames) {
    const std::vector<Probe> probes = {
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
