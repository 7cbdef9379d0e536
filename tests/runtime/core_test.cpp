// The display runtime's core: the tick order, timeline clips, hit testing, event dispatch, the class
// library, and the headless scenario driver end to end.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.h"
#include "runtime/display/Shape.h"
#include "runtime/events/Event.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/host/Host.h"
#include "runtime/timeline/Clip.h"
#include "runtime/util/Paths.h"
#include "tests/runtime/blocking.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/scratch_dir.h"

using namespace rt;
using Log = std::vector<std::string>;

namespace {

namespace fs = std::filesystem;

// A filled rectangle from its own origin, placed at (x, y).
std::shared_ptr<Shape> box(const std::string& name, double x, double y, double w, double h,
                           Color c = rgb(0x808080)) {
    // The rectangle is drawn from local (0, 0), so x and y alone place it, and rotation and scale
    // act about its top-left corner. For example a box at (500, 100) of 100 x 20 turned by 90
    // degrees covers x 480 to 500 and y 100 to 200, not an area around its middle. The tests below
    // work out their points from that.
    auto s = make<Shape>();
    s->name = name;
    s->x = x;
    s->y = y;
    s->rect(0, 0, w, h, Paint::solid(c));
    return s;
}

// A group draws nothing itself, so what can be seen or tapped in it comes from its children. Its x
// and y shift their coordinates: a box at (10, 10) in a group at (100, 100) starts at stage (110,
// 110).
std::shared_ptr<Container> group(const std::string& name, double x = 0, double y = 0) {
    auto c = make<Container>();
    c->name = name;
    c->x = x;
    c->y = y;
    return c;
}

// Every test starts in a runtime of its own: a new stage and clock, with no exit pending.
class Core : public RuntimeFixture {
protected:
    // This only queues the event; listeners run when the next tick begins. A test can therefore
    // queue a whole gesture and have it dispatched within one tick, or call tick() between two
    // events to spread it over several.
    static void pointer(InputEvent::Type t, double x, double y) { Runtime::current().loop().queueInput({t, x, y}); }
    // Press and release at one point, dispatched in one tick.
    static void tapAt(double x, double y) {
        // Down has to be queued before Up, because a click comes from a release over the object
        // that was pressed. Both are resolved within the single tick below, so a tap moves the
        // clock and every playing clip on by one step.
        pointer(InputEvent::Down, x, y);
        pointer(InputEvent::Up, x, y);
        tick();
    }

