// What a table says a verse clip must be (its frame count, its lines and their marks, its steps), in one form
// for every verse, and the checks that hold each clip to its row. The test files of the verses hold the rows
// and the checks that only their verses need.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/verses/text_util.h"
#include "verses/VerseData.h"

namespace versefacts {

constexpr int kFree = -1;  // a count that the clip does not fix

// A hyphen, apostrophe, avagraha or U+E367 at its place in a line (from 1).
struct Special {
    int at;
    char32_t cp;
};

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
    double width = 0;
    int codePoints = 0;
    int words = kFree;         // words before the closing mark
    std::u32string ending;     // the line's last code points: closing mark, blanks around it; empty: none
    bool leadingBlank = false; // a wrapped line that begins with the wrap's blank
    std::vector<int> starts;   // the first frame index of each highlight; empty where only their count is fixed
    int highlights = kFree;    // their count, where the starts are not given
    std::u32string beginning;  // the line's first code points, where fixed
    std::u32string has;        // code points that must occur in this line
    std::u32string lacks;      // code points that must not occur in this line
    // Every hyphen, apostrophe, avagraha and U+E367 of the line, where the clip fixes them by place.
    std::vector<Special> specials;
    // Only where the highlights do not repeat their line: their code point count and box width.
    int highlightCodePoints = 0;
    double highlightWidth = 0;
};

// What a clip's `uses` lists: every code point of its lines but these.
enum class Base {
    kLetters,  // the blank, dandas, digits, and a-z (Roman) or the consonants (Devanagari)
    kScript,   // the blank, and a-z (Roman) or the whole Devanagari block (Devanagari)
};

// How a clip's hyphens, apostrophes, avagrahas and U+E367 are fixed.
enum class Marks {
    kByPlace,  // each line's `specials`
    kByWord,   // the clip's `marks`, each standing once inside its word
};

struct ClipFacts {
    const char* className;
    int frameCount = 0;
    std::u32string uses;
    Base base = Base::kScript;
    bool usesOnly = true;  // true: exactly these occur; false: at least these
    std::vector<LineFacts> lines;
    // Every start of the clip, line after line: each line begins only after the one before has stepped to
    // its end. Empty where the lines give their own starts.
    std::vector<int> segmentStarts;
    int highlights = kFree;  // in all lines
    int segments = kFree;    // distinct segment starts
    int shortestStep = 0;    // over all segments but the last; 0 where not fixed
    int longestStep = 0;
    Marks fixesMarks = Marks::kByPlace;
    std::vector<SingleMark> marks;
    // Devanagari twins only: the Roman lines (from 1) that hold each line of this clip.
    std::vector<std::vector<int>> romanLinesOf;
};

inline const verses::VerseClipData* clipOf(const std::string& name) { return verses::findVerseClip(name); }

inline bool countsAsUse(const ClipFacts& f, char32_t c) {
    const bool devanagari = testutil::isDevanagariClip(f.className);
    if (f.base == Base::kScript) return !testutil::isBlankOrScriptBase(c, devanagari);
    if (c == U' ' || testutil::isDanda(c) || testutil::isDigit(c)) return false;
    return devanagari ? !testutil::isConsonant(c) : !testutil::isAsciiLetter(c);
}

