// The stated facts of the clips of verses 9 and 12 to 16, one row per clip, checked against the data.
// The rules that every clip keeps (contiguous highlights, the held last one, allowed code points, twins)
// are checked for all clips in rules_test.cpp and are not repeated here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/verses/text_util.h"
#include "verses/VerseData.h"

using testutil::codePoints;
using testutil::wordCount;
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

bool isDevanagari(const ClipFacts& f) { return std::string(f.className).back() == 'h'; }
bool inDevanagariBlock(char32_t c) { return c >= 0x0900 && c <= 0x097F; }
bool isAsciiLetter(char32_t c) { return c >= U'a' && c <= U'z'; }
bool isRomanLetter(char32_t c) {
    return isAsciiLetter(c) || std::u32string(U"ñāīśūḥṃṇṛṣṭ").find(c) != std::u32string::npos;
}
bool isDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= 0x0966 && c <= 0x096F); }

std::u32string bodyOf(const std::u32string& line, const std::u32string& closing) {
    return line.substr(0, line.size() - closing.size());
}

std::vector<std::u32string> wordsOf(const std::u32string& s) {
    std::vector<std::u32string> words;
    std::u32string cur;
    for (char32_t c : s) {
        if (c == U' ') {
            if (!cur.empty()) words.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) words.push_back(cur);
    return words;
}

std::string codeName(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// Devanagari to IAST, letter by letter: a consonant carries "a" unless a vowel sign or virama follows.
std::u32string romanOf(const std::u32string& deva) {
    static const std::map<char32_t, std::u32string> consonants = {
        {U'क', U"k"}, {U'ख', U"kh"}, {U'ग', U"g"}, {U'घ', U"gh"}, {U'ङ', U"ṅ"}, {U'च', U"c"}, {U'छ', U"ch"},
        {U'ज', U"j"}, {U'झ', U"jh"}, {U'ञ', U"ñ"}, {U'ट', U"ṭ"}, {U'ठ', U"ṭh"}, {U'ड', U"ḍ"}, {U'ढ', U"ḍh"},
        {U'ण', U"ṇ"}, {U'त', U"t"}, {U'थ', U"th"}, {U'द', U"d"}, {U'ध', U"dh"}, {U'न', U"n"}, {U'प', U"p"},
        {U'फ', U"ph"}, {U'ब', U"b"}, {U'भ', U"bh"}, {U'म', U"m"}, {U'य', U"y"}, {U'र', U"r"}, {U'ल', U"l"},
        {U'व', U"v"}, {U'श', U"ś"}, {U'ष', U"ṣ"}, {U'स', U"s"}, {U'ह', U"h"}};
    static const std::map<char32_t, std::u32string> vowels = {
        {U'अ', U"a"}, {U'आ', U"ā"}, {U'इ', U"i"}, {U'ई', U"ī"}, {U'उ', U"u"}, {U'ऊ', U"ū"}, {U'ऋ', U"ṛ"},
        {U'ए', U"e"}, {U'ऐ', U"ai"}, {U'ओ', U"o"}, {U'औ', U"au"}};
    static const std::map<char32_t, std::u32string> signs = {
        {U'ा', U"ā"}, {U'ि', U"i"}, {U'ी', U"ī"}, {U'ु', U"u"}, {U'ू', U"ū"}, {U'ृ', U"ṛ"},
        {U'े', U"e"}, {U'ै', U"ai"}, {U'ो', U"o"}, {U'ौ', U"au"}, {U'्', U""}};
    static const std::map<char32_t, std::u32string> marks = {
        {U'ं', U"ṃ"}, {U'ः', U"ḥ"}, {U'ऽ', U"'"}, {U'।', U"।"}, {U'॥', U"॥"}};
    std::u32string out;
    for (size_t i = 0; i < deva.size(); ++i) {
        const char32_t c = deva[i];
        if (auto k = consonants.find(c); k != consonants.end()) {
            out += k->second;
            const char32_t next = i + 1 < deva.size() ? deva[i + 1] : U' ';
            if (auto v = signs.find(next); v != signs.end()) {
                out += v->second;
                ++i;
            } else {
                out += U"a";
            }
        } else if (auto v = vowels.find(c); v != vowels.end()) {
            out += v->second;
        } else if (auto m = marks.find(c); m != marks.end()) {
            out += m->second;
        } else if (c >= 0x0966 && c <= 0x096F) {
            out.push_back(U'0' + (c - 0x0966));
        } else {
            out.push_back(c);  // blank, hyphen; anything else shows up as a mismatch
        }
    }
    return out;
}

const VerseClipData* clipOf(const ClipFacts& f) { return verses::findVerseClip(f.className); }

}  // namespace

TEST(Verses9To16, FrameCountBoxesLengthsAndStepsAreAsStated) {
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

            std::vector<int> starts;
            for (const auto& h : line.highlights) starts.push_back(h.first);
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
                const bool scriptLetter = isDevanagari(f) ? inDevanagariBlock(c) : isAsciiLetter(c);
                if (c != U' ' && !scriptLetter && used.find(c) == std::u32string::npos) used.push_back(c);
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
        std::string gotNames;
        for (char32_t c : got) gotNames += codeName(c) + " ";
        EXPECT_TRUE(got == want) << "code points besides blank and letters: " << gotNames;
    }
}