    // A unique scratch folder for this test, removed when it ends.
    fs::path scratch() {
        // The folder is made on first use, so tests that write no files leave the disk alone.
        // Later calls within the same test return the same folder, which lets a test and its
        // helper share paths.
        if (!scratch_) scratch_.emplace("core");
        return scratch_->path;
    }

private:
    // Belongs to the fixture object, and googletest builds a new one for each test, so no two
    // tests share a folder. It stays empty until scratch() is called.
    std::optional<ScratchDir> scratch_;
};

// ---------------------------------------------------------------------------------------------------------
// The tick

using CoreTick = Core;

// Fixes the order of one tick: input, completions, timers, clips, then enter-frame. Every source
// is armed before the tick and each logs one word, so the log is the order itself.
TEST_F(CoreTick, StepsRunInTheirOrderWithinOneTick) {
    auto& loop = Runtime::current().loop();
    Log log;
    // Set up in the reverse of the order they must run in, so that the order of setting up cannot explain it.
    stage().addEventListener(ev::EnterFrame, "log", [&](Event&) { log.push_back("enterFrame"); });
    // The clip starts on frame 1 and playing, so the first tick takes it to frame 2, where its
    // script logs. It is not on the stage; holding it in this variable is enough for it to
    // advance.
    auto clip = make<Clip>(3);
    clip->addFrameScript(2, [&] { log.push_back("clip"); });
    loop.addTimer(0, [&] { log.push_back("timer"); });
    // finish() is called at once, but its callback is held back until the loop reaches the
    // completion step of tick 1. Were it run on the spot, "completion" would come first in the
    // log.
    loop.startWork(1)->finish([&] { log.push_back("completion"); });
    stage().addEventListener(ev::MouseDown, "log", [&](Event&) { log.push_back("input"); });
    loop.queueInput({InputEvent::Down, 10, 10});

    loop.runTick();
    EXPECT_EQ(log, (Log{"input", "completion", "timer", "clip", "enterFrame"}));
    // Emptying the log lets the second tick be judged alone: a queued event, completion or timer
    // that was delivered again would show up here.
    log.clear();
    loop.runTick();  // nothing is delivered twice; the clip goes on to frame 3 (no script there)
    EXPECT_EQ(log, (Log{"enterFrame"}));
}

// A chain in which each link can only work if the step before it has already run in this tick.
// With timers ahead of completions, or clips ahead of timers, the clip would still stand on frame
// 1 at the end.
TEST_F(CoreTick, LaterStepsSeeWhatEarlierStepsDidInTheSameTick) {
    auto& loop = Runtime::current().loop();
    auto clip = make<Clip>(5);
    // Stopped on frame 1, so the only thing that can bring it to frame 2 is the play() at the end
    // of the chain.
    clip->stop();
    std::vector<int> framesSeenByEnterFrame;
    stage().addEventListener(ev::EnterFrame, "watch",
                             [&](Event&) { framesSeenByEnterFrame.push_back(clip->currentFrame()); });
    // A completion arms a timer due now; the timer starts the clip; the clip advances in the same tick.
    loop.startWork(1)->finish([&] { loop.addTimer(0, [&] { clip->play(); }); });
    loop.runTick();
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_EQ(framesSeenByEnterFrame, (std::vector<int>{2}));
}

// The two moves in a row matter: joining them into the latest one would lose "mouseMove@2". Each
// event has its own x, which serves as its serial number in the log.
TEST_F(CoreTick, InputEventsAreDispatchedOneAtATimeInArrivalOrder) {
    Log log;
    for (const char* type : {ev::MouseDown, ev::MouseMove, ev::MouseUp})
        stage().addEventListener(type, "log", [&log](Event& e) {
            log.push_back(e.type + "@" + std::to_string(static_cast<int>(e.stageX)));
        });
    pointer(InputEvent::Down, 1, 0);
    pointer(InputEvent::Move, 2, 0);
    pointer(InputEvent::Move, 3, 0);
    pointer(InputEvent::Up, 4, 0);
    tick();
    EXPECT_EQ(log, (Log{"mouseDown@1", "mouseMove@2", "mouseMove@3", "mouseUp@4"}));
}

// A tick is 1/24 of a second, about 41.67 ms, and a timer fires on the first tick whose time is
// not before its own. 1000 ms is exactly tick 24; 1001 ms is 24.024 ticks and so waits for tick
// 25; 2500 ms is tick 60. Delays of 0 and 10 ms both land on tick 1, since timers are served only
// by a tick.
TEST_F(CoreTick, TimersFireOnTheFirstTickAtOrAfterTheirTime) {
    struct Case {
        double ms;
        int64_t tick;
    };
    const Case cases[] = {{0, 1}, {10, 1}, {1000, 24}, {1001, 25}, {2500, 60}};
    auto& loop = Runtime::current().loop();
    // Keyed by the delay. A timer that did not fire has no entry, and the lookup below then gives
    // 0, which matches no expected tick.
    std::map<double, int64_t> firedAt;
    // The delay is copied into the callback because it runs long after this loop's variable is
    // gone; the map and the loop are captured by reference and outlive the ticks below.
    for (const auto& c : cases) loop.addTimer(c.ms, [&, ms = c.ms] { firedAt[ms] = loop.tickCount(); });
    tick(70);
    for (const auto& c : cases) EXPECT_EQ(firedAt[c.ms], c.tick) << c.ms << " ms";
    // A timer is used up by firing: after 70 ticks all five are gone from the count.
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

// Covers three moments of cancelling: from a callback while the target is due in the same step,
// from a callback long before the target is due, and from outside before any tick. The first is
// the delicate one, as the loop has to notice the change while it is working through the due
// timers.
TEST_F(CoreTick, CancelledTimersNeverFireEvenWhenDueInTheSameTick) {
    auto& loop = Runtime::current().loop();
    Log log;
    // Declared ahead of the first timer because its callback reads them by reference. The callback
    // runs no earlier than the tick, by which time both hold the ids assigned below.
    uint64_t second = 0, later = 0;
    loop.addTimer(0, [&] {
        log.push_back("first");
        loop.cancelTimer(second);  // due in this same tick
        loop.cancelTimer(later);
    });
    second = loop.addTimer(0, [&] { log.push_back("second"); });
    later = loop.addTimer(500, [&] { log.push_back("later"); });
    uint64_t never = loop.addTimer(100, [&] { log.push_back("never"); });
    loop.cancelTimer(never);
    // Thirty ticks are 1250 ms, well past the 100 ms and 500 ms timers, so either of them would
    // have logged had its cancelling failed.
    tick(30);
    EXPECT_EQ(log, (Log{"first"}));
}

// All four delays fall before the first tick at about 41.67 ms, so one tick has to deliver them
// all. They are served by time, not by creation, and the two at 40 ms keep the order in which they
// were made.
TEST_F(CoreTick, TimersDueInOneTickFireInTheOrderOfTheirTime) {
    auto& loop = Runtime::current().loop();
    Log log;
    loop.addTimer(40, [&] { log.push_back("40 ms"); });
    loop.addTimer(10, [&] { log.push_back("10 ms"); });
    loop.addTimer(40, [&] { log.push_back("40 ms, made later"); });
    loop.addTimer(30, [&] { log.push_back("30 ms"); });
    tick();
    EXPECT_EQ(log, (Log{"10 ms", "30 ms", "40 ms", "40 ms, made later"}));
}

// Latency is counted in ticks, and the tick decides first: "fast" is asked for after "slow" but
// lands on tick 1 rather than 3. Only work due on the same tick falls back to request order, as
// "slow" before "slow2".
TEST_F(CoreTick, WorkCompletesAfterItsLatencyInRequestOrderAndAbandonedWorkNever) {
    auto& loop = Runtime::current().loop();
    Log log;
    std::map<std::string, int64_t> at;
    // Builds a callback that logs a name and notes the tick. The name is copied into the inner
    // lambda since the parameter ends when record returns; the log and the map are reached by
    // reference and must outlive the ticks.
    auto record = [&](std::string n) { return [&, n] { log.push_back(n); at[n] = loop.tickCount(); }; };
    loop.startWork(3)->finish(record("slow"));
    loop.startWork(1)->finish(record("fast"));
    loop.startWork(3)->finish(record("slow2"));
    // Has the same latency as "fast", so it would be due on tick 1. It carries no callback; what
    // is checked is that giving it up adds nothing to the log and does not hold back the work
    // around it.
    loop.startWork(1)->abandon();
    loop.completeAt(2, record("sound end"));
    tick(5);
    EXPECT_EQ(log, (Log{"fast", "sound end", "slow", "slow2"}));
    EXPECT_EQ(at["fast"], 1);
    EXPECT_EQ(at["sound end"], 2);
    EXPECT_EQ(at["slow"], 3);
}

// ---------------------------------------------------------------------------------------------------------
// Timeline clips

// A clip of ten frames in two scenes, "Intro" (frames 1-4) and "Main" (5-10), whose every frame has a
// script that logs its number.
struct LoggingClip {
    // Held by a shared pointer and driven by the tests directly. The scripts added in the
    // constructor capture this, so a LoggingClip has to stay where it was built: do not copy or
    // move it.
    ClipPtr clip = make<Clip>(10);
    std::vector<int> entered;
    LoggingClip() {
        // A scene is given as name, first frame and number of frames, not last frame: {"Main", 5,
        // 6} runs from 5 to 10.
        clip->setScenes({{"Intro", 1, 4}, {"Main", 5, 6}});
        // A script runs when its frame is entered. The clip already stands on frame 1 here, so
        // adding that frame's script logs nothing.
        for (int f = 1; f <= 10; ++f) clip->addFrameScript(f, [this, f] { entered.push_back(f); });
    }
};

using CoreClip = Core;

// Each row starts on a given frame, makes one move and compares the scripts run, the final frame
// and the playing state. Together the rows hold the rule that a script runs once per real change
// of frame, whichever method made it, and that a move which ends where it began runs nothing.
TEST_F(CoreClip, FrameScriptsRunOnEveryWayIntoTheirFrame) {
    struct Case {
        const char* what;
        int startFrame;  // reached by gotoAndStop before the move; its script is not counted
        // Takes the clip by reference and may call tick() itself, so that playing and jumping are
        // checked through the same table.
        std::function<void(Clip&)> move;
        std::vector<int> entered;
        int frame;
        bool playing;
    };
    // Frame numbers with a scene name count from that scene's start: frame 2 of "Main" is 5 + 2 -
    // 1 = 6. Without a name they count over the whole clip, and 99 is cut down to 10. Playing on
    // from 9 for three ticks gives 10, 1, 2, as the end wraps to the start. nextFrame and
    // prevFrame leave the clip stopped, while a successful nextScene or prevScene leaves it
    // playing.
    const Case cases[] = {
        {"play one tick", 1, [](Clip& c) { c.play(); tick(); }, {2}, 2, true},
        {"play three ticks", 2, [](Clip& c) { c.play(); tick(3); }, {3, 4, 5}, 5, true},
        {"gotoAndPlay by number", 1, [](Clip& c) { c.gotoAndPlay(7); }, {7}, 7, true},
        {"gotoAndStop by number", 9, [](Clip& c) { c.gotoAndStop(3); }, {3}, 3, false},
        {"gotoAndPlay in a scene", 1, [](Clip& c) { c.gotoAndPlay(2, "Main"); }, {6}, 6, true},
        {"gotoAndStop in a scene", 8, [](Clip& c) { c.gotoAndStop(3, "Intro"); }, {3}, 3, false},
        {"gotoAndPlay frame 3 of the current scene", 5,
         [](Clip& c) { c.gotoAndPlay(3, c.currentScene().name); }, {7}, 7, true},
        {"nextFrame", 4, [](Clip& c) { c.nextFrame(); }, {5}, 5, false},
        {"prevFrame", 5, [](Clip& c) { c.prevFrame(); }, {4}, 4, false},
        {"nextScene", 2, [](Clip& c) { c.nextScene(); }, {5}, 5, true},
        {"prevScene", 7, [](Clip& c) { c.prevScene(); }, {1}, 1, true},
        {"play past the last frame", 9, [](Clip& c) { c.play(); tick(3); }, {10, 1, 2}, 2, true},
        {"nextFrame on the last frame stays", 10, [](Clip& c) { c.nextFrame(); }, {}, 10, false},
        {"prevFrame on frame 1 stays", 1, [](Clip& c) { c.prevFrame(); }, {}, 1, false},
        {"nextScene in the last scene stays", 6, [](Clip& c) { c.nextScene(); }, {}, 6, false},
        {"a jump to the frame it stands on runs nothing", 4, [](Clip& c) { c.gotoAndPlay(4); }, {}, 4, true},
        {"frame numbers are clamped", 5, [](Clip& c) { c.gotoAndStop(99); }, {10}, 10, false},
        {"an unknown scene is ignored", 3, [](Clip& c) { c.gotoAndPlay(1, "Nowhere"); }, {}, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new runtime for each row, made before the clip, so the ticks of one row cannot touch
        // the clips or the clock of another.
        freshRuntime();
        LoggingClip lc;
        // Leaves the clip stopped, which is why rows whose move does nothing expect playing to be
        // false. For a start frame of 1 this is itself a jump to the frame it stands on.
        lc.clip->gotoAndStop(c.startFrame);
        // Drops the script run by reaching the start frame, so that only the move under test is
        // counted.
        lc.entered.clear();
        c.move(*lc.clip);
        EXPECT_EQ(lc.entered, c.entered);
        EXPECT_EQ(lc.clip->currentFrame(), c.frame);
        EXPECT_EQ(lc.clip->isPlaying(), c.playing);
    }
}

// The jump happens while the script of frame 2 is still running, inside the clip's own advance.
// The script of frame 8 has to run in that same tick, and the rest of the advance must not carry
// the clip on to 9.
TEST_F(CoreClip, AScriptThatJumpsRunsTheScriptOfTheFrameItJumpsTo) {
    LoggingClip lc;
    // Replaces the script that LoggingClip gave frame 2: a frame holds one script. If both were
    // kept, 2 would be logged twice.
    lc.clip->addFrameScript(2, [&] {
        lc.entered.push_back(2);
        lc.clip->gotoAndStop(8);
    });
    tick();
    EXPECT_EQ(lc.entered, (std::vector<int>{2, 8}));
    EXPECT_EQ(lc.clip->currentFrame(), 8);
    // The jump also stopped the clip, so a further tick leaves it on 8.
    tick();
    EXPECT_EQ(lc.clip->currentFrame(), 8);
}

// A clip on the stack has no shared owner, and shared_from_this() on such an object throws.
// Running a script must therefore work without a shared pointer to the clip. Frame 3 is entered
// twice here, by the jump and by stepping back from 4, hence two entries.
TEST_F(CoreClip, AClipNotHeldBySharedOwnershipStillRunsItsScripts) {
    Clip plain(4);
    Log log;
    plain.addFrameScript(3, [&] { log.push_back("3"); });
    plain.gotoAndStop(3);
    plain.nextFrame();
    plain.prevFrame();
    EXPECT_EQ(log, (Log{"3", "3"}));
}

// The number within a scene is the clip's frame less the scene's first frame, plus one: frame 10
// in "Main", which starts at 5, is 6. The rows take the first and last frame of each scene, where
// an error of one would show.
TEST_F(CoreClip, ScenesCountTheirOwnFramesFromOne) {
    LoggingClip lc;
    struct Case {
        int frame;
        const char* scene;
        int inScene;
    };
    for (const Case& c : {Case{1, "Intro", 1}, Case{4, "Intro", 4}, Case{5, "Main", 1}, Case{10, "Main", 6}}) {
        lc.clip->gotoAndStop(c.frame);
        EXPECT_EQ(lc.clip->currentScene().name, c.scene) << "frame " << c.frame;
        EXPECT_EQ(lc.clip->frameInScene(), c.inScene) << "frame " << c.frame;
    }
    // A clip that was given no scenes still has one, covering all its frames, so code that asks
    // for the current scene needs no special case.
    Clip plain(3);
    EXPECT_EQ(plain.scenes().size(), 1u);
    EXPECT_EQ(plain.scenes()[0].numFrames, 3);
}

// The labels are added as frames 9, 3, 5 and must come back as 3, 5, 9. The current label is the
// last one at or before the playhead, so it needs that order.
TEST_F(CoreClip, LabelsAreInFrameOrderAndTheCurrentOneIsAtOrBeforeThePlayhead) {
    auto clip = make<Clip>(12);
    clip->addLabel("2", 9);
    clip->addLabel("0", 3);
    clip->addLabel("1", 5);
    ASSERT_EQ(clip->labels().size(), 3u);
    EXPECT_EQ(clip->labels()[0].name, "0");
    EXPECT_EQ(clip->labels()[1].frame, 5);
    EXPECT_EQ(clip->labels()[2].name, "2");
    // A label holds until the next one starts: "0" covers frames 3 and 4, "1" covers 5 to 8, "2"
    // runs to the end. Frames 1 and 2 lie before the first label and have none.
    const std::pair<int, const char*> cases[] = {{1, nullptr}, {2, nullptr}, {3, "0"}, {4, "0"},
                                                 {5, "1"},     {8, "1"},     {9, "2"}, {12, "2"}};
    for (auto [frame, label] : cases) {
        clip->gotoAndStop(frame);
        const FrameLabel* l = clip->currentLabel();
        // No label is a null pointer, not an empty one, so callers must check before reading the
        // name. The other branch uses ASSERT_NE for the same reason: it ends the test before a
        // null is followed.
        if (!label) {
            EXPECT_EQ(l, nullptr) << "frame " << frame;
        } else {
            ASSERT_NE(l, nullptr) << "frame " << frame;
            EXPECT_EQ(l->name, label) << "frame " << frame;
        }
    }
}

// A clip of 8 frames with numbered placements; every object made gets a serial in its name.
struct PlacingClip {
    // The factories given to this clip capture this and count in made, so a PlacingClip must stay
    // at its address for as long as the clip can enter a range.
    ClipPtr clip = make<Clip>(8);
    int made = 0;
    void place(const std::string& name, int first, int last) {
        // The range counts frames from 0 and includes both ends, unlike the playhead, which counts
        // from 1: place("mid", 2, 4) is there on frames 3, 4 and 5. The factory is kept and called
        // again at each entry, so it needs its own copy of the name.
        clip->place(first, last, [this, name] {
            auto s = make<Shape>();
            s->rect(0, 0, 10, 10, Paint::solid(rgb(0xFF0000)));
            s->name = name;
            // The serial is put in y, while the name stays as given so that childByName can find
            // the object. Comparing y tells a kept object from one rebuilt under the same name.
            s->y = ++made;  // which making this is
            return s;
        });
    }
    // A borrowed pointer, null while the object is out of its range. Moving the clip can destroy
    // what it points to, so ask again after each move.
    DisplayObject* get(const std::string& name) const { return clip->childByName(name); }
    // Names of the children from the bottom to the top, joined by single spaces, as in "p0 p2
    // top".
    std::string order() const {
        std::string s;
        for (const auto& c : clip->children()) s += (s.empty() ? "" : " ") + c->name;
        return s;
    }
};

using CorePlacement = Core;

// Follows one object through entering, staying, leaving and returning. "always" is made first and
// gets 1, "mid" gets 2 on frame 3, keeps it on frame 5, and is made anew as 3 on returning to
// frame 4. State that was set on a placed object is thus lost once its range is left.
TEST_F(CorePlacement, ObjectsExistOnlyInTheirRangeAndAreFreshOnEveryEntry) {
    PlacingClip pc;
    pc.place("always", 0, 7);
    pc.place("mid", 2, 4);  // frames 3 to 5
    EXPECT_EQ(pc.clip->numChildren(), 0u) << "nothing is built before the placement is declared complete";
    pc.clip->finishPlacement();
    pc.clip->stop();
    EXPECT_EQ(pc.order(), "always");

    pc.clip->gotoAndStop(3);
    ASSERT_NE(pc.get("mid"), nullptr);
    // A weak pointer watches the object without keeping it alive; a shared one held here would
    // hide whether the clip let go of it.
    std::weak_ptr<DisplayObject> first = pc.get("mid")->shared_from_this();
    const double firstSerial = pc.get("mid")->y;
    const double alwaysSerial = pc.get("always")->y;

    pc.clip->gotoAndStop(5);  // still in range: the same object
    EXPECT_EQ(pc.get("mid")->y, firstSerial);

    pc.clip->gotoAndStop(6);  // left: removed, and nothing keeps it
    EXPECT_EQ(pc.get("mid"), nullptr);
    EXPECT_TRUE(first.expired());

    // Frame 4 is in the middle of the range, not its start. Jumping into a range from outside
    // counts as an entry wherever it lands.
    pc.clip->gotoAndStop(4);  // entered again: a new object
    ASSERT_NE(pc.get("mid"), nullptr);
    EXPECT_NE(pc.get("mid")->y, firstSerial);
    EXPECT_EQ(pc.get("always")->y, alwaysSerial) << "an object whose range was never left is kept";
}

// Wrapping from the last frame to the first has to count as leaving and entering. The first tick
// moves to frame 2 and drops "opening"; six more reach frame 8 and the seventh returns to 1, where
// a second object is made.
TEST_F(CorePlacement, EntryByPlayingPastTheEndAlsoMakesFreshObjects) {
    PlacingClip pc;
    pc.place("opening", 0, 0);
    pc.clip->finishPlacement();
    ASSERT_NE(pc.get("opening"), nullptr);
    const double serial = pc.get("opening")->y;
    tick();
    EXPECT_EQ(pc.get("opening"), nullptr);
    tick(7);  // frames 3..8, then 1 again
    ASSERT_EQ(pc.clip->currentFrame(), 1);
    ASSERT_NE(pc.get("opening"), nullptr);
    EXPECT_NE(pc.get("opening")->y, serial);
}

// On a change of frame, the placements are brought up to date before the script runs. Frame 3 is
// the first with "mid" and frame 6 the first without it, so a script that ran too early would
// report the reverse on both.
TEST_F(CorePlacement, AFrameScriptSeesTheObjectsOfItsFrame) {
    PlacingClip pc;
    pc.place("mid", 2, 4);
    pc.clip->finishPlacement();
    Log seen;
    for (int f : {3, 6})
        pc.clip->addFrameScript(f, [&, f] {
            seen.push_back(std::to_string(f) + (pc.get("mid") ? ":mid" : ":none"));
        });
    tick(5);
    EXPECT_EQ(seen, (Log{"3:mid", "6:none"}));
}

// Counted from 1, p0 and p2 are there on every frame, p1 on 4 to 6 and p3 on 5 alone. Objects that
// come and go have to slot in between their neighbours in the order of the place() calls, whatever
// code has added above or below them.
TEST_F(CorePlacement, PlacedObjectsKeepPlacementOrderBelowObjectsAddedByCode) {
    PlacingClip pc;
    pc.place("p0", 0, 7);
    pc.place("p1", 3, 5);
    pc.place("p2", 0, 7);
    pc.place("p3", 4, 4);
    pc.clip->finishPlacement();
    pc.clip->stop();
    // Added by code while p1 and p3 are absent. It must still be on top when they appear, so new
    // placements cannot simply be appended.
    pc.clip->addChild(box("top", 0, 0, 1, 1));
    EXPECT_EQ(pc.order(), "p0 p2 top");
    pc.clip->gotoAndStop(5);
    EXPECT_EQ(pc.order(), "p0 p1 p2 p3 top");
    pc.clip->gotoAndStop(1);
    // Code may put an object under everything; placements that come back still keep their order.
    pc.clip->addChildAt(box("bottom", 0, 0, 1, 1), 0);
    EXPECT_EQ(pc.order(), "bottom p0 p2 top");
    // With "bottom" in place, every placed object sits one index higher than before. Putting p1
    // back at a remembered index of 1 would give "bottom p1 p0 p2 top"; its place has to be found
    // from the placements around it.
    pc.clip->gotoAndStop(4);
    EXPECT_EQ(pc.order(), "bottom p0 p1 p2 top");
    pc.clip->gotoAndStop(5);
    EXPECT_EQ(pc.order(), "bottom p0 p1 p2 p3 top");
}

using CoreAdvance = Core;

// Being alive is what makes a clip advance, not being on the stage. All three make three steps,
// from frame 1 to 4, even though one was never added and another was taken off after the first
// tick.
TEST_F(CoreAdvance, ClipsAdvanceWhetherOrNotTheyAreOnTheDisplayList) {
    auto onList = make<Clip>(5);
    auto offList = make<Clip>(5);
    auto removed = make<Clip>(5);
    stage().addChild(onList);
    stage().addChild(removed);
    tick();
    stage().removeChild(removed.get());
    tick(2);
    EXPECT_EQ(onList->currentFrame(), 4);
    EXPECT_EQ(offList->currentFrame(), 4);
    EXPECT_EQ(removed->currentFrame(), 4);
}

// Clips advance in the order they were made, and a clip made during a tick is left out of that
// tick's advance. On the first tick the parent reaches 2 and makes the child, which stays on 1; on
// the second the parent reaches 3 and then the child 2.
TEST_F(CoreAdvance, ParentsGoBeforeTheChildrenTheyMakeAndNewClipsWaitForTheNextTick) {
    Log log;
    auto parent = make<Clip>(4);
    // Declared outside the script so that the test can reach the child afterwards; the script
    // fills it by reference.
    ClipPtr child;
    parent->addFrameScript(2, [&] {
        log.push_back("parent 2");
        child = make<Clip>(4);
        child->addFrameScript(2, [&] { log.push_back("child 2"); });
        parent->addChild(child);
    });
    parent->addFrameScript(3, [&] { log.push_back("parent 3"); });
    tick();
    ASSERT_TRUE(child);
    EXPECT_EQ(child->currentFrame(), 1) << "a clip made during the advance starts on the next tick";
    tick();
    EXPECT_EQ(log, (Log{"parent 2", "parent 3", "child 2"}));
    // Made by an enter-frame listener, after the clips advanced: it too waits for the next tick.
    ClipPtr late;
    // Enter-frame runs on every tick, so the check for an existing clip is needed: without it each
    // tick would replace the clip with a new one, still on frame 1.
    stage().addEventListener(ev::EnterFrame, "make", [&](Event&) {
        if (!late) late = make<Clip>(3);
    });
    tick();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->currentFrame(), 1);
    tick();
    EXPECT_EQ(late->currentFrame(), 2);
}

// The killer is made first and so advances first, while the victim is still due in the same pass.
// The pass has to cope with a clip that dies before its turn, and it must not keep the victim
// alive itself, or the weak pointer would not have expired.
TEST_F(CoreAdvance, AClipDestroyedByAnEarlierClipsScriptIsSkipped) {
    auto killer = make<Clip>(3);
    auto victim = make<Clip>(3);
    bool victimRan = false;
    victim->addFrameScript(2, [&] { victimRan = true; });
    std::weak_ptr<DisplayObject> watch = victim;
    // The test's own pointer is the victim's only owner, as it was never put on the display list.
    // Resetting it destroys the clip right here, in the middle of the advance.
    killer->addFrameScript(2, [&] { victim.reset(); });
    tick();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(victimRan);
    EXPECT_EQ(killer->currentFrame(), 2);
}

// Wrapping from the last frame to the first is no move when both are the same frame, so the script
// does not run, though the clip is playing. Code that must run on every tick belongs in an
// enter-frame listener instead.
TEST_F(CoreAdvance, AOneFrameClipNeverReenters) {
    int runs = 0;
    auto still = make<Clip>(1);
    still->addFrameScript(1, [&] { ++runs; });
    tick(3);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(still->currentFrame(), 1);
}

// ---------------------------------------------------------------------------------------------------------
// Lifetime of the display list

using CoreLifetime = Core;

// A child does not own its parent, and only refers back to it. When a container dies before its
// children, it has to clear that link, or parent() and the calls that climb the tree would follow
// a dead pointer.
TEST_F(CoreLifetime, AChildHeldElsewhereForgetsAContainerThatIsGone) {
    auto kept = box("kept", 10, 10, 10, 10);
    auto keptInner = group("keptInner");
    keptInner->addChild(box("leaf", 0, 0, 5, 5));
    {
        auto outer = group("outer");
        auto middle = group("middle");
        middle->addChild(kept);
        middle->addChild(keptInner);
        outer->addChild(middle);
        stage().addChild(outer);
        ASSERT_TRUE(kept->onStage());
        // The stage owns what is added to it, so outer has to come off before the block ends,
        // otherwise the containers would live on and nothing would be tested.
        stage().removeChild(outer.get());
    }  // outer and middle die here; the children held above live on
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_FALSE(kept->onStage());
    EXPECT_FALSE(kept->visibleOnStage());
    // With no parent left, the bounds come from the box's own x of 10 alone. Asking for them is
    // still allowed on an object that is off the stage.
    EXPECT_EQ(kept->boundsOnStage().x, 10) << "its own transform only";
    EXPECT_EQ(keptInner->parent(), nullptr);
    EXPECT_EQ(keptInner->childAt(0)->parent(), keptInner.get()) << "its own children still know it";
    auto again = group("again");
    again->addChild(kept);  // and it can be placed anew
    EXPECT_EQ(kept->parent(), again.get());
}

// ---------------------------------------------------------------------------------------------------------
// Hit testing

using CoreHit = Core;

// Each row builds a small scene on an empty stage and asks which object lies under one point.
// Later children lie above earlier ones, and a point that hits nothing gives the stage itself,
// never null.
TEST_F(CoreHit, TheInnermostVisibleEnabledObjectUnderThePointIsHit) {
    struct Case {
        const char* what;
        std::function<void(Stage&)> build;
        // In stage coordinates. The point is chosen so that ignoring the rule named in the row
        // would give a different target.
        Point at;
        const char* target;  // "" is the stage
    };
    const Case cases[] = {
        {"the top of two overlapping objects",
         [](Stage& s) {
             s.addChild(box("low", 100, 100, 100, 100));
             s.addChild(box("high", 150, 150, 100, 100));
         },
         {175, 175}, "high"},
        {"the lower one where only it is",
         [](Stage& s) {
             s.addChild(box("low", 100, 100, 100, 100));
             s.addChild(box("high", 150, 150, 100, 100));
         },
         {110, 110}, "low"},
        {"nothing there: the stage", [](Stage& s) { s.addChild(box("a", 100, 100, 10, 10)); }, {300, 300}, ""},
        {"a hidden object is passed over",
         [](Stage& s) {
             s.addChild(box("low", 100, 100, 100, 100));
             // addChild returns the child it was given, so a flag can be set in the same
             // statement.
             s.addChild(box("high", 100, 100, 100, 100))->visible = false;
         },
         {150, 150}, "low"},
        {"children of a hidden container are never hit",
         [](Stage& s) {
             s.addChild(box("low", 100, 100, 100, 100));
             auto g = group("g");
             g->addChild(box("inner", 100, 100, 100, 100));
             g->visible = false;
             s.addChild(g);
         },
         {150, 150}, "low"},
        {"mouseEnabled false is passed over to what lies below",
         [](Stage& s) {
             s.addChild(box("low", 100, 100, 100, 100));
             s.addChild(box("label", 100, 100, 100, 100))->mouseEnabled = false;
         },
         {150, 150}, "low"},
        {"alpha 0 is still hit",
         [](Stage& s) {
             s.addChild(box("low", 100, 100, 100, 100));
             // Alpha affects only drawing. A transparent shape therefore works as a tap area; to
             // let taps through, use visible or mouseEnabled.
             s.addChild(box("clear", 100, 100, 100, 100))->alpha = 0;
         },
         {150, 150}, "clear"},
        {"the innermost of nested objects",
         [](Stage& s) {
             auto row = group("row", 50, 50);
             // The button starts at 50 + 10 = 60, so its face covers 60 to 100 both ways, and (70,
             // 70) also lies on rowBack. The face wins since the button was added after rowBack.
             auto btn = group("btn", 10, 10);
             btn->addChild(box("face", 0, 0, 40, 40));
             row->addChild(box("rowBack", 0, 0, 200, 60));
             row->addChild(btn);
             s.addChild(row);
         },
         {70, 70}, "face"},
        {"mouseChildren false: the container is the target",
         [](Stage& s) {
             auto btn = group("Skip", 100, 100);
             // Taps anywhere on the children are credited to the container, so listeners on it see
             // themselves as the target rather than the face.
             btn->mouseChildren = false;
             btn->addChild(box("face", 0, 0, 80, 40));
             s.addChild(btn);
         },
         {120, 120}, "Skip"},
        {"mouseChildren false: its label, though not enabled itself, still counts",
         [](Stage& s) {
             auto btn = group("Skip", 100, 100);
             btn->mouseChildren = false;
             btn->addChild(box("face", 0, 0, 80, 40));
             // The label covers x 200 to 240, clear of the face, which ends at 180. The point
             // (220, 120) is on the label alone, which shows that with mouseChildren off a child
             // lends its area whatever its own mouseEnabled says.
             btn->addChild(box("label", 100, 0, 40, 40))->mouseEnabled = false;
             s.addChild(btn);
         },
         {220, 120}, "Skip"},
        {"mouseChildren false and mouseEnabled false: passed over",
         [](Stage& s) {
             s.addChild(box("low", 100, 100, 100, 100));
             auto btn = group("btn", 100, 100);
             btn->mouseChildren = false;
             // With both flags off, neither the children nor the container can be a target, so the
             // search goes on to what lies beneath.
             btn->mouseEnabled = false;
             btn->addChild(box("face", 0, 0, 80, 40));
             s.addChild(btn);
         },
         {120, 120}, "low"},
        {"a container that is not enabled still lets its children be hit",
         [](Stage& s) {
             auto bac = group("bac", 100, 100);
             // The flag speaks for the container alone and is not handed down: the arrow inside is
             // still found.
             bac->mouseEnabled = false;
             bac->addChild(box("arrow", 0, 0, 50, 50));
             s.addChild(bac);
         },
         {120, 120}, "arrow"},
        {"scale: inside the scaled area",
         [](Stage& s) {
             auto b = box("big", 200, 100, 10, 10);
             // Scaling by 10 stretches the box from 10 to 100, so it covers 200 to 300 by 100 to
             // 200. The point (290, 190) is hit only if the scale is taken into account.
             b->scaleX = b->scaleY = 10;
             s.addChild(b);
         },
         {290, 190}, "big"},
        {"scale: outside the scaled area",
         [](Stage& s) {
             auto b = box("small", 200, 100, 100, 100);
             // Halved, the box ends at x 250. The point at 260 would be inside the unscaled one.
             b->scaleX = b->scaleY = 0.5;
             s.addChild(b);
         },
         {260, 140}, ""},
        {"rotation: inside the turned area",
         [](Stage& s) {
             auto b = box("bar", 500, 100, 100, 20);
             b->rotation = 90;  // now covers x 480..500, y 100..200
             s.addChild(b);
         },
         {490, 180}, "bar"},
        {"rotation: where it was before turning",
         [](Stage& s) {
             auto b = box("bar", 500, 100, 100, 20);
             // Tests the area the bar covered before turning, 500 to 600 by 100 to 120, which must
             // now be free.
             b->rotation = 90;
             s.addChild(b);
         },
         {550, 110}, ""},
        {"transforms of every ancestor",
         [](Stage& s) {
             auto outer = group("outer", 100, 300);
             outer->scaleX = outer->scaleY = 2;
             outer->addChild(box("inner", 10, 10, 20, 20));  // stage 120..160, 320..360
             s.addChild(outer);
         },
         {150, 350}, "inner"},
        {"transforms of every ancestor: outside",
         [](Stage& s) {
             auto outer = group("outer", 100, 300);
             // The inner box starts at 100 + 2 x 10 = 120 on the stage. The point (115, 315) is at
             // local 7.5, just short of the box's 10, though past the container's own origin.
             outer->scaleX = outer->scaleY = 2;
             outer->addChild(box("inner", 10, 10, 20, 20));
             s.addChild(outer);
         },
         {115, 315}, ""},
        {"an object scaled to nothing takes no taps",
         [](Stage& s) {
             auto b = make<Shape>();
             b->name = "flat";
             b->x = 400;
             b->y = 400;
             b->rect(-50, -50, 100, 100, Paint::solid(rgb(0xFF)));
             // A scale of 0 cannot be inverted to take the point into local coordinates. The
             // rectangle lies around its origin on purpose: if a failed inverse gave local (0, 0),
             // every point of the stage would count as a hit. The container row below tests the
             // same along y.
             b->scaleX = 0;
             s.addChild(b);
         },
         {100, 100}, ""},
        {"a container scaled to nothing takes no taps",
         [](Stage& s) {
             auto g = group("flat", 400, 400);
             g->scaleY = 0;
             g->addChild(box("inner", -50, -50, 100, 100));
             s.addChild(g);
         },
         {30, 600}, ""},
        {"outside the stage: an object waiting off screen is out of reach",
         [](Stage& s) { s.addChild(box("offLeft", -400, 100, 300, 300)); },
         {-250, 250}, ""},
        {"outside the stage: below it, where an object reaches past its edge",
         [](Stage& s) { s.addChild(box("tall", 100, 500, 100, 400)); },
         {150, 700}, ""},
        {"the stage's last column is still on it",
         [](Stage& s) { s.addChild(box("edge", 900, 0, 100, 100)); },
         {959.5, 50}, "edge"},
        {"its first column past the edge is not",
         [](Stage& s) { s.addChild(box("edge", 900, 0, 100, 100)); },
         {960, 50}, ""},
        {"an empty shape takes no taps, not even at its origin",
         [](Stage& s) {
             // Nothing is drawn into this shape, so it has no area. Treating its empty bounds as a
             // point at the origin would make (300, 300) a hit.
             auto e = make<Shape>();
             e->name = "empty";
             e->x = 300;
             e->y = 300;
             s.addChild(e);
         },
         {300, 300}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshRuntime();
        c.build(stage());
        DisplayObject* hit = stage().objectUnder(c.at);
        ASSERT_NE(hit, nullptr);
        // The stage is recognised by address and written as an empty string, so the table does not
        // depend on the name the stage has.
        EXPECT_EQ(hit == &stage() ? std::string() : hit->name, c.target);
    }
}

// An image that cannot be loaded still gives a usable object: it reports loaded() as false, has no
// area, and can be placed on the stage without harm.
TEST_F(CoreHit, AMissingBitmapTakesNoTaps) {
    // A name not asked for before: a missing image is reported once, when first asked for.
    static int attempt = 0;
    // The process id and the counter together give a new name on each run of this test, including
    // repeats within one process. With a fixed name, a repeat would find the image already
    // reported and the check on the message would fail.
    const std::string file = "images/no-such-image-" + std::to_string(getpid()) + "-" + std::to_string(++attempt);
    ::testing::internal::CaptureStderr();
    auto b = make<Bitmap>(file);
    auto again = make<Bitmap>(file);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(b->loaded());
    EXPECT_FALSE(again->loaded());
    EXPECT_NE(err.find(file), std::string::npos);
    // Two bitmaps ask for the same file, but at most one line may come out, since the report is
    // made per name and not per object.
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1);
    b->x = 200;
    b->y = 200;
    stage().addChild(b);
    EXPECT_EQ(stage().objectUnder({200, 200}), &stage());
}

// The file's kind has to be checked before it is read. Opening a FIFO for reading normally waits
// until something opens it for writing, so a loader that just opened the path would hang the
// display.
TEST_F(CoreHit, AnImageThatIsNoPngFileIsRefusedAtOnceAndTakesNoTaps) {
    fs::path dir = scratch();
    // A folder that is named like an image. This call also creates the images folder that the FIFO
    // and the text file below need.
    fs::create_directories(dir / "images" / "folder.png");
    ASSERT_EQ(::mkfifo((dir / "images" / "fifo.png").c_str(), 0600), 0);
    { std::ofstream(dir / "images" / "text.png") << "not an image"; }
    // Image names are relative to the application folder, so this has to be set before the first
    // bitmap is made.
    setAppDir(dir.string());
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"images/fifo.png", "not a regular file"},
        {"images/folder.png", "not a regular file"},
        {"images/text.png", "image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::shared_ptr<Bitmap> b;
        ::testing::internal::CaptureStderr();
        // The image is read while the bitmap is constructed, so the construction is what gets
        // wrapped. A blocked read is noted as a failure without leaving the function, so the
        // capture of stderr is still closed below.
        if (!finishesWithoutBlocking([&] { b = make<Bitmap>(c.file); }, (dir / c.file).string()))
            ADD_FAILURE() << "the image read blocked";
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(b->loaded());
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.file), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        b->x = 100;
        b->y = 100;
        stage().addChild(b);
        // Bitmaps of earlier rows are still on the stage at this same point, as the runtime is not
        // renewed here; none of them may take the tap.
        EXPECT_EQ(stage().objectUnder({100, 100}), &stage());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Event dispatch

// stage > root > row > btn, each with a listener in every phase it can see, logging "name:phase".
struct Tree {
    // The button covers 110 to 160 on the stage: the row's 100 plus its own 10, and 50 wide. The
    // pointers are owned by the test as well as by the tree, which matters where a test wants an
    // object destroyed.
    std::shared_ptr<Container> root = group("root"), row = group("row", 100, 100);
    std::shared_ptr<Shape> btn = box("btn", 10, 10, 50, 50);
    Log log;
    // Attaches to the stage that is current now. In a loop that calls freshRuntime(), the Tree
    // must be built after that call.
    Tree() {
        Runtime::current().loop().stage().addChild(root);
        root->addChild(row);
        row->addChild(btn);
    }
    // The returned listener writes into this Tree's log, so the Tree must stay in place and
    // outlive every dispatch that can reach it.
    std::function<void(Event&)> logger(const std::string& name) {
        return [this, name](Event& e) {
            // Indexed by the numeric value of the event's phase, so the order of these names has
            // to match that of the enumeration.
            static const char* phases[] = {"none", "capture", "target", "bubble"};
            log.push_back(name + ":" + phases[static_cast<int>(e.phase)]);
        };
    }
    void listenEverywhere(const char* type) {
        DisplayObject* nodes[] = {&Runtime::current().loop().stage(), root.get(), row.get(), btn.get()};
        for (DisplayObject* n : nodes) {
            std::string name = n->name.empty() ? "stage" : n->name;
            // The button gets both listeners like the others, but its capture one is silent when
            // the button is the target; it adds a single "btn:target" line through the other.
            n->addEventListener(type, "capture", logger(name), true);
            n->addEventListener(type, "bubble", logger(name));
        }
    }
    static constexpr double bx = 130, by = 130;  // a point on btn
};

using CoreEvents = Core;

// The whole path for one click: capture from the stage down, the target once, then bubbling back
// up. The extra listener on the row checks that target stays the button all the way while
// currentTarget is the object being served.
TEST_F(CoreEvents, ClickGoesDownFromTheStageToTheTargetAndBackUp) {
    Tree t;
    t.listenEverywhere(ev::Click);
    std::vector<std::pair<DisplayObject*, DisplayObject*>> targets;
    t.row->addEventListener(ev::Click, "check", [&](Event& e) { targets.emplace_back(e.target, e.currentTarget); });
    tapAt(Tree::bx, Tree::by);
    EXPECT_EQ(t.log, (Log{"stage:capture", "root:capture", "row:capture", "btn:target", "row:bubble",
                          "root:bubble", "stage:bubble"}));
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].first, t.btn.get());
    EXPECT_EQ(targets[0].second, t.row.get());
}

