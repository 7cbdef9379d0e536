// Each clip of verses 9 and 12 to 16 against a table of what it must be (its frame count, its lines and
// their marks, its segment starts), one row per clip.
// The rules that every clip keeps (contiguous highlights, the held last one, allowed code points, twins)
// are checked for all clips in rules_test.cpp and are not repeated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/verses/text_util.h"
#include "verses/VerseData.h"

using testutil::bodyOf;
using testutil::codeName;
using testutil::codePoints;
using testutil::isDevanagariClip;
using testutil::isDigit;
using testutil::names;
using testutil::startsOf;
using testutil::wordCount;
using testutil::wordsOf;
using verses::VerseClipData;
using verses::VerseLineData;

namespace {

constexpr int kAnyWord = 0;
constexpr int kLastWord = -1;

// A code point that stands exactly once in a clip: on `line` (from 1), inside word `word` (from 1;
// kLastWord for the last word before the closing mark, kAnyWord where the word is not fixed).
struct SingleMark {
    char32_t cp;
    int line;
    int word;
};

struct LineFacts {
    double width;
    int codePoints;
    int words;                   // before the closing mark; -1 where not fixed
    std::u32string closing;      // the line's last code points; empty: the line has no closing mark
    bool leadingBlank;           // the line begins with a single blank
    std::u32string has;          // code points that must occur in this line
    std::u32string lacks;        // code points that must not occur in this line
    std::vector<int> starts;     // the first frame index of each of the line's highlights
};

struct ClipFacts {
    const char* className;
    int frameCount;
    // Every code point of the clip other than the blank and its script's base (ASCII letters in a Roman
    // clip, the whole Devanagari block in a Devanagari clip): exactly these, each at least once.
    std::u32string uses;
    std::vector<SingleMark> marks;
    std::vector<LineFacts> lines;
};

const std::u32string kNone;

const std::vector<ClipFacts>& facts() {
    static const std::vector<ClipFacts> rows = {
        {"a1v9", 430, U"-9āīśūṃṇṣṭ।॥", {{U'-', 2, 3}},
         {{486.95, 48, 4, U" ।", false, kNone, U"-9",
           {5, 50, 61, 94, 110, 152, 169, 207}},
          {477.95, 47, 4, U" ॥9॥", false, kNone, kNone,
           {217, 245, 261, 307, 321, 365, 381, 429}}}},
        {"a1v9h", 430, U"-", {{U'-', 2, 3}},
         {{269.0, 47, 4, U" ।", false, kNone, U"-",
           {5, 50, 61, 94, 110, 152, 169, 207}},
          {293.95, 45, 4, U" ॥९॥", false, kNone, kNone,
           {217, 245, 261, 307, 321, 365, 381, 429}}}},
        {"a1v12", 460, U"āīṃḥṛś12।॥", {},
         {{423.95, 46, 7, U" ।", false, U"āīṃḥṛ", U"ś",
           {5, 29, 49, 76, 92, 125, 151, 183, 204, 249}},
          {474.95, 47, 8, U" ॥12॥", false, U"āīṃś", U"ḥṛ",
           {264, 300, 317, 343, 360, 379, 390, 410, 422, 459}}}},
        {"a1v12h", 460, kNone, {},
         {{290.0, 44, 7, U" ।", false, U"\u0902\u094D\u0903", kNone,
           {5, 29, 49, 76, 92, 125, 151, 183, 204, 249}},
          {288.95, 42, 8, U" ॥१२॥", false, U"\u0902\u094D", U"\u0903",
           {264, 300, 317, 343, 360, 379, 390, 410, 422, 459}}}},
        {"a1v13", 530, U"āīṃṇṣṭ।॥13", {},
         {{498.95, 48, -1, U" ।", false, U"ṭ", kNone,
           {5, 31, 46, 77, 99, 122, 143, 170, 197, 216, 229, 262}},
          {507.95, 49, -1, U" ॥13॥", false, kNone, U"ṭ",
           {285, 309, 334, 350, 365, 408, 431, 465, 481, 529}}}},
        {"a1v13h", 530, kNone, {},
         {{288.0, 50, -1, U" ।", false, kNone, kNone,
           {5, 31, 46, 77, 99, 122, 143, 170, 197, 216, 229, 262}},
          {321.0, 46, -1, U" ॥१३॥", false, kNone, kNone,
           {285, 309, 334, 350, 365, 408, 431, 465, 481, 529}}}},
        {"a1v14", 570, U"āīūḥṃṇṣṭ।॥14", {},
         {{487.95, 48, 6, U" ।", false, kNone, kNone,
           {5, 32, 52, 74, 86, 105, 124, 148, 171, 199, 220, 237, 254, 290}},
          {495.95, 48, 6, U" ॥14॥", false, kNone, kNone,
           {314, 340, 359, 375, 399, 413, 439, 464, 501, 520, 569}}}},
        {"a1v14h", 570, kNone, {},
         {{289.95, 48, -1, U" ।", false, kNone, kNone,
           {5, 32, 52, 74, 86, 105, 124, 148, 171, 199, 220, 237, 254, 290}},
          {314.0, 45, -1, U" ॥१४॥", false, kNone, kNone,
           {314, 340, 359, 375, 399, 413, 439, 464, 501, 520, 569}}}},
        {"a1v15", 525, U"āīśūṃṇṣ'।॥15", {{U'\'', 2, kLastWord}},
         {{441.95, 43, -1, U" ।", false, kNone, kNone,
           {5, 31, 55, 77, 116, 131, 155, 172, 223}},
          {418.95, 41, -1, kNone, false, kNone, kNone,
           {236, 262, 277, 298, 310, 335, 350, 373, 382, 420}},
          {282.95, 26, -1, U" ॥15॥", true, kNone, kNone,
           {436, 468, 480, 524}}}},
        {"a1v15h", 525, kNone, {{U'\u093D', 2, kAnyWord}},
         {{291.0, 38, -1, U" ।", false, kNone, kNone,
           {5, 31, 55, 77, 116, 131, 155, 172, 223}},
          {417.95, 65, -1, U" ॥१५॥", false, kNone, kNone,
           {236, 262, 277, 298, 310, 335, 350, 373, 382, 420, 436, 468, 480, 524}}}},
        {"a1v16", 495, U"ñāīśūḥṃ।॥16", {},
         {{460.95, 46, 5, U" ।", false, U"āśūḥ", U"ñīṃ",
           {5, 23, 44, 64, 82, 125, 144, 186, 204, 240}},
          {504.0, 51, 6, U" ॥16॥", false, U"ñīṃ", kNone,
           {256, 281, 295, 312, 328, 367, 383, 417, 443, 494}}}},
        {"a1v16h", 495, kNone, {},
         {{288.0, 43, 5, U" ।", false, U"\u0903\u094D", U"\u0902",
           {5, 23, 44, 64, 82, 125, 144, 186, 204, 240}},
          {306.95, 44, 6, U" ॥१६॥", false, U"\u0902", kNone,
           {256, 281, 295, 312, 328, 367, 383, 417, 443, 494}}}},
    };
    return rows;
}

const VerseClipData* clipOf(const ClipFacts& f) { return verses::findVerseClip(f.className); }

}  // namespace