// Frame count, boxes, lengths, words, endings, highlight texts and the steps of every line and clip.
inline void expectFramesBoxesAndSteps(const std::vector<ClipFacts>& rows) {
    using testutil::codePoints;
    for (const ClipFacts& f : rows) {
        SCOPED_TRACE(f.className);
        const verses::VerseClipData* clip = clipOf(f.className);
        ASSERT_NE(clip, nullptr) << "clip is not registered";
        EXPECT_EQ(clip->frameCount, f.frameCount);
        ASSERT_EQ(clip->lines.size(), f.lines.size());
        std::vector<int> inLineOrder;
        int highlights = 0;
        for (size_t li = 0; li < f.lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            const LineFacts& want = f.lines[li];
            const verses::VerseLineData& line = clip->lines[li];
            const std::u32string text = codePoints(line.text);

            EXPECT_DOUBLE_EQ(line.width, want.width);
            EXPECT_EQ(static_cast<int>(text.size()), want.codePoints);
            ASSERT_GT(text.size(), want.ending.size());
            EXPECT_TRUE(text.substr(text.size() - want.ending.size()) == want.ending) << "ending of " << line.text;
            EXPECT_TRUE(text.substr(0, want.beginning.size()) == want.beginning) << "beginning of " << line.text;
            if (want.words != kFree) {
                EXPECT_EQ(testutil::wordCount(testutil::bodyOf(text, want.ending)), want.words);
            }

            // A highlight is a copy of its line, on a plain line, unless the row gives it a text of its own.
            EXPECT_FALSE(line.transparentBackground);
            if (want.highlightCodePoints == 0) {
                EXPECT_FALSE(line.highlightText.has_value()) << "highlights repeat their line";
                EXPECT_FALSE(line.highlightWidth.has_value()) << "highlights repeat their line";
            } else {
                EXPECT_EQ(static_cast<int>(codePoints(line.textOfHighlights()).size()), want.highlightCodePoints);
                EXPECT_DOUBLE_EQ(line.widthOfHighlights(), want.highlightWidth);
            }

            const std::vector<int> own = testutil::startsOf(line);
            if (!want.starts.empty()) {
                EXPECT_EQ(own, want.starts);
            }
            if (want.highlights != kFree) {
                EXPECT_EQ(static_cast<int>(line.highlights.size()), want.highlights);
            }
            if (li > 0 && !own.empty() && !clip->lines[li - 1].highlights.empty()) {
                EXPECT_GT(own.front(), clip->lines[li - 1].highlights.front().first)
                    << "lines are numbered in the order they are first highlighted";
            }
            inLineOrder.insert(inLineOrder.end(), own.begin(), own.end());
            highlights += static_cast<int>(line.highlights.size());
        }
        if (!f.segmentStarts.empty()) {
            EXPECT_EQ(inLineOrder, f.segmentStarts) << "a line begins before the previous one has finished";
        }
        std::vector<int> distinct = inLineOrder;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        const std::vector<int> starts = clip->segmentStarts();
        EXPECT_EQ(starts, distinct);
        if (f.highlights != kFree) {
            EXPECT_EQ(highlights, f.highlights);
        }
        if (f.segments != kFree) {
            EXPECT_EQ(static_cast<int>(starts.size()), f.segments);
        }
        if (f.shortestStep > 0 && starts.size() > 2) {
            std::vector<int> steps;
            for (size_t i = 1; i < starts.size(); ++i) steps.push_back(starts[i] - starts[i - 1]);
            EXPECT_EQ(*std::min_element(steps.begin(), steps.end()), f.shortestStep);
            EXPECT_EQ(*std::max_element(steps.begin(), steps.end()), f.longestStep);
        }
    }
}

// The code points of every line: those the clip uses, those a line must hold or lack, its blanks, where
// digits and dandas stand, and the places of its hyphens, apostrophes, avagrahas and U+E367.
inline void expectCodePointsAndBlanks(const std::vector<ClipFacts>& rows) {
    using testutil::codeName;
    for (const ClipFacts& f : rows) {
        SCOPED_TRACE(f.className);
        const verses::VerseClipData* clip = clipOf(f.className);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->lines.size(), f.lines.size());
        std::u32string used;
        for (size_t li = 0; li < f.lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            const LineFacts& want = f.lines[li];
            const std::u32string text = testutil::codePoints(clip->lines[li].text);
            ASSERT_GT(text.size(), want.ending.size());
            for (char32_t c : text)
                if (countsAsUse(f, c) && used.find(c) == std::u32string::npos) used.push_back(c);
            for (char32_t c : want.has) EXPECT_NE(text.find(c), std::u32string::npos) << codeName(c) << " missing";
            for (char32_t c : want.lacks) EXPECT_EQ(text.find(c), std::u32string::npos) << codeName(c) << " present";

            // Single blanks between words; a leading one only on a wrapped line, a trailing one only as the
            // ending states it.
            EXPECT_EQ(text.find(U"  "), std::u32string::npos) << "doubled blank";
            EXPECT_EQ(text.front() == U' ', want.leadingBlank) << "leading blank";
            if (want.leadingBlank) {
                ASSERT_GE(text.size(), 2u);
                EXPECT_NE(text[1], U' ');
            }
            const std::u32string body = testutil::bodyOf(text, want.ending);
            EXPECT_NE(body.back(), U' ') << "a blank more than the ending states";

            // Digits and dandas stand only in the closing mark.
            EXPECT_TRUE(std::none_of(body.begin(), body.end(), testutil::isDigit)) << "digit outside the closing mark";
            EXPECT_TRUE(std::none_of(body.begin(), body.end(), testutil::isDanda)) << "danda outside the closing mark";

            if (f.fixesMarks == Marks::kByPlace) {
                std::vector<int> at, wantAt;
                for (size_t i = 0; i < text.size(); ++i)
                    if (testutil::isSpecial(text[i])) at.push_back(static_cast<int>(i) + 1);
                for (const Special& s : want.specials) {
                    wantAt.push_back(s.at);
                    ASSERT_LE(static_cast<size_t>(s.at), text.size());
                    EXPECT_EQ(text[s.at - 1], s.cp) << "at " << s.at;
                }
                EXPECT_EQ(at, wantAt) << "hyphen, apostrophe, avagraha or U+E367";
            }
        }
        SCOPED_TRACE("used: " + testutil::names(used));
        for (char32_t c : f.uses) EXPECT_NE(used.find(c), std::u32string::npos) << codeName(c) << " never used";
        if (f.usesOnly) {
            for (char32_t c : used)
                EXPECT_NE(f.uses.find(c), std::u32string::npos) << codeName(c) << " is not among the code points used";
        }
    }
}

