// Where whole letters meet on a laid-out line: never inside a conjunct, between a consonant and its signs,
// or inside a letter with a mark; the same at every pixel scale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/text/RichText.h"
#include "runtime/text/Fonts.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace rt;

RichText line(const std::string& text, std::string family = "Sanskrit 2003") {
    return RichText({.width = 300, .height = 43.05, .align = TextAlign::Center, .lineHeightPercent = 175},
                    SpanStyle{.family = std::move(family), .size = 20}, text);
}

class LetterEdgesTest : public RuntimeFixture {
protected:
    LetterEdgesTest() { runtime().fonts().registerFont("Sanskrit2003"); }
};

TEST_F(LetterEdgesTest, FallOnlyBetweenWholeLetters) {
    struct Case {
        const char* text;
        size_t letters;  // whole letters as a reader counts them
    };
    const Case cases[] = {
        {"āpadgataṃ", 9},     // precomposed letters with diacritics are one letter each
        {"a\u0304pad", 4},    // a base with a combining macron is one letter
        {"लक्ष्मी", 2},        // la, and the conjunct kṣmī with its vowel sign
        {"मामि", 2},           // the sign i is drawn before its consonant but belongs to it
        {"श्रीं ॥", 3},        // śrīṃ with its anusvara, the blank, the double danda
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RichText t = line(c.text);
        const std::vector<LetterEdge> edges = t.letterEdges();
        if (c.letters == 0) {
            EXPECT_TRUE(edges.empty());
            continue;
        }
        ASSERT_EQ(edges.size(), c.letters + 1) << "the start, one edge after each letter";
        EXPECT_EQ(edges.front().index, 0u);
        EXPECT_EQ(edges.back().index, std::string(c.text).size());
        for (size_t i = 1; i < edges.size(); ++i) {
            EXPECT_GT(edges[i].x, edges[i - 1].x);
            EXPECT_GT(edges[i].index, edges[i - 1].index);
        }
        // Centred in the box, the line runs from its start to its end across the laid-out width.
        EXPECT_NEAR(edges.back().x - edges.front().x, t.textWidth(), 1e-6);
        EXPECT_NEAR(edges.front().x + edges.back().x, 300, 1e-6);
    }
}

TEST_F(LetterEdgesTest, AreTheSameAtEveryPixelScale) {
    RichText t = line("श्रीलक्ष्मीं विद्या ॥१॥ jñānaṃ");
    const std::vector<LetterEdge> one = t.letterEdges(1);
    for (double scale : {1.6, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        const std::vector<LetterEdge> other = t.letterEdges(scale);
        ASSERT_EQ(other.size(), one.size());
        for (size_t i = 0; i < one.size(); ++i) {
            EXPECT_EQ(other[i].index, one[i].index);
            EXPECT_NEAR(other[i].x, one[i].x, 0.01) << "edge " << i;
        }
    }
}

}  // namespace