TEST(Verses9To16, FrameCountBoxesLengthsAndStepsMatchTheTable) {
    for (const ClipFacts& f : facts()) {
        SCOPED_TRACE(f.className);
        const VerseClipData* clip = clipOf(f);
        ASSERT_NE(clip, nullptr) << "clip is not registered";
        EXPECT_EQ(clip->frameCount, f.frameCount);
        ASSERT_EQ(clip->lines.size(), f.lines.size());
        std::vector<int> allStarts;
        for (size_t li = 0; li < f.lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            const LineFacts& want = f.lines[li];
            const VerseLineData& line = clip->lines[li];
            const std::u32string text = codePoints(line.text);

            EXPECT_DOUBLE_EQ(line.width, want.width);
            EXPECT_EQ(static_cast<int>(text.size()), want.codePoints);
            ASSERT_GE(text.size(), want.closing.size());
            EXPECT_EQ(text.substr(text.size() - want.closing.size()), want.closing) << "closing mark";
            if (want.words >= 0) {
                EXPECT_EQ(wordCount(bodyOf(text, want.closing)), want.words);
            }

            // Each highlight is a copy of its line, on a plain (not transparent-spanned) line.
            EXPECT_FALSE(line.highlightText.has_value());
            EXPECT_FALSE(line.highlightWidth.has_value());
            EXPECT_FALSE(line.transparentBackground);

            const std::vector<int> starts = startsOf(line);
            EXPECT_EQ(starts, want.starts);
            allStarts.insert(allStarts.end(), want.starts.begin(), want.starts.end());
            if (li > 0 && !line.highlights.empty() && !clip->lines[li - 1].highlights.empty()) {
                EXPECT_GT(line.highlights.front().first, clip->lines[li - 1].highlights.front().first)
                    << "lines are numbered in the order they are first highlighted";
            }
        }
        std::sort(allStarts.begin(), allStarts.end());
        allStarts.erase(std::unique(allStarts.begin(), allStarts.end()), allStarts.end());
        EXPECT_EQ(clip->segmentStarts(), allStarts);
    }
}