// The clips whose marks are fixed by word: each mark stands once in the clip, inside its word.
inline void expectMarksOnceInsideTheirWord(const std::vector<ClipFacts>& rows) {
    using testutil::codePoints;
    for (const ClipFacts& f : rows) {
        if (f.fixesMarks != Marks::kByWord) continue;
        SCOPED_TRACE(f.className);
        const verses::VerseClipData* clip = clipOf(f.className);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->lines.size(), f.lines.size());
        for (char32_t special : testutil::kSpecialMarks) {
            SCOPED_TRACE(testutil::codeName(special));
            const auto mark =
                std::find_if(f.marks.begin(), f.marks.end(), [&](const SingleMark& m) { return m.cp == special; });
            int total = 0;
            for (size_t li = 0; li < f.lines.size(); ++li) {
                const std::u32string text = codePoints(clip->lines[li].text);
                const std::vector<std::u32string> words = testutil::wordsOf(testutil::bodyOf(text, f.lines[li].ending));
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

inline void expectWellFormedDevanagari(const std::vector<ClipFacts>& rows, const testutil::ShapeRules& rules) {
    for (const ClipFacts& f : rows) {
        if (!testutil::isDevanagariClip(f.className)) continue;
        SCOPED_TRACE(f.className);
        const verses::VerseClipData* clip = clipOf(f.className);
        ASSERT_NE(clip, nullptr);
        for (size_t li = 0; li < clip->lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            testutil::expectWellFormedDevanagari(testutil::codePoints(clip->lines[li].text), rules);
        }
    }
}

// A clip's lines as one text: each without its blanks at either end, one blank between lines.
inline std::u32string verseText(const verses::VerseClipData& clip) {
    std::u32string all;
    for (const auto& line : clip.lines) {
        std::u32string t = testutil::codePoints(line.text);
        while (!t.empty() && t.back() == U' ') t.pop_back();
        t.erase(0, std::min(t.size(), t.find_first_not_of(U' ')));
        if (!all.empty()) all += U' ';
        all += t;
    }
    return all;
}

// Every Roman clip of the rows spells its Devanagari twin, whole verses compared.
inline void expectRomanTransliteratesTwin(const std::vector<ClipFacts>& rows, testutil::Unknown unknown) {
    for (const ClipFacts& f : rows) {
        if (testutil::isDevanagariClip(f.className)) continue;
        SCOPED_TRACE(f.className);
        const verses::VerseClipData* roman = clipOf(f.className);
        const verses::VerseClipData* deva = clipOf(std::string(f.className) + "h");
        ASSERT_NE(roman, nullptr);
        ASSERT_NE(deva, nullptr);
        std::string shown;
        for (const auto& line : roman->lines) shown += line.text + "|";
        EXPECT_TRUE(testutil::romanOf(verseText(*deva), unknown) == verseText(*roman)) << shown;
    }
}

// Which highlight of each line shows on a frame index (0: the line is plain).
struct Probe {
    const char* className;
    int frame;
    std::vector<int> shown;
};

inline void expectShownHighlights(const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::string(p.className) + " at frame index " + std::to_string(p.frame));
        const verses::VerseClipData* clip = clipOf(p.className);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->lines.size(), p.shown.size());
        std::vector<int> shown;
        for (const auto& line : clip->lines) shown.push_back(testutil::shownHighlight(line, p.frame));
        EXPECT_EQ(shown, p.shown);
    }
}

}  // namespace versefacts