// A plain stop still lets the remaining listeners of the same object and phase run; an immediate
// stop cuts them off as well. Nothing further along the path is called in either case.
TEST_F(CoreEvents, StopPropagationEndsTheDispatchAfterTheCurrentObject) {
    // Every object has two listeners per phase, "x" then "x+"; with no stop the click reaches them all:
    const Log everything = {"stage:capture", "stage:capture+", "root:capture", "root:capture+",
                            "row:capture",   "row:capture+",   "btn:target",   "btn:target+",
                            "row:bubble",    "row:bubble+",    "root:bubble",  "root:bubble+",
                            "stage:bubble",  "stage:bubble+"};
    struct Case {
        const char* where;  // the first listener of this object and phase stops the event
        bool immediate;     // ...and the second one on the same object is skipped too
    };
    const Case cases[] = {{"stage:capture", false}, {"root:capture", false}, {"row:capture", true},
                          {"btn:target", false},    {"btn:target", true},    {"row:bubble", false},
                          {"stage:bubble", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.where) + (c.immediate ? " immediate" : ""));
        freshRuntime();
        Tree t;
        DisplayObject* nodes[] = {&stage(), t.root.get(), t.row.get(), t.btn.get()};
        for (DisplayObject* n : nodes) {
            std::string name = n->name.empty() ? "stage" : n->name;
            for (bool capture : {true, false}) {
                // The label this listener logs, which is also compared with the row's stopping
                // place. "btn:capture" can arise here but is in neither table, as capture
                // listeners do not run at the target.
                std::string me = name + (capture ? ":capture" : (n == t.btn.get() ? ":target" : ":bubble"));
                // The lambdas copy what they capture. Taking the log by pointer makes them share
                // the one in the Tree; capturing the log itself would give each listener a private
                // copy.
                Log* log = &t.log;
                bool stops = me == c.where;
                bool immediate = c.immediate;
                n->addEventListener(ev::Click, "first", [=](Event& e) {
                    log->push_back(me);
                    if (stops) immediate ? e.stopImmediatePropagation() : e.stopPropagation();
                }, capture);
                n->addEventListener(ev::Click, "second", [=](Event&) { log->push_back(me + "+"); }, capture);
            }
        }
        tapAt(Tree::bx, Tree::by);
        // The expected log is a prefix of the full one, ending after the first listener's line, or
        // after the second's for a plain stop. For "row:capture", at index 4 and immediate, that
        // is 5 lines; for "root:capture", at index 2 and plain, it is 4.
        auto last = std::find(everything.begin(), everything.end(), c.where) + (c.immediate ? 1 : 2);
        EXPECT_EQ(t.log, Log(everything.begin(), last));
    }
}