TEST(Verses9To16, LinesUseExactlyTheStatedCodePointsAndBlanks) {
    for (const ClipFacts& f : facts()) {
        SCOPED_TRACE(f.className);
        const VerseClipData* clip = clipOf(f);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->lines.size(), f.lines.size());
        std::u32string used;
        for (size_t li = 0; li < f.lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            const LineFacts& want = f.lines[li];
            const std::u32string text = codePoints(clip->lines[li].text);
            ASSERT_FALSE(text.empty());
            for (char32_t c : text) {
                const bool base = testutil::isBlankOrScriptBase(c, isDevanagariClip(f.className));
                if (!base && used.find(c) == std::u32string::npos) used.push_back(c);
            }
            for (char32_t c : want.has) EXPECT_NE(text.find(c), std::u32string::npos) << codeName(c) << " missing";
            for (char32_t c : want.lacks) EXPECT_EQ(text.find(c), std::u32string::npos) << codeName(c) << " present";

            // Blanks: single ones between words, none at the ends, but a wrapped line's leading one.
            EXPECT_EQ(text.find(U"  "), std::u32string::npos) << "doubled blank";
            EXPECT_NE(text.back(), U' ');
            EXPECT_EQ(text.front() == U' ', want.leadingBlank);
            if (want.leadingBlank) {
                EXPECT_NE(text[1], U' ');
            }

            // Digits stand only in the closing mark.
            const std::u32string body = bodyOf(text, want.closing);
            EXPECT_TRUE(std::none_of(body.begin(), body.end(), isDigit)) << "digit outside the closing mark";
        }
        std::u32string want = f.uses, got = used;
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_TRUE(got == want) << "code points besides blank and letters: " << names(got);
    }
}

TEST(Verses9To16, HyphenApostropheAndAvagrahaStandOnceInsideTheirWord) {
    for (const ClipFacts& f : facts()) {
        SCOPED_TRACE(f.className);
        const VerseClipData* clip = clipOf(f);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->lines.size(), f.lines.size());
        for (char32_t special : testutil::kSpecialMarks) {
            SCOPED_TRACE(codeName(special));
            const auto mark = std::find_if(f.marks.begin(), f.marks.end(),
                                           [&](const SingleMark& m) { return m.cp == special; });
            int total = 0;
            for (size_t li = 0; li < f.lines.size(); ++li) {
                const std::u32string text = codePoints(clip->lines[li].text);
                const std::vector<std::u32string> words = wordsOf(bodyOf(text, f.lines[li].closing));
                for (size_t wi = 0; wi < words.size(); ++wi) {
                    const std::u32string& w = words[wi];
                    for (size_t ci = 0; ci < w.size(); ++ci) {
                        if (w[ci] != special) continue;
                        ++total;
                        if (mark == f.marks.end()) continue;
                        SCOPED_TRACE("line " + std::to_string(li + 1) + ", word " + std::to_string(wi + 1));
                        EXPECT_EQ(static_cast<int>(li) + 1, mark->line);
                        if (mark->word == kLastWord) {
                            EXPECT_EQ(wi + 1, words.size());
                        } else if (mark->word != kAnyWord) {
                            EXPECT_EQ(static_cast<int>(wi) + 1, mark->word);
                        }
                        EXPECT_GT(ci, 0u) << "not inside its word";
                        EXPECT_LT(ci + 1, w.size()) << "not inside its word";
                    }
                }
            }
            EXPECT_EQ(total, mark == f.marks.end() ? 0 : 1);
        }
    }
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

TEST(Verses9To16, RomanClipTransliteratesItsDevanagariTwin) {
    for (const ClipFacts& f : facts()) {
        if (isDevanagariClip(f.className)) continue;
        SCOPED_TRACE(f.className);
        const VerseClipData* roman = clipOf(f);
        const VerseClipData* deva = verses::findVerseClip(std::string(f.className) + "h");
        ASSERT_NE(roman, nullptr);
        ASSERT_NE(deva, nullptr);
        // Whole verses, lines run together: verse 15's wrapped half-verse then lines up with its twin's.
        std::u32string romanText, devaText;
        for (const auto& line : roman->lines) romanText += codePoints(line.text);
        for (const auto& line : deva->lines) devaText += codePoints(line.text);
        std::string shown;
        for (const auto& line : roman->lines) shown += line.text;
        EXPECT_TRUE(testutil::romanOf(devaText, testutil::Unknown::kKeep) == romanText) << shown;
    }
}

// Devanagari must shape: a vowel sign, the virama or U+E367 follows a consonant, the anusvara, visarga and
// avagraha follow a syllable, a virama is followed by a consonant or ends a word; and here a hyphen joins
// two parts of a word, with no blank beside it, a virama allowed just before it.
TEST(Verses9To16, DevanagariTextIsWellFormed) {
    for (const ClipFacts& f : facts()) {
        if (!isDevanagariClip(f.className)) continue;
        SCOPED_TRACE(f.className);
        const VerseClipData* clip = clipOf(f);
        ASSERT_NE(clip, nullptr);
        for (size_t li = 0; li < clip->lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            testutil::expectWellFormedDevanagari(codePoints(clip->lines[li].text), {.hyphensJoinWords = true});
        }
    }
}
