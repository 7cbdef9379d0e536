// Rules that the content of every verse clip keeps, checked over every registered clip.
#include <gtest/gtest.h>

#include <set>

#include "tests/verses/text_util.h"
#include "verses/VerseData.h"

using verses::VerseClipData;

namespace {

// The last letter tells the script: "a1v1h" is Devanagari and "a1v1" Roman. The name must not be
// empty.
bool isDevanagariClip(const VerseClipData& c) { return c.className.back() == 'h'; }

// The set holds the accented IAST letters and the two dandas. Capitals are refused, and so is
// U+FFFD, which codePoints yields for broken UTF-8.
bool allowedRoman(char32_t c) {
    static const std::set<char32_t> iast = {0x00F1, 0x0101, 0x012B, 0x015B, 0x016B, 0x1E25,
                                            0x1E43, 0x1E47, 0x1E5B, 0x1E63, 0x1E6D, 0x0964, 0x0965};
    return c == U' ' || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'\'' ||
           c == U'-' || iast.count(c);
}

// The range takes in the dandas and the Devanagari digits, so an ASCII digit fails here. U+E367
// lies outside the block and is let in by itself.
bool allowedDevanagari(char32_t c) {
    return c == U' ' || c == U'-' || (c >= 0x0902 && c <= 0x096F) || c == 0xE367;
}

}  // namespace

TEST(VerseRules, EveryClipKeepsTheFamilyRules) {
    ASSERT_FALSE(verses::allVerseClips().empty());
    for (const VerseClipData* clip : verses::allVerseClips()) {
        SCOPED_TRACE(clip->className);
        const int T = clip->frameCount;
        EXPECT_GE(T, 430);
        EXPECT_LE(T, 740);
        ASSERT_GE(clip->lines.size(), 2u);
        size_t highlights = 0;
        for (size_t li = 0; li < clip->lines.size(); ++li) {
            const auto& line = clip->lines[li];
            SCOPED_TRACE("line " + std::to_string(li + 1));
            // Stops the test here, since front() and back() below need at least one highlight.
            ASSERT_FALSE(line.highlights.empty());
            highlights += line.highlights.size();
            EXPECT_GE(line.highlights.front().first, 5) << "no highlight on frame indexes 0 to 4";
            EXPECT_EQ(line.highlights.back().last, T - 1) << "the last highlight is held to the end";
            for (size_t h = 0; h < line.highlights.size(); ++h) {
                EXPECT_LE(line.highlights[h].first, line.highlights[h].last);
                if (h > 0) {
                    // Both ends of a range are inclusive: after 5 to 41 the next must begin at 42.
                    // With the last one ending at T - 1, each frame from the first highlight on
                    // shows exactly one.
                    EXPECT_EQ(line.highlights[h].first, line.highlights[h - 1].last + 1) << "gap or overlap";
                }
            }
            EXPECT_GT(line.width, 0);
            // Highlights may carry a text of their own, so both texts are checked.
            for (const std::string* text : {&line.text, &line.textOfHighlights()}) {
                for (char32_t c : testutil::codePoints(*text)) {
                    EXPECT_TRUE(isDevanagariClip(*clip) ? allowedDevanagari(c) : allowedRoman(c))
                        << "code point U+" << std::hex << static_cast<unsigned>(c);
                }
            }
        }
        // Summed over the clip's lines: 12 and 12 make 24.
        EXPECT_GE(highlights, 16u);
        EXPECT_LE(highlights, 30u);

        const auto starts = clip->segmentStarts();
        ASSERT_GE(starts.size(), 2u);
        for (size_t i = 1; i < starts.size(); ++i) {
            int step = starts[i] - starts[i - 1];
            EXPECT_GE(step, 7) << "segment from " << starts[i - 1];
            EXPECT_LE(step, 59) << "segment from " << starts[i - 1];
        }
        // The final segment is exempt from the step limits above: with 640 frames and a last start
        // of 638 it lasts 2.
        int last = T - starts.back();
        EXPECT_GE(last, 1);
        EXPECT_LE(last, 3);
    }
}

TEST(VerseRules, TwinsShareFrameCountAndSegmentStarts) {
    for (const VerseClipData* clip : verses::allVerseClips()) {
        // Starting from the Roman clip alone compares each pair once.
        if (isDevanagariClip(*clip)) continue;
        const VerseClipData* twin = verses::findVerseClip(clip->className + "h");
        if (!twin) continue;  // checked by the catalogue test once every verse exists
        SCOPED_TRACE(clip->className);
        EXPECT_EQ(clip->frameCount, twin->frameCount);
        // Starts are compared for the whole clip, not by line, because twins may wrap differently:
        // a1v4 has four lines, a1v4h two.
        EXPECT_EQ(clip->segmentStarts(), twin->segmentStarts());
    }
}
