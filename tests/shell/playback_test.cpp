// Segment pauses on a running player: however the user or the hymn's own flow ends an earlier pause, every
// halt at a label lasts the slider's value x 3 seconds on the frame clock, and a halt's timer ends with it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/shell/player_fixture.h"

namespace {

// A label's halt: the ticks that end with the playhead on it.
struct Halt {
    int verse;
    std::string label;
    int ticks;
    bool operator==(const Halt&) const = default;
};

void PrintTo(const Halt& h, std::ostream* os) {
    *os << "verse " << h.verse << " label " << h.label << ": " << h.ticks << " ticks";
}

class SegmentPauses : public PlayerFixture {
protected:
    // The player on verse 1 (Roman view), its first fade over, pauses of 1.5 x 3 s = 108 ticks.
    void launch() {
        startPlayer();
        ASSERT_FALSE(root->allow_Mc_to_Add);
        root->pause_in_sec = 1.5;
    }
    // Plays on until the current verse halts at its label `number`.
    void runToHalt(int number) {
        for (int i = 0; i < 4000; ++i) {
            auto clip = root->currentClip();
            if (clip && !clip->isPlaying() && root->labelcount == number) return;
            tick();
        }
        FAIL() << "no halt at label " << number << " of verse " << root->currentGalleryItem;
    }

    // Plays on until `verse` has ended, counting for each of its labels the ticks that end with the
    // playhead on it. A label the playhead already stands on now, label "0" and a label on the frame
    // where the verse is replaced are left out: none of them holds a full segment pause.
    std::vector<Halt> haltsUntilTheEndOf(int verse) {
        std::vector<Halt> halts;
        std::string standing;
        if (auto clip = root->currentClip(); clip && clip->currentLabel())
            if (clip->currentLabel()->frame == clip->playheadFrame()) standing = clip->currentLabel()->name;
        for (int i = 0; i < 6000 && root->currentGalleryItem <= verse; ++i) {
            tick();
            auto clip = root->currentClip();
            if (root->currentGalleryItem != verse || !clip) continue;
            const rt::FrameLabel* label = clip->currentLabel();
            if (!label || label->frame != clip->playheadFrame()) continue;
            if (label->name == "0" || label->name == standing || label->frame >= clip->frameCount() - 1) continue;
            if (halts.empty() || halts.back().label != label->name) halts.push_back({verse, label->name, 0});
            ++halts.back().ticks;
        }
        return halts;
    }
    // At verse 16, halted at its last label, `endTheHalt` on the halt's 11th tick: the verse comes to rest
    // on its hold frame and stays there for 300 ticks.
    void restsAfterTheHymnsEnd(const std::function<void()>& endTheHalt) {
        for (int verse = 2; verse <= shell::RootClip::kVerses; ++verse) {
            tap("right");
            tick(12);
        }
        ASSERT_EQ(root->currentGalleryItem, shell::RootClip::kVerses);
        auto clip = root->currentClip();
        ASSERT_TRUE(clip && !clip->segmentLabels().empty());
        ASSERT_NO_FATAL_FAILURE(runToHalt(std::stoi(clip->segmentLabels().back().name)));
        tick(10);
        endTheHalt();
        ASSERT_TRUE(root->stopBolean);
        ASSERT_FALSE(root->order_to_play);
        const auto resting = [&] { return clip->playheadFrame() == shell::VerseClip::kHoldFrame && !clip->isPlaying(); };
        for (int i = 0; i < 2000 && !resting(); ++i) tick();
        ASSERT_TRUE(resting()) << "the verse never came to rest on its hold frame";
        for (int i = 1; i <= 300; ++i) {
            tick();
            ASSERT_TRUE(resting()) << "set playing " << i << " ticks after its rest, on frame " << clip->playheadFrame();
        }
        EXPECT_EQ(root->currentGalleryItem, shell::RootClip::kVerses);
    }
    // Every label from `first` to `last` held for 108 ticks.
    static std::vector<Halt> fullHalts(int verse, int first, int last) {
        std::vector<Halt> v;
        for (int n = first; n <= last; ++n) v.push_back({verse, std::to_string(n), 108});
        return v;
    }
};

// Verse 1's labels "1" to "22" halt, "23" lies on its end-of-verse frame; verse 2's "1" to "16" halt.
TEST_F(SegmentPauses, EachLastsItsValueTimesThreeSecondsHoweverTheLastOneEnded) {
    struct Case {
        const char* what;
        std::function<void()> endAHalt;  // on verse 1, playing
        int verse, first, last;               // the halts then measured
    };
    const Case cases[] = {
        // The automatic advance from verse 1's last label, which starts a halt on the verse's last frame.
        {"advance from a halt on the last frame", [] {}, 2, 1, 16},
        {"next during a halt",
         [this] {
             runToHalt(1);
             tick(5);
             tap("right");
         },
         2, 1, 16},
        {"a pause and resume during a halt",
         [this] {
             runToHalt(1);
             tick(20);
             tap("pauseplay");
             tap("pauseplay");
             ASSERT_TRUE(root->stopBolean);
         },
         1, 2, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launch();
        c.endAHalt();
        if (c.verse == 2) {
            ASSERT_NO_FATAL_FAILURE(haltsUntilTheEndOf(1));
            ASSERT_EQ(root->currentGalleryItem, 2);
        }
        EXPECT_EQ(haltsUntilTheEndOf(c.verse), fullHalts(c.verse, c.first, c.last));
        TearDown();
        SetUp();
    }
}

// Track files carry their number in two digits at least, so that a tenth track has a name of its own.
TEST(TrackFiles, NameTheTrackInTwoDigitsAtLeast) {
    const std::pair<int, const char*> cases[] = {{1, "mp3/m01.mp3"}, {4, "mp3/m04.mp3"}, {10, "mp3/m10.mp3"}, {12, "mp3/m12.mp3"}};
    for (const auto& [track, file] : cases) EXPECT_EQ(shell::RootClip::trackFile(track), file) << "track " << track;
}

// The hymn's end: verse 16 halted at its last label, which lies on its last frame, the halt ended by the
// user on its 11th tick. The verse plays on, wraps and rests on its hold frame; the halt's timer has ended
// with the halt, so nothing sets the verse playing again until the user acts.
TEST_F(SegmentPauses, AHaltsTimerEndsWithItsHaltAtTheHymnsEnd) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"play/pause twice", [this] { tap("pauseplay"); tap("pauseplay"); }},
        {"the picker opened and closed by its back button",
         [this] {
             tap("go_btn");
             tick(10);
             tap("Go_screen.Go_Back");
         }},
        {"the volume bar opened and closed",
         [this] {
             tap("Bg_vol_btn");
             tick(30);
             tap("Bg_vol_btn");
         }},
    };
    for (const auto& [what, endTheHalt] : cases) {
        SCOPED_TRACE(what);
        launch();
        restsAfterTheHymnsEnd(endTheHalt);
        TearDown();
        SetUp();
    }
}

}  // namespace