// Listeners are looked up when an object's turn comes, not when the click starts. An addition is
// therefore seen in the same click if its object is still ahead on the path, but not on the object
// being served at that moment.
TEST_F(CoreEvents, AListenerAddedToAnAncestorDuringTheClickIsCalledForThatClick) {
    Tree t;
    int rootCalls = 0, btnLateCalls = 0;
    t.btn->addEventListener(ev::Click, "attach", [&](Event&) {
        // The root bubbles after the button, so this one is reached in the same click. The second
        // tap adds it again under the same key, which changes nothing: the count goes from 1 to 2,
        // not 3.
        t.root->addEventListener(ev::Click, "late", [&](Event&) { ++rootCalls; });
        // On the object whose listeners run now, a new listener waits for the next event.
        t.btn->addEventListener(ev::Click, "lateOnTarget", [&](Event&) { ++btnLateCalls; });
    });
    // Added during the capture phase, to the target: its turn comes later in this same click.
    int targetCalls = 0;
    stage().addEventListener(ev::Click, "attachToTarget", [&](Event& e) {
        // The target is already known during capture, so a listener can be put on it before the
        // event arrives there.
        e.target->addEventListener(ev::Click, "fromCapture", [&](Event&) { ++targetCalls; });
    }, true);
    tapAt(Tree::bx, Tree::by);
    EXPECT_EQ(rootCalls, 1);
    EXPECT_EQ(btnLateCalls, 0);
    EXPECT_EQ(targetCalls, 1);
    tapAt(Tree::bx, Tree::by);
    EXPECT_EQ(rootCalls, 2) << "added once: keyed";
    EXPECT_EQ(btnLateCalls, 1);
}

