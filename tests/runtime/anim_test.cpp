// Easing curves, tweens, fades and timers on the frame loop's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runtime/anim/Easing.h"
#include "runtime/anim/Timer.h"
#include "runtime/anim/Tween.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/timeline/Clip.h"
#include "tests/support/runtime_fixture.h"

using namespace rt;

namespace {

// The tests move time only by running ticks by hand, so each expected tick number is exact and
// owes nothing to the real clock.
class AnimClock : public RuntimeFixture {
protected:
    static void ticks(int n) {
        for (int i = 0; i < n; ++i) Runtime::current().loop().runTick();
    }
    static int64_t now() { return Runtime::current().loop().tickCount(); }
};

// Reference values from Penner's published equations (evaluated independently, in double precision).
struct CurvePoint {
    double t, elasticInOut, strongInOut, strongOut;
};
// The change is end minus begin, 465 - 700 = -235. At t = 15 of 30 both in-out curves are half
// way: 700 - 117.5 = 582.5.
const CurvePoint kPanelCurve[] = {
    // b = 700, c = -235, d = 30: the panel's slide; strongOut with b = 0, c = 1, d = 30.
    {0, 700, 700, 0},
    {1, 699.83722653934046, 699.99984526748972, 0.15591979423868307},
    {3, 699.92029819970367, 699.9624, 0.40950999999999982},
    {7.5, 697.18718056042246, 696.328125, 0.7626953125},
    {12, 727.60347073558603, 661.49760000000003, 0.92223999999999995},
    {15, 582.5, 582.5, 0.96875},
    {18, 437.39652926441391, 503.50240000000002, 0.98975999999999997},
    {22.5, 467.81281943957754, 468.671875, 0.9990234375},
    {29, 465.16277346065954, 465.00015473251028, 0.99999995884773663},
    {30, 465, 465, 1},
};

TEST(AnimEasing, MatchesPennersFormulas) {
    for (const auto& p : kPanelCurve) {
        SCOPED_TRACE(p.t);
        EXPECT_NEAR(ease::elasticInOut(p.t, 700, -235, 30), p.elasticInOut, 1e-9);
        EXPECT_NEAR(ease::strongInOut(p.t, 700, -235, 30), p.strongInOut, 1e-9);
        // The tolerance is tighter here because this curve runs from 0 to 1, while the two above
        // run in the hundreds.
        EXPECT_NEAR(ease::strongOut(p.t, 0, 1, 30), p.strongOut, 1e-12);
    }
    // An amplitude above |c| takes the other branch of the elastic curve; a period of its own.
    const std::pair<double, double> custom[] = {{0, 10}, {5, 10.045442608018687}, {10, 12.5},
                                                {14, 14.909114783962625}, {20, 15}};
    // The last two arguments are the amplitude 8, which is above c = 5, and the period 3. The run
    // goes from 10 to 15, so t = 10 of 20 must give 12.5.
    for (auto [t, v] : custom) EXPECT_NEAR(ease::elasticInOut(t, 10, 5, 20, 8, 3), v, 1e-9) << t;
}

TEST(AnimEasing, InOutCurvesArePointSymmetric) {
    // f(d - t) = 2b + c - f(t) holds for both in-out curves: a slip in either half shows here.
    for (double t = 0; t <= 30; t += 0.75) {
        // One curve falls from 700 to 465 and the other rises from 465 to 700, so both signs of c
        // are covered. In either case 2b + c is 1165; in the table above, strongInOut gives
        // 661.4976 at t = 12 and 503.5024 at t = 18, which add up to it.
        const double down = ease::strongInOut(t, 700, -235, 30), up = ease::elasticInOut(t, 465, 235, 30);
        EXPECT_NEAR(ease::strongInOut(30 - t, 700, -235, 30), 2 * 700 - 235 - down, 1e-9) << t;
        EXPECT_NEAR(ease::elasticInOut(30 - t, 465, 235, 30), 2 * 465 + 235 - up, 1e-9) << t;
    }
}

TEST(AnimEasing, ElasticConvertsToAnEasingWithTheDefaults) {
    Easing e = ease::elasticInOut;
    // An Easing is called with four arguments, so amplitude and period must come from the wrapper.
    // Passing 0 and 0 directly has to give the very same bits, hence the exact comparison.
    for (double t : {1.0, 12.0, 18.0}) EXPECT_EQ(e(t, 700, -235, 30), ease::elasticInOut(t, 700, -235, 30, 0, 0));
}

TEST_F(AnimClock, TweenFollowsTheCurveAndCompletesOnItsLastFrame) {
    auto panel = make<DisplayObject>();
    // A value that is neither end of the tween, so the check after the start can only pass if the
    // start itself wrote 700.
    panel->y = 12;
    auto tw = Tween::start(panel, "y", ease::elasticInOut, 700, 465, 30);
    EXPECT_EQ(panel->y, 700) << "the begin value is set at once";
    int64_t completedAt = -1;
    tw->addEventListener(ev::Complete, "done", [&](Event&) { completedAt = now(); });
    const int64_t start = now();
    // Stops at frame 29: each tick must move the tween by exactly one frame, with no early
    // completion.
    for (int k = 1; k < 30; ++k) {
        ticks(1);
        ASSERT_DOUBLE_EQ(panel->y, ease::elasticInOut(k, 700, -235, 30)) << "frame " << k;
        ASSERT_EQ(tw->elapsedFrames(), k);
        ASSERT_EQ(completedAt, -1);
    }
    ticks(1);
    EXPECT_EQ(completedAt, start + 30);
    // Compared exactly: the last frame must land on the end value itself, with no rounding left
    // over from the curve.
    EXPECT_EQ(panel->y, 465);
    EXPECT_FALSE(tw->running());
    ticks(3);
    EXPECT_EQ(panel->y, 465) << "a finished tween leaves the property alone";
}

TEST_F(AnimClock, TweenCompletesInTheEnterFrameStepAfterEarlierListeners) {
    // Enter-frame listeners run in the order they were added; the tween's completion comes from its own
    // turn, so a listener added before it has seen the frame and one added after has not yet.
    auto obj = make<DisplayObject>();
    std::vector<std::string> order;
    auto before = make<DisplayObject>();
    before->addEventListener(ev::EnterFrame, "probe", [&](Event&) { order.push_back("before"); });
    // Two frames long, so the first tick adds only "before" and "after", and the second has
    // "complete" between them.
    auto tw = Tween::start(obj, "x", ease::strongOut, 0, 10, 2);
    tw->addEventListener(ev::Complete, "done", [&](Event&) { order.push_back("complete"); });
    auto after = make<DisplayObject>();
    after->addEventListener(ev::EnterFrame, "probe", [&](Event&) { order.push_back("after"); });
    ticks(2);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after", "before", "complete", "after"}));
}

TEST_F(AnimClock, TweenMovesTheNamedProperty) {
    struct Case {
        const char* property;
        // A pointer to member ties each property name to the field it should move, so one loop
        // body can check them all.
        double DisplayObject::*field;
    };
    const Case cases[] = {{"x", &DisplayObject::x},           {"y", &DisplayObject::y},
                          {"alpha", &DisplayObject::alpha},   {"scaleX", &DisplayObject::scaleX},
                          {"scaleY", &DisplayObject::scaleY}, {"rotation", &DisplayObject::rotation}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        auto o = make<DisplayObject>();
        const DisplayObject fresh;
        auto untouched = [&] {
            int moved = 0;
            // Counts the other listed fields that differ from a newly made object. A name wired to
            // the wrong field, or to two fields, shows up here.
            for (const auto& other : cases) moved += other.field != c.field && (*o).*other.field != fresh.*other.field;
            return moved;
        };
        // Runs from 2 to 4 in four frames, so two ticks give 3 and four give 4. The returned
        // handle is dropped, since a running tween keeps itself alive.
        Tween::start(o, c.property, ease::strongInOut, 2, 4, 4);
        EXPECT_EQ((*o).*c.field, 2);
        ticks(2);
        EXPECT_DOUBLE_EQ((*o).*c.field, 3);  // the in-out curve's midpoint
        ticks(2);
        EXPECT_EQ((*o).*c.field, 4);
        EXPECT_EQ(untouched(), 0);
    }
}

TEST_F(AnimClock, TweenOfAnUnknownPropertyNeverRuns) {
    auto o = make<DisplayObject>();
    testing::internal::CaptureStderr();
    auto tw = Tween::start(o, "width", ease::strongOut, 0, 100, 5);
    // A null target is handled like an unknown name: the call still returns a tween, which is not
    // running, and writes one line to standard error. With the call above that makes the two lines
    // counted below.
    auto none = Tween::start(nullptr, "x", ease::strongOut, 0, 100, 5);
    std::string err = testing::internal::GetCapturedStderr();
    bool completed = false;
    tw->addEventListener(ev::Complete, "done", [&](Event&) { completed = true; });
    ticks(10);
    EXPECT_FALSE(tw->running());
    EXPECT_FALSE(none->running());
    EXPECT_FALSE(completed);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

TEST_F(AnimClock, ForgottenTweenRunsToItsEndThenLetsGo) {
    // Nobody keeps the tween or (off the display list) its target: it keeps both until it ends.
    std::weak_ptr<DisplayObject> target;
    std::weak_ptr<Tween> tween;
    bool completed = false;
    {
        // The only strong handles live in this block, so after it the weak pointers show whether
        // the running tween holds itself and its target.
        auto o = make<DisplayObject>();
        target = o;
        auto tw = Tween::start(o, "y", ease::elasticInOut, 700, 465, 30);
        tw->addEventListener(ev::Complete, "done", [&](Event& e) {
            completed = true;
            // Goes through the weak pointer on purpose. A shared one captured here would keep the
            // target alive by itself, and the check after 29 ticks would say nothing about the
            // tween's own hold.
            EXPECT_EQ(target.lock()->y, 465);
        });
        tween = tw;
    }
    ticks(29);
    ASSERT_FALSE(target.expired());
    ASSERT_FALSE(tween.expired());
    ticks(1);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(target.expired());
    EXPECT_TRUE(tween.expired());
}

TEST_F(AnimClock, StoppedTweenHoldsItsValueAndNeverCompletes) {
    auto o = make<DisplayObject>();
    auto tw = Tween::start(o, "y", ease::elasticInOut, 700, 465, 30);
    bool completed = false;
    tw->addEventListener(ev::Complete, "done", [&](Event&) { completed = true; });
    ticks(10);
    const double at = o->y;
    tw->stop();
    EXPECT_FALSE(tw->running());
    // Ten ticks ran before the stop, so these thirty go well past frame 30, where the tween would
    // have completed.
    ticks(30);
    EXPECT_EQ(o->y, at);
    EXPECT_FALSE(completed);
}

TEST_F(AnimClock, CompleteListenerMayChainTheNextTween) {
    // The slide-out that hides the panel at its end, then a slide-in started from that handler.
    auto panel = make<DisplayObject>();
    std::shared_ptr<Tween> back;
    auto out = Tween::start(panel, "y", ease::elasticInOut, 465, 700, 30);
    out->addEventListener(ev::Complete, "hide", [&](Event&) {
        panel->visible = false;
        // Kept outside the handler so the test can look at it later. Its start writes 700 and
        // takes no step in this tick, which is why y is still exactly 700 after the first thirty
        // ticks.
        back = Tween::start(panel, "y", ease::elasticInOut, 700, 465, 30);
    });
    // Drops only the test's handle; the slide-out has to run on without it and still reach its
    // handler.
    out.reset();
    ticks(30);
    ASSERT_TRUE(back);
    EXPECT_FALSE(panel->visible);
    EXPECT_EQ(panel->y, 700);
    ticks(30);
    EXPECT_EQ(panel->y, 465);
    EXPECT_FALSE(back->running());
}

TEST_F(AnimClock, FadeRisesOnTheClockAndCompletesAfterItsTime) {
    auto patch = make<DisplayObject>();
    // Neither 0 nor 1, so the next check proves that the start resets alpha whatever it was
    // before.
    patch->alpha = 0.4;
    auto fade = Fade::start(patch, 0.5, ease::strongOut);
    EXPECT_EQ(patch->alpha, 0);
    int64_t completedAt = -1;
    fade->addEventListener(ev::Complete, "end", [&](Event&) { completedAt = now(); });
    const double expected[] = {0.35277215149176966, 0, 0.7626953125, 0, 0, 0.96875,
                               0, 0, 0, 0, 0.9999959812242798};  // frames 1, 3, 6, 11: Penner's values
    for (int k = 1; k < 12; ++k) {
        ticks(1);
        // A zero in the table marks a frame without a reference value. Half a second is 12 ticks,
        // so frame 6 is half way and strongOut gives 1 - 0.5^5 = 0.96875.
        if (expected[k - 1] != 0) {
            EXPECT_NEAR(patch->alpha, expected[k - 1], 1e-12) << "frame " << k;
        }
        EXPECT_LT(patch->alpha, 1);
        ASSERT_EQ(completedAt, -1) << "frame " << k;
    }
    ticks(1);
    EXPECT_EQ(completedAt, 12);
    EXPECT_EQ(patch->alpha, 1);
}

TEST_F(AnimClock, FadeCompletesOnTheFirstTickAtOrPastItsTime) {
    // Seconds times 24, rounded up to a whole tick: 0.3 s is 7.2 ticks and ends on tick 8. A time
    // of zero or less still takes one tick and does not complete inside the start call.
    const std::pair<double, int> cases[] = {{0.5, 12}, {0.3, 8}, {1.0 / 24, 1}, {0, 1}, {1, 24}, {-2, 1}};
    for (auto [seconds, tick] : cases) {
        SCOPED_TRACE(seconds);
        // Sets the tick count back to zero, so the completion tick can be compared directly with
        // the expected length.
        freshRuntime();
        auto o = make<DisplayObject>();
        int64_t completedAt = -1;
        Fade::start(o, seconds, ease::strongOut)->addEventListener(ev::Complete, "end", [&](Event&) {
            completedAt = now();
        });
        ticks(30);
        EXPECT_EQ(completedAt, tick);
        EXPECT_EQ(o->alpha, 1);
    }
}

// Wherever in a tick an animation starts, that tick is its frame 0: it shows its begin value through the
// rest of it, and one of N frames ends N ticks later. Only a start from an enter-frame listener used to
// get this; a start from input, a completion, a timer or a frame script took a step at once, one short.
TEST_F(AnimClock, AnimationStartedAnywhereInATickEndsItsFrameCountOfTicksLater) {
    using Starter = void (*)(std::function<void()>);
    struct Case {
        const char* where;
        Starter schedule;  // runs the start in the next tick, from its step
    };
    // Static because the starters are plain function pointers: a lambda that converts to one
    // cannot capture, so it can reach only objects of static lifetime.
    static std::shared_ptr<DisplayObject> keep;  // what the starters hang their listeners on
    static std::shared_ptr<Clip> clip;
    static std::shared_ptr<Timer> timer;
    const Case cases[] = {
        {"input", [](std::function<void()> f) {
             keep = make<DisplayObject>();
             Runtime::current().loop().stage().addEventListener(ev::MouseDown, "start", [f](Event&) { f(); });
             Runtime::current().loop().queueInput({InputEvent::Down, 1, 1});
         }},
        {"completion", [](std::function<void()> f) {
             // The count is 3 when this is scheduled, so the call falls due in tick 4, like the
             // other starters.
             Runtime::current().loop().completeAt(Runtime::current().loop().tickCount() + 1, f);
         }},
        {"timer", [](std::function<void()> f) {
             timer = std::make_shared<Timer>(0);
             timer->addEventListener(ev::Timer, "start", [f](Event&) { f(); });
             timer->start();
         }},
        {"frame script", [](std::function<void()> f) {
             clip = make<Clip>(3);
             // The clip begins on frame 1, so the next tick brings it to frame 2 and runs the
             // script; the stop then holds it there.
             clip->addFrameScript(2, [f] {
                 clip->stop();
                 f();
             });
             clip->play();
         }},
        {"enter-frame", [](std::function<void()> f) {
             keep = make<DisplayObject>();
             keep->addEventListener(ev::EnterFrame, "start", [f](Event&) {
                 // Taken off before the start, or every later tick would start another tween and
                 // fade and overwrite the recorded ticks.
                 keep->removeEventListener(ev::EnterFrame, "start");
                 f();
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        freshRuntime();
        // Moves the clock off zero, so an end counted from tick 0 rather than from the start would
        // be caught.
        ticks(3);
        auto panel = make<DisplayObject>(), patch = make<DisplayObject>();
        int64_t started = -1, slid = -1, faded = -1;
        std::shared_ptr<Tween> tween;
        std::shared_ptr<Fade> fade;
        c.schedule([&] {
            started = now();
            tween = Tween::start(panel, "y", ease::elasticInOut, 700, 465, 30);
            tween->addEventListener(ev::Complete, "end", [&](Event&) { slid = now(); });
            fade = Fade::start(patch, 0.5, ease::strongOut);
            fade->addEventListener(ev::Complete, "end", [&](Event&) { faded = now(); });
        });
        ticks(1);
        ASSERT_EQ(started, 4);
        EXPECT_EQ(panel->y, 700) << "no step in the tick of the start";
        EXPECT_EQ(patch->alpha, 0);
        ticks(1);
        EXPECT_DOUBLE_EQ(panel->y, ease::elasticInOut(1, 700, -235, 30));
        EXPECT_NEAR(patch->alpha, 0.35277215149176966, 1e-12);
        // Brings the clock to tick 45, past both ends: the fade is due at 4 + 12 = 16 and the
        // tween at 4 + 30 = 34.
        ticks(40);
        EXPECT_EQ(faded, started + 12);
        EXPECT_EQ(slid, started + 30);
        // These statics outlive the loop body, so they are let go here, before the next case
        // replaces the runtime they were used with.
        keep.reset();
        clip.reset();
        timer.reset();
    }
}

TEST_F(AnimClock, TimerFiresOnceOnTheFirstTickAtOrPastItsDelay) {
    // 24 ticks a second: 180 ms is 4.32 ticks; 4500 ms is exactly 108; a segment pause of 2 is 6 s.
    const std::pair<double, int64_t> cases[] = {{180, 5}, {4500, 108}, {2 * 3 * 1000, 144},
                                                {1000.0 / 24, 1}, {0, 1}, {-5, 1}};
    for (auto [ms, tick] : cases) {
        SCOPED_TRACE(ms);
        freshRuntime();
        auto t = std::make_shared<Timer>(ms);
        std::vector<int64_t> fired;
        t->addEventListener(ev::Timer, "tick", [&](Event&) { fired.push_back(now()); });
        t->start();
        EXPECT_TRUE(t->running());
        ticks(200);
        // Comparing the whole list checks the tick and also that there was just one firing; 200
        // ticks leave room for a second even after the 144-tick case.
        EXPECT_EQ(fired, std::vector<int64_t>{tick});
        EXPECT_FALSE(t->running());
    }
}

TEST_F(AnimClock, TimerCountsFromItsStartAndFiresBeforeClipsAndEnterFrame) {
    ticks(7);
    std::vector<std::string> order;
    auto probe = make<DisplayObject>();
    probe->addEventListener(ev::EnterFrame, "probe",
                            [&](Event&) { order.push_back("frame " + std::to_string(now())); });
    // Started at tick 7, so 2.4 ticks end within tick 10. The probe was added first, yet "timer
    // 10" comes before "frame 10": due timers run ahead of the enter-frame step.
    auto t = std::make_shared<Timer>(100);  // 2.4 ticks
    t->addEventListener(ev::Timer, "tick", [&](Event&) { order.push_back("timer " + std::to_string(now())); });
    t->start();
    t->start();  // starting a running timer changes nothing
    ticks(3);
    EXPECT_EQ(order, (std::vector<std::string>{"frame 8", "frame 9", "timer 10", "frame 10"}));
}

TEST_F(AnimClock, ForgottenTimerStillFires) {
    int fired = 0;
    std::weak_ptr<Timer> weak;
    {
        auto t = std::make_shared<Timer>(500);
        t->addEventListener(ev::Timer, "tick", [&](Event&) { ++fired; });
        t->start();
        weak = t;
    }
    // 500 ms is exactly 12 ticks, so after 11 the timer must still be waiting, held by nothing but
    // itself.
    ticks(11);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(weak.expired());
    ticks(1);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(weak.expired()) << "a fired timer that nobody holds is let go";
}

TEST_F(AnimClock, StoppedTimerNeverFires) {
    int fired = 0;
    std::weak_ptr<Timer> weak;
    auto t = std::make_shared<Timer>(200);
    weak = t;
    t->addEventListener(ev::Timer, "tick", [&](Event&) { ++fired; });
    t->start();
    // 200 ms is 4.8 ticks, due on the fifth, so the stop comes while the timer is still pending.
    ticks(2);
    t->stop();
    EXPECT_FALSE(t->running());
    t.reset();
    EXPECT_TRUE(weak.expired()) << "a stopped timer no longer holds itself";
    ticks(20);
    EXPECT_EQ(fired, 0);
}

TEST_F(AnimClock, TimerStoppedByAnotherDueOnTheSameTickStaysSilent) {
    auto first = std::make_shared<Timer>(100);
    auto second = std::make_shared<Timer>(100);
    int secondFired = 0;
    // Both are due on tick 3 and the first was started earlier. Its handler stops the second
    // within that tick, so a due timer must be checked again just before it fires.
    first->addEventListener(ev::Timer, "tick", [&](Event&) { second->stop(); });
    second->addEventListener(ev::Timer, "tick", [&](Event&) { ++secondFired; });
    first->start();
    second->start();
    ticks(10);
    EXPECT_EQ(secondFired, 0);
}

TEST_F(AnimClock, TimerRestartedFromItsHandlerFiresAgain) {
    auto t = std::make_shared<Timer>(250);  // 6 ticks
    std::vector<int64_t> fired;
    t->addEventListener(ev::Timer, "tick", [&](Event&) {
        fired.push_back(now());
        // Starting a running timer does nothing, so the timer must already count as stopped when
        // its handler is called. Each delay runs from the firing: 6, 12, 18, and no fourth at 24
        // although 40 ticks pass.
        if (fired.size() < 3) t->start();
    });
    t->start();
    ticks(40);
    EXPECT_EQ(fired, (std::vector<int64_t>{6, 12, 18}));
}

TEST_F(AnimClock, TimerOwnedOutsideASharedPointerIsCancelledWithIt) {
    int fired = 0;
    {
        // On the stack there is no shared owner for the timer to hold on to, so its destructor has
        // to cancel it. It dies after one of the three ticks it needs.
        Timer t(100);
        t.addEventListener(ev::Timer, "tick", [&](Event&) { ++fired; });
        t.start();
        ticks(1);
    }
    ticks(10);
    EXPECT_EQ(fired, 0);
    // Silence alone could hide an entry left in the loop's queue; the count shows that it was
    // removed.
    EXPECT_EQ(Runtime::current().loop().pendingTimers(), 0u);
}

}  // namespace
