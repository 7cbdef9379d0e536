// The steps of every verse clip's highlights: each uncovers its line up to an edge between whole letters
// of the line as it is laid out at the holder's scale, each a little further on, the last the whole line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/text/RichText.h"
#include "shell/VerseClip.h"
#include "tests/support/runtime_fixture.h"
#include "verses/VerseData.h"

namespace {

using shell::VerseClip;

// The verse holder's scale for a clip: 2 for Devanagari, 1.6 for Roman transliteration.
double holderScale(const std::string& className) { return className.back() == 'h' ? 2 : 1.6; }

constexpr char32_t kVirama = 0x094D;
constexpr char32_t kJoiningGlyph = 0xE367;

std::u32string codePoints(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Nearer than this (a fiftieth of a device pixel at either scale) an edge stands on a letter edge.
constexpr double kOnEdge = 0.01;

struct Step {
    double left, right;  // the uncovered part, from the clip's origin
    double textX;        // the box origin of the highlight
    std::vector<rt::LetterEdge> letterEdges;  // from the box origin
    double lineEnd;      // the laid-out line's right end, from the clip's origin
};

// The steps of each line of a clip, in order, as the clip places them.
std::vector<std::vector<Step>> stepsOf(VerseClip& clip, double scale) {
    std::vector<std::vector<Step>> lines(clip.data().lines.size());
    const auto& placements = clip.placements();
    for (size_t i = 0; i < placements.size(); ++i) {
        if (placements[i].tag != "highlight") continue;
        auto* t = dynamic_cast<rt::RichText*>(clip.placedObject(i));
        if (!t || !t->mask) continue;
        // The placement order is by first frame, which keeps each line's steps in their order.
        size_t line = 0;
        for (; line < lines.size(); ++line)
            if (std::abs(t->y - (-static_cast<double>(lines.size()) * VerseClip::kBoxHeight / 2 +
                                 static_cast<double>(line) * VerseClip::kBoxHeight)) < 1e-6)
                break;
        if (line == lines.size()) continue;
        Step s{t->mask->x, t->mask->x + t->mask->width, t->x, t->letterEdges(scale), 0};
        s.lineEnd = s.letterEdges.empty() ? s.textX : s.textX + s.letterEdges.back().x;
        lines[line].push_back(std::move(s));
    }
    return lines;
}

class HighlightStepsTest : public RuntimeFixture {
protected:
    HighlightStepsTest() { shell::registerVerseClasses(); }
};

TEST_F(HighlightStepsTest, EveryStepEndsBetweenWholeLettersAndAdvances) {
    const auto& clips = verses::allVerseClips();
    ASSERT_EQ(clips.size(), 32u);
    for (const verses::VerseClipData* data : clips) {
        const double scale = holderScale(data->className);
        SCOPED_TRACE(data->className + " at scale " + std::to_string(scale));
        auto clip = VerseClip::createVerseClip(data->className);
        ASSERT_NE(clip, nullptr);
        const auto lines = stepsOf(*clip, scale);
        for (size_t li = 0; li < lines.size(); ++li) {
            SCOPED_TRACE("line " + std::to_string(li + 1));
            const auto& steps = lines[li];
            const std::string& text = data->lines[li].textOfHighlights();
            ASSERT_EQ(steps.size(), data->lines[li].highlights.size());
            ASSERT_GE(steps.front().letterEdges.size(), 2u);
            const double lineStart = steps.front().textX + steps.front().letterEdges.front().x;
            double widest = 0;
            for (size_t e = 1; e < steps.front().letterEdges.size(); ++e)
                widest = std::max(widest, steps.front().letterEdges[e].x - steps.front().letterEdges[e - 1].x);
            double before = lineStart;
            for (size_t k = 0; k < steps.size(); ++k) {
                SCOPED_TRACE("step " + std::to_string(k + 1) + " of " + std::to_string(steps.size()));
                const Step& s = steps[k];
                EXPECT_LE(s.left, lineStart + kOnEdge) << "the line's first letter is uncovered from its start";
                EXPECT_GT(s.right, before + kOnEdge) << "the step uncovers at least one more letter";
                before = s.right;
                if (k + 1 == steps.size()) {
                    EXPECT_GE(s.right, s.lineEnd - kOnEdge) << "the last step shows the whole line";
                    continue;
                }
                const double edge = s.right - s.textX;
                const auto& edges = s.letterEdges;
                const rt::LetterEdge nearest =
                    *std::min_element(edges.begin(), edges.end(), [&](const rt::LetterEdge& a, const rt::LetterEdge& b) {
                        return std::abs(a.x - edge) < std::abs(b.x - edge);
                    });
                EXPECT_NEAR(edge, nearest.x, kOnEdge) << "the edge cuts a letter";
                // Nor a conjunct: a virama or the font's joining glyph binds the letters on either side.
                const std::u32string before = codePoints(text.substr(0, nearest.index));
                const std::u32string after = codePoints(text.substr(nearest.index));
                ASSERT_FALSE(before.empty());
                ASSERT_FALSE(after.empty());
                EXPECT_NE(before.back(), kVirama) << "the edge splits a conjunct at " << nearest.index;
                EXPECT_NE(before.back(), kJoiningGlyph) << "the edge splits a conjunct at " << nearest.index;
                EXPECT_NE(after.front(), kJoiningGlyph) << "the edge splits a conjunct at " << nearest.index;
                // As even as the letters allow: within one letter of an even share of the line.
                const double share = lineStart + (s.lineEnd - lineStart) * static_cast<double>(k + 1) /
                                                     static_cast<double>(steps.size());
                EXPECT_LE(std::abs(s.right - share), widest + kOnEdge) << "the step strays from its share";
            }
        }
    }
}

}  // namespace