// Removal takes effect at once, both for a later listener on the same object and for one further
// up the path. "btn c" must still run: taking "b" out from between must not make the loop skip its
// neighbour.
TEST_F(CoreEvents, AListenerRemovedBeforeItsTurnIsSkipped) {
    Tree t;
    t.btn->addEventListener(ev::Click, "a", [&](Event&) {
        t.log.push_back("btn a");
        t.btn->removeEventListener(ev::Click, "b");
        t.root->removeEventListener(ev::Click, "r");
        stage().removeEventListener(ev::Click, "s", true);  // already ran: nothing to undo
    });
    t.btn->addEventListener(ev::Click, "b", [&](Event&) { t.log.push_back("btn b"); });
    t.btn->addEventListener(ev::Click, "c", [&](Event&) { t.log.push_back("btn c"); });
    t.root->addEventListener(ev::Click, "r", [&](Event&) { t.log.push_back("root r"); });
    // A capture listener on the stage, so it runs before the button's and its later removal cannot
    // change this log.
    stage().addEventListener(ev::Click, "s", [&](Event&) { t.log.push_back("stage s"); }, true);
    stage().addEventListener(ev::Click, "end", [&](Event&) { t.log.push_back("stage end"); });
    tapAt(Tree::bx, Tree::by);
    EXPECT_EQ(t.log, (Log{"stage s", "btn a", "btn c", "stage end"}));
}

// A handler may take its own object off the stage, and even drop the last outside reference to it.
// The path is settled when the dispatch begins and its objects are kept alive until it ends, so
// the remaining listeners run on live objects, parents included.
TEST_F(CoreEvents, RemovingTheTargetOrItsParentDuringItsOwnClickLeavesThePathRunning) {
    for (const char* removed : {"btn", "row"}) {
        SCOPED_TRACE(removed);
        freshRuntime();
        auto t = std::make_unique<Tree>();
        std::weak_ptr<DisplayObject> btnWatch = t->btn, rowWatch = t->row;
        const bool removeRow = std::string(removed) == "row";
        Log& log = t->log;
        // The lambda cannot copy the unique pointer, so it uses a plain one. That is valid because
        // the Tree itself lives to the end of this pass; only its button and row are let go.
        Tree* tp = t.get();
        t->btn->addEventListener(ev::Click, "remove", [&log, tp, removeRow](Event& e) {
            log.push_back("btn remove");
            // Taking the object off the tree needs its pointer, so this comes before the resets
            // below.
            if (removeRow) tp->root->removeChild(tp->row.get());
            else tp->row->removeChild(tp->btn.get());
            // Nothing else holds them now but the dispatch.
            tp->btn.reset();
            tp->row.reset();
            EXPECT_NE(e.target, nullptr);
        });
        t->btn->addEventListener(ev::Click, "after", [&log](Event& e) {
            log.push_back(std::string("btn after, on stage: ") + (e.target->onStage() ? "yes" : "no"));
        });
        t->row->addEventListener(ev::Click, "bubble", [&log](Event&) { log.push_back("row bubble"); });
        t->root->addEventListener(ev::Click, "bubble", [&log](Event&) { log.push_back("root bubble"); });
        stage().addEventListener(ev::Click, "bubble", [&log](Event&) { log.push_back("stage bubble"); });
        tapAt(Tree::bx, Tree::by);
        EXPECT_EQ(log, (Log{"btn remove", "btn after, on stage: no", "row bubble", "root bubble", "stage bubble"}));
        EXPECT_TRUE(btnWatch.expired()) << "released once the dispatch ended";
        // When only the button is removed, the root still owns the row, so the row is required to
        // be gone only when it was the one removed.
        EXPECT_TRUE(rowWatch.expired() || !removeRow);
        // The next tap there finds nothing but the stage.
        log.clear();
        tapAt(Tree::bx, Tree::by);
        // With the button gone, the row has nothing left to hit at this point, so even where it is
        // still on the stage the tap goes to the stage.
        EXPECT_EQ(log, (Log{"stage bubble"}));
    }
}

