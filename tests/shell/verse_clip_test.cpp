// The verse clip type: what it shows on each frame, its labels, its hold frame and the player's operations.
#include <gtest/gtest.h>

#include "runtime/host/FrameLoop.h"
#include "runtime/util/Paths.h"
#include "tests/support/runtime_fixture.h"
#include "shell/VerseClip.h"

using shell::VerseClip;

namespace {

// A small clip of 40 frames: line 1 steps at 5 and 12, line 2 at 12 (the same start) and 30.
const verses::VerseClipData kSample{
    "test_clip", 40,
    {
        {"deva hari ।", 200, {{5, 11}, {12, 39}}},
        {"nātha  ॥१॥ ", 180, {{12, 29}, {30, 39}}, std::string("nātha   ॥१॥ "), 185.0},
    }};

// The texts on display, split by the tag of their placement, each list in child order.
struct Shown {
    std::vector<std::string> lines, highlights;
};

Shown shownOn(VerseClip& clip) {
    Shown s;
    for (const auto& child : clip.children()) {
        // A negative id marks a child that stands for no placement; it must be skipped before the
        // id serves as an index.
        if (child->placementId < 0) continue;
        const auto& p = clip.placements()[static_cast<size_t>(child->placementId)];
        (p.tag == "line" ? s.lines : s.highlights).push_back(*child->shownText());
    }
    return s;
}

class VerseClipTest : public RuntimeFixture {
protected:
    std::shared_ptr<VerseClip> make() { return std::make_shared<VerseClip>(kSample); }
};

}  // namespace

TEST_F(VerseClipTest, PlacesLinesThenHighlightsInOrderOfTheirStart) {
    auto clip = make();
    const auto& p = clip->placements();
    ASSERT_EQ(p.size(), 6u);
    std::vector<std::pair<std::string, int>> order;
    for (const auto& pl : p) order.emplace_back(pl.tag, pl.first);
    // Two lines and four highlights make six. The highlights are sorted by start across both
    // lines, and the two that start at 12 remain separate placements.
    std::vector<std::pair<std::string, int>> want = {{"line", 0}, {"line", 0}, {"highlight", 5},
                                                     {"highlight", 12}, {"highlight", 12}, {"highlight", 30}};
    EXPECT_EQ(order, want);
    // Placement frames count from 0 with the last one included, so a line shown through all 40
    // frames ends at 39.
    EXPECT_EQ(p[0].last, 39);
    // Highlights keep a text and width of their own where the content gives one.
    rt::Json d = rt::Json::object();
    ASSERT_TRUE(clip->placedObject(5)->describeText(d));
    EXPECT_NE(d.dump().find("\"width\":185"), std::string::npos) << d.dump();
    EXPECT_NE(d.dump().find("nātha   ॥१॥ "), std::string::npos) << d.dump();
}

TEST_F(VerseClipTest, LabelsNameTheirPositionOnTheFirstFrameOfEveryStep) {
    auto clip = make();
    std::vector<std::pair<std::string, int>> labels;
    for (const auto& l : clip->segmentLabels()) labels.emplace_back(l.name, l.frame);
    // Labels count frames from 1, so start 5 gives frame 6. The start at 12, shared by both lines,
    // gives one label: three labels for four highlights.
    std::vector<std::pair<std::string, int>> want = {{"0", 6}, {"1", 13}, {"2", 31}};
    EXPECT_EQ(labels, want);
}

TEST_F(VerseClipTest, ShowsWhatTheFrameHolds) {
    auto clip = make();
    struct Case {
        int frame;
        size_t highlights;
    };
    for (Case c : {Case{1, 0}, Case{2, 0}, Case{5, 0}, Case{6, 1}, Case{12, 1}, Case{13, 2}, Case{30, 2},
                   Case{31, 2}, Case{40, 2}}) {
        clip->stopAt(c.frame);
        Shown s = shownOn(*clip);
        EXPECT_EQ(s.lines.size(), 2u) << "frame " << c.frame;
        EXPECT_EQ(s.highlights.size(), c.highlights) << "frame " << c.frame;
    }
    clip->stopAt(40);
    Shown last = shownOn(*clip);
    EXPECT_EQ(last.highlights, (std::vector<std::string>{"deva hari ।", "nātha   ॥१॥ "}));
}

TEST_F(VerseClipTest, HaltsOnItsHoldFrameOnlyWhenItReachesItByPlaying) {
    auto clip = make();
    auto& loop = rt::Runtime::current().loop();
    loop.runTick();
    EXPECT_EQ(clip->playheadFrame(), 2);
    loop.runTick();
    EXPECT_EQ(clip->playheadFrame(), 2) << "a new clip waits on frame 2";

    clip->playFrom(3);
    // From frame 3, 37 ticks lead to frame 40.
    for (int i = 0; i < 37; ++i) loop.runTick();
    EXPECT_EQ(clip->playheadFrame(), 40);
    loop.runTick();
    EXPECT_EQ(clip->playheadFrame(), 1) << "past its last frame it goes on with frame 1";
    loop.runTick();
    // The first tick reaches frame 2, the second shows that the clip stays there.
    loop.runTick();
    EXPECT_EQ(clip->playheadFrame(), 2) << "and comes to rest on frame 2";
    EXPECT_FALSE(clip->isPlaying());
}

TEST_F(VerseClipTest, PlayheadLabelNumberCountsTheLastLabelPassed) {
    auto clip = make();
    // Frames 1 and 5 come before the first label, at 6, and give 0 just as that label does.
    for (auto [frame, number] : {std::pair{1, 0}, {5, 0}, {6, 0}, {12, 0}, {13, 1}, {30, 1}, {31, 2}, {40, 2}}) {
        clip->stopAt(frame);
        EXPECT_EQ(clip->playheadLabelNumber(), number) << "frame " << frame;
    }
}

TEST_F(VerseClipTest, HolderKeepsOnlyTheCurrentClip) {
    auto holder = rt::make<rt::Container>();
    // The test holds both clips itself, so the pointer compared below stays valid whatever the
    // holder drops.
    auto a = make(), b = make();
    a->addToHolder(*holder);
    b->addToHolder(*holder);
    ASSERT_EQ(holder->numChildren(), 1u);
    EXPECT_EQ(holder->childAt(0), b.get());
    VerseClip::removeFromHolder(*holder);
    EXPECT_EQ(holder->numChildren(), 0u);
    VerseClip::removeFromHolder(*holder);  // an empty holder stays empty
}