TEST(Verses9To16, HyphenApostropheAndAvagrahaStandOnceInsideTheirWord) {
    for (const ClipFacts& f : facts()) {
        SCOPED_TRACE(f.className);
        const VerseClipData* clip = clipOf(f);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->lines.size(), f.lines.size());
        for (char32_t special : {U'-', U'\'', char32_t{0x093D}, char32_t{0xE367}}) {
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
    EXPECT_TRUE(isRomanLetter(head.back())) << "line 2 ends on a letter, with no closing mark";
    EXPECT_EQ(tail[0], U' ');
    EXPECT_NE(tail[1], U' ');
    const std::u32string whole = head + tail;
    EXPECT_EQ(whole.size(), 67u);
    EXPECT_EQ(whole.find(U"  "), std::u32string::npos);
    EXPECT_EQ(whole.substr(whole.size() - 5), U" ॥15॥");

    // The one Devanagari line steps where the two Roman lines step, and is held only from the last step.
    std::vector<int> romanStarts, devaStarts;
    for (size_t li : {1u, 2u})
        for (const auto& h : roman->lines[li].highlights) romanStarts.push_back(h.first);
    for (const auto& h : deva->lines[1].highlights) devaStarts.push_back(h.first);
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
        if (isDevanagari(f)) continue;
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
        EXPECT_TRUE(romanOf(devaText) == romanText) << shown;
    }
}

// Devanagari must shape: a vowel sign or virama follows a consonant, the anusvara and visarga follow a
// syllable, a virama is followed by a consonant or ends a word, the avagraha follows a syllable.
TEST(Verses9To16, DevanagariTextIsWellFormed) {
    auto consonant = [](char32_t c) { return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F); };
    auto vowel = [](char32_t c) { return c >= 0x0904 && c <= 0x0914; };
    auto vowelSign = [](char32_t c) { return (c >= 0x093E && c <= 0x094C) || c == 0x0962 || c == 0x0963; };
    for (const ClipFacts& f : facts()) {
        if (!isDevanagari(f)) continue;
        SCOPED_TRACE(f.className);
        const VerseClipData* clip = clipOf(f);
        ASSERT_NE(clip, nullptr);
        for (size_t li = 0; li < clip->lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            const std::u32string t = codePoints(clip->lines[li].text);
            for (size_t i = 0; i < t.size(); ++i) {
                const char32_t c = t[i];
                const char32_t prev = i > 0 ? t[i - 1] : U' ';
                const char32_t next = i + 1 < t.size() ? t[i + 1] : U' ';
                SCOPED_TRACE("at " + std::to_string(i) + ", " + codeName(c));
                if (vowelSign(c) || c == 0x094D) {
                    EXPECT_TRUE(consonant(prev));
                }
                if (c == 0x094D) {
                    EXPECT_TRUE(consonant(next) || next == U' ' || next == U'-');
                }
                if (c == 0x0902 || c == 0x0903 || c == 0x093D) {
                    EXPECT_TRUE(consonant(prev) || vowel(prev) || vowelSign(prev));
                }
                if (c == U'-') {
                    EXPECT_TRUE(prev != U' ' && next != U' ');
                }
            }
        }
    }
}