// A click is given only if the press and the release find the same object. The points may differ:
// (150, 150) and (120, 180) are both on a. The stage counts as an object too, so two points on its
// empty area make a click on the stage.
TEST_F(CoreEvents, AClickNeedsPressAndReleaseOverTheSameObject) {
    struct Case {
        const char* what;
        Point down, up;
        bool removeOnPress;
        Log clicks;
    };
    // a at 100..200, b at 300..400 (both y 100..200)
    const Case cases[] = {
        {"press and release on a", {150, 150}, {120, 180}, false, {"a"}},
        {"press on a, release on b", {150, 150}, {350, 150}, false, {}},
        {"press on a, release on the stage", {150, 150}, {600, 600}, false, {}},
        {"press on the stage, release on a", {600, 600}, {150, 150}, false, {}},
        {"press and release on the stage", {600, 600}, {610, 600}, false, {"stage"}},
        {"a removed by its own press", {150, 150}, {150, 150}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshRuntime();
        auto a = box("a", 100, 100, 100, 100);
        auto b = box("b", 300, 100, 100, 100);
        stage().addChild(a);
        stage().addChild(b);
        Log clicks, ups;
        stage().addEventListener(ev::Click, "log", [&](Event& e) {
            clicks.push_back(e.target == &stage() ? "stage" : e.target->name);
        });
        stage().addEventListener(ev::MouseUp, "log", [&](Event&) { ups.push_back("up"); });
        if (c.removeOnPress)
            a->addEventListener(ev::MouseDown, "vanish", [&](Event&) { stage().removeChild(a.get()); });
        // Press and release come in separate ticks, so the pressed object has to be remembered
        // from one tick to the next. In the last row it has left the stage by then, and the
        // release at the same point finds the stage instead.
        pointer(InputEvent::Down, c.down.x, c.down.y);
        tick();
        pointer(InputEvent::Up, c.up.x, c.up.y);
        tick();
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(ups, (Log{"up"})) << "the stage hears every release";
    }
}

// Input beside the stage is still delivered, but to the stage alone, whatever objects lie out
// there. A drag should therefore listen for moves and the release on the stage and not on the
// dragged object, as is done here.
TEST_F(CoreEvents, PointerEventsOutsideTheStageReachOnlyTheStageAndAReleaseThereEndsADrag) {
    // An object waiting off screen to the left, and a knob on the stage that follows drags.
    auto waiting = box("waiting", -300, 0, 300, 640);
    auto knob = box("knob", 100, 100, 40, 40);
    Log log;
    // The cast gives both pointers one common type, which a braced list in a loop needs.
    for (auto* o : {static_cast<DisplayObject*>(waiting.get()), static_cast<DisplayObject*>(knob.get())})
        for (const char* type : {ev::MouseDown, ev::MouseMove, ev::MouseUp, ev::Click})
            o->addEventListener(type, "log", [&log, o, type](Event&) { log.push_back(o->name + ":" + type); });
    bool dragging = false;
    knob->addEventListener(ev::MouseDown, "grab", [&](Event&) { dragging = true; });
    stage().addEventListener(ev::MouseMove, "drag", [&](Event& e) {
        if (dragging) log.push_back("stage:move " + std::to_string(static_cast<int>(e.stageX)));
    });
    stage().addEventListener(ev::MouseUp, "drop", [&](Event& e) {
        log.push_back("stage:up " + std::to_string(static_cast<int>(e.stageX)));
        dragging = false;
    });
    stage().addChild(waiting);
    stage().addChild(knob);

    // The waiting box covers x -300 to 0, so this point does lie on it. The stage has no press
    // listener here, so only the release shows in the log.
    tapAt(-150, 300);  // in the bar beside the stage, over the waiting object
    EXPECT_EQ(log, (Log{"stage:up -150"})) << "nothing off the stage is pressed or clicked";
    log.clear();

    // The whole drag is queued for one tick. The press at (120, 120) is on the knob and sets
    // dragging before the move is dispatched, so the move to -50 is already seen as part of the
    // drag.
    pointer(InputEvent::Down, 120, 120);
    pointer(InputEvent::Move, -50, 120);
    pointer(InputEvent::Up, -80, 120);
    tick();
    EXPECT_EQ(log, (Log{"knob:mouseDown", "stage:move -50", "stage:up -80"}));
    EXPECT_FALSE(dragging) << "a release beside the stage still ends the drag";
}

// A listener is identified by event type, key and phase. Adding one under a key in use keeps the
// earlier callback and ignores the new one, so to change a callback it has to be removed first.
TEST_F(CoreEvents, ListenersAreKnownByTheirKey) {
    auto o = box("o", 0, 0, 10, 10);
    stage().addChild(o);
    Log log;
    o->addEventListener(ev::Click, "onTap", [&](Event&) { log.push_back("first"); });
    o->addEventListener(ev::Click, "onTap", [&](Event&) { log.push_back("again"); });
    o->addEventListener(ev::Click, "other", [&](Event&) { log.push_back("other"); });
    o->addEventListener(ev::Click, "onTap", [&](Event&) { log.push_back("capture"); }, true);
    tapAt(5, 5);
    EXPECT_EQ(log, (Log{"first", "other"})) << "one per key and phase; capture ones do not run at the target";
    EXPECT_TRUE(o->hasListener(ev::Click, "onTap", true));
    o->removeEventListener(ev::Click, "onTap");
    EXPECT_FALSE(o->hasListener(ev::Click, "onTap"));
    EXPECT_TRUE(o->hasListener(ev::Click, "onTap", true)) << "removal is per phase";
    log.clear();
    tapAt(5, 5);
    EXPECT_EQ(log, (Log{"other"}));

    // Enter-frame listeners too.
    auto& broadcast = Runtime::current().enterFrame();
    // The count is compared with its value at the start, so the check does not depend on other
    // enter-frame listeners being absent.
    const size_t before = broadcast.size();
    int frames = 0;
    // Adding the same key three times, as code that runs on each entry to a frame might, gives one
    // call per tick: two ticks count 2, not 6.
    for (int i = 0; i < 3; ++i) o->addEventListener(ev::EnterFrame, "step", [&](Event&) { ++frames; });
    EXPECT_EQ(broadcast.size(), before + 1);
    tick(2);
    EXPECT_EQ(frames, 2);
    o->removeEventListener(ev::EnterFrame, "step");
    EXPECT_EQ(broadcast.size(), before);
    tick();
    EXPECT_EQ(frames, 2);
}

// Order follows the adding of listeners, b, a, c, and not the making of the objects. During a
// broadcast, a removal counts at once while an addition waits for the next one.
TEST_F(CoreEvents, EnterFrameRunsInOrderAddedAndChangesTakeEffectSafely) {
    Log log;
    auto a = box("a", 0, 0, 1, 1), b = box("b", 0, 0, 1, 1), c = box("c", 0, 0, 1, 1);
    // Not on the display list: enter-frame reaches every object wherever it is.
    b->addEventListener(ev::EnterFrame, "x", [&](Event&) {
        log.push_back("b");
        // c is last in line, so it loses its turn in this very broadcast and does not appear even
        // in the first log.
        c->removeEventListener(ev::EnterFrame, "x");  // not reached yet: skipped from now on
        a->addEventListener(ev::EnterFrame, "late", [&](Event&) { log.push_back("a late"); });  // next tick
    });
    a->addEventListener(ev::EnterFrame, "x", [&](Event&) { log.push_back("a"); });
    c->addEventListener(ev::EnterFrame, "x", [&](Event&) { log.push_back("c"); });
    tick();
    EXPECT_EQ(log, (Log{"b", "a"}));
    log.clear();
    tick();
    EXPECT_EQ(log, (Log{"b", "a", "a late"}));
    // An object that is gone takes its listeners with it, even in the middle of a broadcast.
    log.clear();
    auto d = box("d", 0, 0, 1, 1);
    c->addEventListener(ev::EnterFrame, "kill", [&](Event&) {
        log.push_back("c");
        // This is the only owner of d, which dies while the broadcast still has its listener
        // ahead. That entry must be skipped and dropped, which the size check below confirms.
        d.reset();  // its listener comes later in this same broadcast
    });
    d->addEventListener(ev::EnterFrame, "x", [&](Event&) { log.push_back("d"); });
    const size_t listening = Runtime::current().enterFrame().size();
    tick();
    EXPECT_EQ(log, (Log{"b", "a", "a late", "c"}));
    EXPECT_EQ(Runtime::current().enterFrame().size(), listening - 1);
}

// Keys and lifecycle changes have no position and so go to the application object, not through the
// hit test. They share the one input queue, so they arrive in the order they were queued.
TEST_F(CoreEvents, KeysAndLifecycleGoToTheApplication) {
    Log log;
    auto& app = Runtime::current().application();
    app.addEventListener(ev::KeyDown, "core-test", [&](Event& e) {
        log.push_back(e.key == Key::Back ? "back" : "other key");
    });
    app.addEventListener(ev::Activate, "core-test", [&](Event&) { log.push_back("activate"); });
    app.addEventListener(ev::Deactivate, "core-test", [&](Event&) { log.push_back("deactivate"); });
    auto& loop = Runtime::current().loop();
    loop.queueInput({InputEvent::Activate});
    loop.queueInput({InputEvent::KeyDown, 0, 0, Key::Other});
    loop.queueInput({InputEvent::KeyDown, 0, 0, Key::Back});
    loop.queueInput({InputEvent::Deactivate});
    tick();
    // The callbacks refer to the local log, so they are taken off before it goes out of scope.
    for (const char* t : {ev::KeyDown, ev::Activate, ev::Deactivate}) app.removeEventListener(t, "core-test");
    EXPECT_EQ(log, (Log{"activate", "other key", "back", "deactivate"}));
}

// ---------------------------------------------------------------------------------------------------------
// The class library

using CoreLibrary = Core;

// Each create() runs the factory registered under the name, so callers own a new object every
// time. An unknown name gives null and no exception, which callers have to check.
TEST_F(CoreLibrary, CreatesByNameAndGivesNullForAnUnknownName) {
    auto& lib = ClassLibrary::instance();
    lib.add("CoreTestBox", [] { return box("made", 0, 0, 5, 5); });
    lib.add("CoreTestClip", [] { return make<Clip>(7); });
    EXPECT_EQ(lib.create("CoreTestNoSuchClass"), nullptr);
    EXPECT_FALSE(lib.has("CoreTestNoSuchClass"));
    auto one = lib.create("CoreTestBox"), two = lib.create("CoreTestBox");
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two) << "a fresh object every time";
    // create() returns the base type; the cast recovers the clip and is null if the factory made
    // something else.
    auto clip = std::dynamic_pointer_cast<Clip>(lib.create("CoreTestClip"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->totalFrames(), 7);
    auto names = lib.names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Other classes may be registered as well, so the list is searched for these two and not
    // compared as a whole.
    EXPECT_NE(std::find(names.begin(), names.end(), "CoreTestBox"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "CoreTestClip"), names.end());
    EXPECT_EQ(describeClass("CoreTestNoSuchClass").dump(), "null");
    EXPECT_EQ(describeClass("CoreTestClip").dump(),
              R"({"class":"CoreTestClip","frameCount":7,"labels":[],"texts":[]})");
}

// ---------------------------------------------------------------------------------------------------------
// JSON of the reports

using CoreJson = Core;

// Pins the exact text, since reports are compared as strings. Object keys keep the order in which
// they were first set.
TEST_F(CoreJson, ValuesAreWrittenAsStrictJson) {
    struct Case {
        Json value;
        const char* text;
    };
    // Numbers are rounded enough for 0.1 + 0.2 to read 0.3, and negative zero loses its sign.
    // Large integers are written in full. JSON has no form for NaN or infinity, so both become
    // null. Setting "b" a second time changes its value but leaves it in first place.
    const Case cases[] = {
        {Json(), "null"},
        {Json(true), "true"},
        {Json(3), "3"},
        {Json(-0.0), "0"},
        {Json(int64_t{1} << 40), "1099511627776"},
        {Json(0.1 + 0.2), "0.3"},
        {Json(1.6), "1.6"},
        {Json(-2.5e-7), "-2.5e-07"},
        {Json(1e300), "1e+300"},
        {Json(std::nan("")), "null"},
        {Json(HUGE_VAL), "null"},
        {Json("a \"b\" \\ c\n\t\x01"), R"("a \"b\" \\ c\n\t\u0001")"},
        {Json("\u0938\u0902"), "\"\u0938\u0902\""},  // UTF-8 passes through
        {Json::array(), "[]"},
        {Json::object(), "{}"},
        {Json::object().set("b", 1).set("a", Json::Array{1, "x", nullptr}).set("b", 2),
         R"({"b":2,"a":[1,"x",null]})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.dump(), c.text);
}

// Replacement works byte by byte, not once per broken sequence: a sequence cut off after two bytes
// gives two replacement characters. The next good character must survive, so decoding has to
// resume right after the bad byte.
TEST_F(CoreJson, StringsAreAlwaysValidUtf8WithEachBadByteReplaced) {
    const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        const char* what;
        std::string in, out;
    };
    const Case cases[] = {
        {"Latin-1 bytes", "caf\xE9 r\xE2ga", "caf" + bad + " r" + bad + "ga"},
        {"a stray continuation byte", "a\x80z", "a" + bad + "z"},
        {"a sequence cut off at the end", "ok\xE0\xA4", "ok" + bad + bad},
        {"a sequence cut off by a plain byte", "\xE0\xA4" "x", bad + bad + "x"},
        {"an overlong slash", "\xC0\xAF", bad + bad},
        {"an overlong three-byte form", "\xE0\x80\xAF", bad + bad + bad},
        {"a surrogate", "\xED\xA0\x80", bad + bad + bad},
        {"past U+10FFFF", "\xF4\x90\x80\x80", bad + bad + bad + bad},
        {"bytes never in UTF-8", "\xFE\xFF", bad + bad},
        {"well-formed sequences of every length pass", "A\xC3\xA9\xE0\xA4\xB8\xF0\x9F\x99\x8F\xF4\x8F\xBF\xBF",
         "A\xC3\xA9\xE0\xA4\xB8\xF0\x9F\x99\x8F\xF4\x8F\xBF\xBF"},
        {"a good sequence right after a bad byte", "\xFF\xE0\xA4\xB8", bad + "\xE0\xA4\xB8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Json(c.in).dump(), "\"" + c.out + "\"");
        // Keys come from data too, so they must go through the same cleaning as values.
        EXPECT_EQ(Json::object().set(c.in, 1).dump(), "{\"" + c.out + "\":1}") << "keys too";
    }
}

// ---------------------------------------------------------------------------------------------------------
// The scenario driver, end to end

// A small app: a root clip of two scenes that stops on the first frame of "Main", where a panel holds a
// button, a hidden shape and a half-transparent one; a knob that follows drags; a quit button.
struct SmallApp {
    // The callbacks set up in the constructor capture this, so the SmallApp has to stay in place
    // and outlive the scenario that is run on it.
    ClipPtr root = make<Clip>(4);
    int taps = 0, moves = 0;
    bool dragging = false;
    std::shared_ptr<Shape> knob = box("knob", 40, 500, 40, 40, rgb(0x00A000));

    explicit SmallApp(Stage& stage) {
        stage.backgroundColor = 0xFFFFFF;
        // The third number is a count: "Intro" is frames 1 and 2, "Main" is 3 and 4. The script on
        // frame 3 keeps the clip from reaching 4, so scenarios settle there after two ticks.
        root->setScenes({{"Intro", 1, 2}, {"Main", 3, 2}});
        root->addFrameScript(3, [this] { root->stop(); });
        // Counted from 0, so the panel exists on frames 3 and 4 only. That is why scenarios run
        // "frames 2" before they name anything in it.
        root->place(2, 3, [this] {
            auto panel = group("panel", 100, 50);
            // On the stage the button covers x 200 to 400 and y 100 to 200, the panel's (100, 50)
            // added to its own (100, 50). The pointer lines in the scenarios and the colour probes
            // rely on these numbers.
            auto btn = box("btn", 100, 50, 200, 100, rgb(0xFF0000));
            btn->addEventListener(ev::Click, "count", [this](Event&) { ++taps; });
            panel->addChild(btn);
            panel->addChild(box("secret", 400, 50, 100, 100, rgb(0x000000)))->visible = false;
            auto glass = box("glass", 400, 300, 200, 100, rgb(0x0000FF));
            glass->alpha = 0.5;
            panel->addChild(glass);
            return panel;
        });
        root->place(0, 3, [this] {
            auto turned = make<Shape>();
            turned->name = "turned";
            turned->x = 800;
            turned->y = 120;
            turned->rotation = 45;
            // A square about its own origin, turned by 45 degrees, so its tips lie about 56.6 from
            // (800, 120). The point (800, 70) is inside only after turning, and (765, 85) only
            // before; the shot is probed at both.
            turned->rect(-40, -40, 80, 80, Paint::solid(rgb(0x202080)));
            turned->circle(0, 0, 20, Paint::solid(rgb(0xFFFF00)));
            return turned;
        });
        // Builds the objects of frame 1. The knob and the quit button are added by code and stay
        // above the placed ones.
        root->finishPlacement();
        root->addChild(knob);
        knob->addEventListener(ev::MouseDown, "grab", [this](Event&) { dragging = true; });
        stage.addEventListener(ev::MouseMove, "drag", [this](Event& e) {
            if (!dragging) return;
            ++moves;
            // Half the knob's 40 is taken off, so its centre follows the pointer. A move to (260,
            // 420) puts it at (240, 400).
            knob->x = e.stageX - 20;
            knob->y = e.stageY - 20;
        });
        stage.addEventListener(ev::MouseUp, "drop", [this](Event&) { dragging = false; });
        auto quit = box("quit", 900, 580, 40, 40, rgb(0x444444));
        quit->addEventListener(ev::Click, "quit", [](Event&) { Runtime::current().application().exit(); });
        root->addChild(quit);
        stage.addChild(root);
        // Supplies only the application's own field. The driver's state line adds the root's frame
        // and scene after it.
        Runtime::current().reports().state = [this] { return Json::object().set("taps", taps); };
    }
};

struct ScenarioRun {
    // 0 when the run succeeds or the app exits, 1 when a command cannot be carried out, 2 when a
    // line is malformed.
    int status;
    std::string out, err;
};

ScenarioRun runScenarioCapturing(const std::string& text) {
    std::ostringstream out;
    ::testing::internal::CaptureStderr();
    int status = runScenarioText(text, out);
    // Braces evaluate from left to right, and the run is already over, so both streams are
    // complete. Fetching stderr also ends the capture, which is needed before the next one can
    // start.
    return {status, out.str(), ::testing::internal::GetCapturedStderr()};
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    // Pixels are stored row by row. There is no range check, so test the size of the image first;
    // an unreadable file gives one with no pixels.
    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

// Reads a PNG into opaque 0xAARRGGBB pixels; empty when unreadable.
Image readPng(const std::string& file) {
    Image img;
    // Cairo reports a failure through the surface's status and does not return null, so the
    // surface can be destroyed below in either case.
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        img.width = cairo_image_surface_get_width(s);
        img.height = cairo_image_surface_get_height(s);
        // Rows are found by the stride in bytes, which may be larger than four times the width.
        const int stride = cairo_image_surface_get_stride(s);
        const bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                uint32_t p = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
                // In cairo's format without alpha the top byte is undefined, so it is forced to
                // 255; otherwise equal colours could compare as different.
                img.argb.push_back(alpha ? p : (p | 0xFF000000u));
            }
    }
    cairo_surface_destroy(s);
    return img;
}

// The largest difference in any one channel, not a sum: 0xFF8080FF against 0xFF7E80FF is 2. The
// channels are made signed before subtracting, as unsigned values would wrap below zero.
int channelDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16, 24})
        d = std::max(d, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
    return d;
}

using CoreScenario = Core;

// Runs a whole script against exact output. It shows that state, tree and echo print one line
// each, that text after # is dropped, and that echo keeps the spaces inside its text but not those
// before it.
TEST_F(CoreScenario, FramesTapsAndReports) {
    SmallApp app(stage());
    ScenarioRun r = runScenarioCapturing(
        "# a comment line\n"
        "state\n"
        "frames 1\n"
        "state\n"
        "frames 5   # the root stops on frame 3\n"
        "state\n"
        "tap panel.btn\n"
        "tap panel.btn\n"
        "state\n"
        "tree panel.btn\n"
        "echo   all   done\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "{\"taps\":0,\"rootFrame\":1,\"scene\":\"Intro\"}\n"
              "{\"taps\":0,\"rootFrame\":2,\"scene\":\"Intro\"}\n"
              "{\"taps\":0,\"rootFrame\":3,\"scene\":\"Main\"}\n"
              "{\"taps\":2,\"rootFrame\":3,\"scene\":\"Main\"}\n"
              "{\"name\":\"btn\",\"class\":\"Shape\",\"x\":100,\"y\":50,\"scaleX\":1,\"scaleY\":1,\"rotation\":0,"
              "\"alpha\":1,\"visible\":true,\"bounds\":[200,100,200,100]}\n"
              "all   done\n");
    // One tick and five more make 6, and each tap takes one; the commands that only report take
    // none.
    EXPECT_EQ(Runtime::current().loop().tickCount(), 8);
}

TEST_F(CoreScenario, TreeDescribesClipsAndContainers) {
    SmallApp app(stage());
    ScenarioRun r = runScenarioCapturing("frames 2\ntree\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& t = r.out;
    // Searching backwards from position 0 can match only at the start, so this is a test of how
    // the line begins.
    EXPECT_EQ(t.rfind("{\"name\":\"\",\"class\":\"Clip\",", 0), 0u) << t;
    EXPECT_NE(t.find("\"currentFrame\":3,\"totalFrames\":4,\"children\":["), std::string::npos) << t;
    // Hidden objects are listed too, with their true bounds: 100 + 400 and 50 + 50. Only the
    // visible field tells them apart.
    EXPECT_NE(t.find("{\"name\":\"secret\",\"class\":\"Shape\",\"x\":400,\"y\":50,\"scaleX\":1,\"scaleY\":1,"
                     "\"rotation\":0,\"alpha\":1,\"visible\":false,\"bounds\":[500,100,100,100]}"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("\"name\":\"glass\",\"class\":\"Shape\",\"x\":400,\"y\":300,\"scaleX\":1,\"scaleY\":1,"
                     "\"rotation\":0,\"alpha\":0.5,"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("\"name\":\"turned\",\"class\":\"Shape\",\"x\":800,\"y\":120,\"scaleX\":1,\"scaleY\":1,"
                     "\"rotation\":45,"),
              std::string::npos)
        << t;
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 1) << "one line";
}

TEST_F(CoreScenario, BadLinesStopTheRunWithOneClearLine) {
    // Status 1: the app cannot do what the line asks. Status 2: the line itself is malformed.
    struct Case {
        const char* line;
        int status;
        const char* says;
    };
    // The ticks have an upper limit of 5000000, and 4294967296 checks that a number is not cut to
    // 32 bits, where it would become 0 and pass. Numbers must be used up to their last character,
    // so 12abc is refused, as are hexadecimal, infinite and undefined ones. An argument that turns
    // out to be a comment counts as absent.
    const Case cases[] = {
        {"tap panel.secret", 1, "object panel.secret is hidden"},
        {"tap panel.nothing", 1, "no object panel.nothing"},
        {"tap nowhere.at.all", 1, "no object nowhere.at.all"},
        {"press panel.secret", 1, "hidden"},
        {"tree panel.nothing", 1, "no object panel.nothing"},
        {"tap", 2, "tap wants a PATH"},
        {"tap panel.btn panel.btn", 2, "tap wants one PATH"},
        {"drag   # a path was meant here", 2, "drag wants a PATH"},
        {"drag panel.btn 10", 2, "drag wants PATH DX DY"},
        {"drag panel.btn 10 inf", 2, "drag wants PATH DX DY"},
        {"frames", 2, "frames wants a number"},
        {"frames ten", 2, "frames wants a number"},
        {"frames -3", 2, "frames wants a number"},
        {"frames 4294967296", 2, "from 0 to 5000000, not 4294967296"},
        {"frames 99999999999", 2, "not 99999999999"},
        {"frames 99999999999999999999999", 2, "frames wants a number"},
        {"frames 5000001", 2, "frames wants a number"},
        {"frames 1e3", 2, "not 1e3"},
        {"frames 12abc", 2, "not 12abc"},
        {"frames 0x10", 2, "frames wants a number"},
        {"frames +5", 2, "frames wants a number"},
        {"frames 2 3", 2, "frames wants a number"},
        {"down 10", 2, "down wants X Y"},
        {"down 10 20 30", 2, "down wants X Y"},
        {"move 10abc 20", 2, "move wants X Y"},
        {"up 10 nan", 2, "up wants X Y"},
        {"up 0x10 20", 2, "up wants X Y"},
        {"down 1e400 20", 2, "down wants X Y"},
        {"down 2000000 20", 2, "down wants X Y"},
        {"key", 2, "key wants one key name"},
        {"state now", 2, "state takes nothing"},
        {"shot", 2, "shot wants a file"},
        {"until", 2, "until wants FIELD VALUE"},
        {"until taps", 2, "until wants FIELD VALUE"},
        {"until taps 1 ten", 2, "until wants FIELD VALUE and at most a number of ticks"},
        {"until taps 1 -4", 2, "until wants FIELD VALUE"},
        {"until taps 1 5000001", 2, "until wants FIELD VALUE"},
        {"until taps 1 2 3", 2, "until wants FIELD VALUE"},
        {"fly away", 2, "unknown command fly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        freshRuntime();
        SmallApp app(stage());
        // The bad line is the third, which the message has to name. The lines around it show that
        // everything before it has run and nothing after it does.
        ScenarioRun r = runScenarioCapturing(std::string("frames 2\necho before\n") + c.line + "\necho after\n");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "before\n") << "the lines before ran, the lines after did not";
        EXPECT_EQ(Runtime::current().loop().tickCount(), 2) << "the bad line ran no tick";
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// "frames 0" runs nothing, 002 is plain decimal 2, and each of the three pointer lines takes a
// tick, 5 in all. The move is to (-15, 420), so the knob ends at -15 - 20 = -35 and 420 - 20 =
// 400. The release at (0.5, 400) moves nothing.
TEST_F(CoreScenario, NumbersInEveryWrittenFormAreTakenAsMeant) {
    SmallApp app(stage());
    ScenarioRun r = runScenarioCapturing(
        "frames 0\n"
        "frames 002\n"
        "down 60.5 520\n"  // on the knob
        "move -1.5e1 +4.2E2\n"
        "up .5 400.\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Runtime::current().loop().tickCount(), 5);
    EXPECT_EQ(app.knob->x, -35);
    EXPECT_EQ(app.knob->y, 400);
}

// Two of the three presses on the button end over it, hence two taps. The drag takes the knob by
// its centre from (60, 520) to (260, 420), which leaves its corner at (240, 400).
TEST_F(CoreScenario, DragAndSinglePointerEvents) {
    SmallApp app(stage());
    ScenarioRun r = runScenarioCapturing(
        "frames 2\n"
        "drag knob 200 -100\n"
        "down 250 150\n"  // on panel.btn: a press and, a tick later, a release there is a tap
        "up 260 160\n"
        "down 250 150\n"  // pressed there, released off it: no tap
        "move 700 600\n"
        "up 700 600\n"
        "press panel.btn\n"
        "up 300 150\n"
        "state\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(app.knob->x, 240);
    EXPECT_EQ(app.knob->y, 400);
    // The later "move 700 600" comes after the drag has ended and is not counted, so these moves
    // all come from the drag command.
    EXPECT_GE(app.moves, 3) << "the drag moves in steps";
    EXPECT_FALSE(app.dragging);
    EXPECT_EQ(r.out, "{\"taps\":2,\"rootFrame\":3,\"scene\":\"Main\"}\n");
}

// The field is tested before any tick is run, so a condition that already holds costs no time and
// passes even with a bound of 0. Values may be written with or without quotes.
TEST_F(CoreScenario, UntilRunsTicksTillAFieldHasTheValue) {
    SmallApp app(stage());
    ScenarioRun r = runScenarioCapturing(
        "until scene Main\n"  // the root reaches frame 3 in two ticks
        "echo main\n"
        "until scene \"Main\"\n"  // already so: no tick
        "until rootFrame 3 0\n"
        "until taps 0\n"
        "state\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "main\n{\"taps\":0,\"rootFrame\":3,\"scene\":\"Main\"}\n");
    EXPECT_EQ(Runtime::current().loop().tickCount(), 2);

    // At its bound it stops the run, saying what the field holds.
    struct Case {
        const char* line;
        int64_t ticks;
        const char* says;
    };
    // Without a number the bound is 240 ticks, ten seconds at 24 ticks a second. Strings are shown
    // quoted in the message, and a field that the state lacks is called missing but is waited for
    // all the same.
    const Case cases[] = {
        {"until taps 1 3", 3, "until taps 1: taps is still 0 after 3 ticks"},
        {"until scene Intro 5", 5, "until scene Intro: scene is still \"Main\" after 5 ticks"},
        {"until nothing 1 4", 4, "until nothing 1: nothing is still missing after 4 ticks"},
        {"until taps 1", 240, "until taps 1: taps is still 0 after 240 ticks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        freshRuntime();
        SmallApp again(stage());
        ScenarioRun bad = runScenarioCapturing(std::string("frames 2\n") + c.line + "\necho after\n");
        EXPECT_EQ(bad.status, 1);
        EXPECT_EQ(bad.out, "");
        // The two ticks of the first line plus the full bound: the run gives up only after using
        // every tick it was allowed.
        EXPECT_EQ(Runtime::current().loop().tickCount(), 2 + c.ticks);
        EXPECT_EQ(bad.err, std::string("scenario line 2: ") + c.says + "\n");
    }
}

// Leaving the app is a normal end with status 0. The tap takes tick 3, the exit is reported on
// standard output, and the remaining lines are not run.
TEST_F(CoreScenario, ExitEndsTheRunWithoutError) {
    SmallApp app(stage());
    ScenarioRun r = runScenarioCapturing("frames 2\ntap quit\necho never\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "exited at tick 3\n");
}

// The scene of SmallApp on frame 3, with a gradient and a bitmap besides, drawn by `shot`.
Image shootSmallApp(Stage& stage, const fs::path& dir, ScenarioRun& r) {
    // The app lives only until this function returns, so the scenario has to run here and not in
    // the caller.
    SmallApp app(stage);
    // A 40 x 40 image: its left half opaque magenta, its right half clear.
    fs::create_directories(dir / "images");
    // A new cairo surface is fully transparent, so painting the left half is enough to leave the
    // right half clear.
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(tile);
    cairo_set_source_rgb(cr, 1, 0, 1);
    cairo_rectangle(cr, 0, 0, 20, 40);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(tile, (dir / "images" / "tile.png").c_str());
    cairo_surface_destroy(tile);
    // Must come before the bitmap is made, since the image is looked up at that moment.
    setAppDir(dir.string());
    auto bitmap = make<Bitmap>("images/tile.png");
    bitmap->x = 600;
    bitmap->y = 520;
    app.root->addChild(bitmap);
    auto ramp = make<Shape>();
    ramp->x = 100;
    ramp->y = 300;
    // Covers x 100 to 400 and y 300 to 420. The outline of 4 straddles the edge, so the column at
    // x 100 shows the stroke and not the gradient.
    ramp->roundRect(0, 0, 300, 120, 20,
                    Paint::vertical(0, 120, {{0, rgb(0x000000)}, {1, rgb(0xFFFFFF)}}).withStroke(rgb(0x00C0C0), 4));
    app.root->addChild(ramp);
    // Nothing creates the "sub" folder beforehand; the shot command is expected to make it.
    const std::string file = (dir / "sub" / "scene.png").string();
    r = runScenarioCapturing("frames 2\nshot " + file + "\n");
    return readPng(file);
}

TEST_F(CoreScenario, ShotWritesTheStageAsItLooks) {
    ScenarioRun r;
    Image img = shootSmallApp(stage(), scratch(), r);
    // Checked together with the size before any pixel is read: after a failed run the image is
    // empty, and at() would read outside it.
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(img.width, 960);
    ASSERT_EQ(img.height, 640);
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    // The colours follow from the scene: blue at alpha 0.5 over white gives 0x80 in red and green,
    // and the ramp at y 306 is 6 / 120 = 5 percent of 255, about 0x0D. Points just inside and just
    // outside an edge come in pairs, to show shapes that are shifted or too large.
    const Probe probes[] = {
        {"background", 5, 5, 0xFFFFFFFF},
        {"the button", 300, 150, 0xFFFF0000},
        {"the button's far corner", 398, 198, 0xFFFF0000},
        {"just past the button", 402, 150, 0xFFFFFFFF},
        {"where the hidden shape is", 550, 150, 0xFFFFFFFF},
        {"half-transparent blue over white", 600, 400, 0xFF8080FF},
        {"the knob", 60, 520, 0xFF00A000},
        {"the turned square's centre, under its circle", 800, 120, 0xFFFFFF00},
        {"a corner of the turned square: turned away", 765, 85, 0xFFFFFFFF},
        {"the turned square's tip", 800, 70, 0xFF202080},
        {"the middle of the grey ramp", 250, 360, 0xFF808080},
        {"near the top of the ramp", 250, 306, 0xFF0D0D0D},
        {"the ramp's outline", 100, 360, 0xFF00C0C0},
        {"the ramp's rounded corner, outside it", 101, 301, 0xFFFFFFFF},
        {"the bitmap's opaque half", 610, 540, 0xFFFF00FF},
        {"the bitmap's clear half", 630, 540, 0xFFFFFFFF},
    };
    for (const auto& p : probes)
        EXPECT_LE(channelDistance(img.at(p.x, p.y), p.colour), 2)
            << p.what << std::hex << ": 0x" << img.at(p.x, p.y) << " wanted 0x" << p.colour;
}

// Compares the whole picture, where the probes above look only at chosen points. The reference is
// read from the source folder, so it is shared by every build.
TEST_F(CoreScenario, ShotMatchesTheReferenceImage) {
    const fs::path ref = fs::path(PELUMARA_SOURCE_DIR) / "tests/runtime/ref/core_scene.png";
    ScenarioRun r;
    fs::path dir = scratch();
    Image img = shootSmallApp(stage(), dir, r);
    ASSERT_EQ(r.status, 0) << r.err;
    const char* update = std::getenv("PELUMARA_UPDATE_REFS");
    // Any other value, like an unset variable, leaves the comparison on. The null check comes
    // first because getenv gives null when the variable is not set.
    if (update && std::string(update) == "1") {
        fs::create_directories(ref.parent_path());
        fs::copy_file(dir / "sub" / "scene.png", ref, fs::copy_options::overwrite_existing);
        // Skipping ends the test here, so a run that has just written the reference is not counted
        // as having passed against it.
        GTEST_SKIP() << "reference written: " << ref;
    }
    Image want = readPng(ref.string());
    ASSERT_EQ(want.width, img.width) << "missing or unreadable reference " << ref
                                     << " (PELUMARA_UPDATE_REFS=1 makes it)";
    // With both width and height equal, the two pixel arrays have the same length, which the
    // indexing below depends on.
    ASSERT_EQ(want.height, img.height);
    // Antialiased edges may differ a little between library versions; anything else is a real change.
    size_t off = 0;
    for (size_t i = 0; i < img.argb.size(); ++i)
        if (channelDistance(img.argb[i], want.argb[i]) > 24) ++off;
    // One pixel in a thousand may be off: 614 of the 614400 in a 960 x 640 image. A pixel counts
    // as off when one of its channels differs by more than 24.
    EXPECT_LE(off, img.argb.size() / 1000) << off << " pixels differ from " << ref;
}

}  // namespace
