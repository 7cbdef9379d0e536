// The runtime's context: what it is told at its making, what it lets go of when it ends, and its one
// loader worker, whose jobs fail without harm and never hold a headless run for ever.
#include <gtest/gtest.h>
#include <cairo.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/Runtime.h"
#include "runtime/anim/Timer.h"
#include "runtime/anim/Tween.h"
#include "runtime/display/Renderer.h"
#include "runtime/display/Shape.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/io/LoadWorker.h"
#include "runtime/io/Store.h"
#include "runtime/io/TextLoader.h"
#include "runtime/timeline/Clip.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/scratch_dir.h"

using namespace rt;
namespace fs = std::filesystem;

namespace {

// App folder and data folder are the same scratch folder, so a text a test writes there can be
// loaded and a store it opens lands there too.
RuntimeConfig configFor(const fs::path& appDir) {
    RuntimeConfig c = suiteConfig();
    c.appDir = c.dataDir = appDir.string();
    return c;
}

// Works on the current runtime, so one must be alive when it is called.
void ticks(int n) {
    for (int i = 0; i < n; ++i) Runtime::current().loop().runTick();
}

// `surface` holds `token` until it is freed.
void holdUntilFreed(cairo_surface_t* surface, const std::shared_ptr<int>& token) {
    // Cairo tells user data apart by the key's address, hence one static key. Setting it again on
    // the same surface frees the token stored before.
    static cairo_user_data_key_t key;
    cairo_surface_set_user_data(surface, &key, new std::shared_ptr<int>(token),
                                [](void* p) { delete static_cast<std::shared_ptr<int>*>(p); });
}

// Notes the thread it dies on.
struct DeathWatch {
    // Shared with the test, because the id has to be read after the watch is gone. Copies write to
    // it as well, so the last one to die decides what it holds.
    std::shared_ptr<std::thread::id> diedOn;
    ~DeathWatch() { *diedOn = std::this_thread::get_id(); }
};

}  // namespace

TEST(RuntimeContext, TakesItsStageAndClockFromItsSettings) {
    // The same half-second fade and 250 ms timer on two clocks.
    struct Case {
        double width, height;
        int rate;
        int64_t fadeDone, timerFired;
    };
    // At 24 ticks a second, half a second is 12 ticks and 250 ms is 6. At 50 they are 25 and 12.5,
    // and the timer, which can fire only on a tick, is due on the 13th.
    const Case cases[] = {{960, 640, 24, 12, 6}, {480, 800, 12, 6, 3}, {100, 50, 50, 25, 13}};
    ScratchDir scratch("context");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        RuntimeConfig config = configFor(scratch.path);
        config.stageWidth = c.width;
        config.stageHeight = c.height;
        config.frameRate = c.rate;
        // Ends with each pass of the loop, so every case counts its ticks from the start.
        Runtime runtime(config);
        EXPECT_EQ(runtime.stage().width, c.width);
        EXPECT_EQ(runtime.stage().height, c.height);
        EXPECT_EQ(runtime.loop().frameRate(), c.rate);

        // The -1 stays if a handler is not called, which no tick count can be mistaken for.
        int64_t fadeDone = -1, timerFired = -1;
        auto o = make<DisplayObject>();
        Fade::start(o, 0.5, ease::linear)->addEventListener(ev::Complete, "done", [&](Event&) {
            fadeDone = runtime.loop().tickCount();
        });
        auto t = std::make_shared<Timer>(250);
        t->addEventListener(ev::Timer, "fire", [&](Event&) { timerFired = runtime.loop().tickCount(); });
        t->start();
        // Well past the longest wait of 25 ticks. The handlers overwrite their numbers, so a
        // second firing within the 60 would show as a wrong tick.
        ticks(60);
        EXPECT_EQ(fadeDone, c.fadeDone);
        EXPECT_EQ(timerFired, c.timerFired);
    }
}

TEST(RuntimeContext, ReportsGoOutUnderTheAppsName) {
    ScratchDir scratch("context");
    RuntimeConfig config = configFor(scratch.path);
    config.appName = "somename";
    Runtime runtime(config);
    // The capture covers the ticks as well as the call, since the load is settled after loadText
    // has returned.
    testing::internal::CaptureStderr();
    loadText("missing.txt", [](const std::string&) {});
    ticks(3);
    std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix. The newline count below then holds the failure to a single line.
    EXPECT_EQ(err.rfind("somename: cannot read ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(RuntimeContext, LetsGoOfEverythingItHoldsWhenItEnds) {
    // Objects that nothing but the runtime holds: on the stage, in a running tween and fade, in a
    // self-held timer, in a load not yet delivered, in a clip's frame script, in the surfaces the renderer
    // drew into (its buffer and the raster it keeps of art).
    ScratchDir scratch("context");
    // Weak pointers watch the objects without keeping them alive, and the void type lets one list
    // hold clips, timers and plain tokens.
    std::vector<std::weak_ptr<void>> held;
    size_t clipsAlive = 0;
    {
        // Declared first in the block, so it is destroyed last: the local pointers below go before
        // it, and what is still alive then is held through the runtime.
        Runtime runtime(configFor(scratch.path));
        fs::create_directories(scratch.path / "texts");
        std::ofstream(scratch.path / "texts" / "a.txt") << "a";
        // Far more than the three ticks run below, so the text load is still undelivered when the
        // runtime ends.
        runtime.loop().loadLatency = 50;

        auto onStage = make<Clip>(10);
        runtime.stage().addChild(onStage);
        held.push_back(onStage);

        auto tweened = make<DisplayObject>();
        // This tween, the 100 second fade and the one minute timer all outlast the three ticks, so
        // the runtime ends with each of them still running.
        Tween::start(tweened, "x", ease::linear, 0, 100, 500);
        held.push_back(tweened);
        auto faded = make<DisplayObject>();
        Fade::start(faded, 100, ease::linear);
        held.push_back(faded);

        // Held by the timer's listener, so it expires only if the listener goes along with the
        // timer.
        auto captured = std::make_shared<int>(1);
        held.push_back(captured);
        auto timer = std::make_shared<Timer>(60000);
        timer->addEventListener(ev::Timer, "never", [captured](Event&) {});
        timer->start();
        held.push_back(timer);

        auto waiting = std::make_shared<int>(2);
        held.push_back(waiting);
        loadText("texts/a.txt", [waiting](const std::string&) {});

        auto scripted = make<Clip>(3);
        auto inScript = std::make_shared<int>(3);
        held.push_back(inScript);
        // The token lives in the script's closure. The clip itself is reached from the stage
        // through its parent, so the whole chain has to come down.
        scripted->addFrameScript(2, [inScript] {});
        onStage->addChild(scripted);

        auto drawnOn = std::make_shared<int>(4);
        held.push_back(drawnOn);
        auto art = make<Shape>();
        art->custom({0, 0, 20, 20}, [drawnOn](cairo_t* cr) {
            // The target is the surface this art is being drawn into. Tying the token to it means
            // the token cannot expire until that surface is freed.
            holdUntilFreed(cairo_get_target(cr), drawnOn);
            cairo_rectangle(cr, 0, 0, 20, 20);
            cairo_fill(cr);
        });
        runtime.stage().addChild(art);

        ticks(3);
        Renderer& renderer = runtime.renderer();
        renderer.setSize(192, 128, 0.2);
        renderer.render(runtime.stage());
        // The second surface, the renderer's own buffer, holds the same token, so a leak of either
        // one keeps it alive.
        holdUntilFreed(renderer.buffer(), drawnOn);
        // Shows that the art's raster really was kept, without which the check on its release
        // would prove nothing.
        EXPECT_EQ(renderer.rasters().stats().entries, 1u);
        // Read inside the block because the registry belongs to the runtime. The two clips are the
        // one on the stage and its scripted child; the shape and the plain display objects are not
        // clips.
        clipsAlive = runtime.clips().liveCount();
        for (const auto& w : held) EXPECT_FALSE(w.expired()) << "alive while the runtime is";
    }
    EXPECT_EQ(clipsAlive, 2u);
    for (size_t i = 0; i < held.size(); ++i) EXPECT_TRUE(held[i].expired()) << "object " << i;
    EXPECT_EQ(Runtime::active(), nullptr);
}

TEST(RuntimeContext, ClosesItsStoresWithTheLogFoldedIn) {
    // A store still held when the runtime ends: its file alone holds what was flushed, with no log beside it.
    ScratchDir scratch("context");
    // Declared outside the block so that the store is still held when its runtime ends.
    std::shared_ptr<LocalStore> kept;
    {
        Runtime runtime(configFor(scratch.path));
        kept = LocalStore::open("favourite2");
        kept->set("fc3", int64_t{4});
        kept->set("CF0", std::string("A1V5"));
        ASSERT_TRUE(kept->flush());
        // Stays in the store's memory only, so the file must still say 4 when it is read below.
        kept->set("fc3", int64_t{9});  // never flushed
    }
    const fs::path file = scratch.path / "favourite2.sqlite";
    const fs::path wal = file.string() + "-wal";
    // A missing log and an empty one both pass, as neither holds anything the database lacks.
    EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0) << "the log is folded into the database";

    sqlite3* db = nullptr;
    // Read through SQLite directly, since the store itself would answer 9 from memory.
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = 'fc3'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(st, 0), 4);
    sqlite3_finalize(st);
    sqlite3_close(db);

    // The store outlives its runtime and still writes, to the same file.
    EXPECT_EQ(kept->get("fc3"), LocalStore::Value{int64_t{9}});
    EXPECT_TRUE(kept->flush());
    // The old store is let go before the name is opened again, so the 9 read by the new runtime
    // has to come from the file.
    kept.reset();
    Runtime again(configFor(scratch.path));
    EXPECT_EQ(LocalStore::open("favourite2")->get("fc3"), LocalStore::Value{int64_t{9}});
}

// ---- the loader worker ----

// A frame loop reaches only the parts it was made with: a second loop beside the runtime's runs its
// keys, clips and enter-frame listeners, and the runtime's own see nothing of its tick.
TEST(RuntimeContext, AFrameLoopRunsItsTickOnThePartsItIsGiven) {
    ScratchDir scratch("context");
    Runtime runtime(configFor(scratch.path));
    std::vector<std::string> seen;
    // Makes a listener that appends its own name to the list, so one comparison shows both who was
    // called and in what order.
    auto note = [&seen](const std::string& what) { return [&seen, what](Event&) { seen.push_back(what); }; };
    runtime.application().addEventListener(ev::KeyDown, "note", note("runtime's key"));
    // A playing clip of the runtime, at frame 1. It should move only when the runtime's own loop
    // ticks.
    auto clip = std::make_shared<Clip>(3);
    clip->play();
    EventDispatcher listener;
    listener.addEventListener(ev::EnterFrame, "note", note("runtime's enter-frame"));

    // These three are handed to the loop as its parts and are declared before it, so they outlive
    // it.
    ClipRegistry clips;
    EnterFrameBroadcast enterFrame;
    Application application;
    FrameLoop own(100, 50, 10, FrameLoop::Parts{clips, enterFrame, application});
    application.addEventListener(ev::KeyDown, "note", note("own key"));
    EventDispatcher owner;
    // Added to the broadcast by hand, because addEventListener for enter-frame, as used above,
    // joins the runtime's broadcast instead.
    enterFrame.add(&owner, "note", std::make_shared<Listener>(note("own enter-frame")), std::make_shared<bool>(true));
    // Input waits in the queue until the tick, which delivers it before enter-frame, as the
    // expected order shows.
    own.queueInput({InputEvent::KeyDown, 0, 0, Key::Back});
    own.runTick();
    EXPECT_EQ(seen, (std::vector<std::string>{"own key", "own enter-frame"}));
    EXPECT_EQ(clip->currentFrame(), 1) << "a clip of the runtime advanced on another loop's tick";

    seen.clear();
    // No key was queued on this loop, so only the enter-frame listener speaks, and the clip takes
    // its single step from 1 to 2.
    runtime.loop().runTick();
    EXPECT_EQ(seen, (std::vector<std::string>{"runtime's enter-frame"}));
    EXPECT_EQ(clip->currentFrame(), 2);
}

TEST(LoaderWorker, AJobThatThrowsIsAFailedLoadThatHoldsUpNoneAfterIt) {
    ScratchDir scratch("context");
    Runtime runtime(configFor(scratch.path));
    std::ofstream(scratch.path / "after.txt") << "after";
    std::vector<std::string> done;
    testing::internal::CaptureStderr();
    auto& loop = runtime.loop();
    // One job throws a standard exception and the next a plain int, so catching std::exception
    // alone would not be enough. Each failure is expected to give one line, two in all, and the
    // exception's text must appear in the report.
    runtime.loader().submit(loop.startWork(), []() -> std::function<void()> { throw std::runtime_error("bad bytes"); });
    runtime.loader().submit(loop.startWork(), []() -> std::function<void()> { throw 7; });
    loadText("after.txt", [&](const std::string& t) { done.push_back(t); });
    ticks(5);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(done, std::vector<std::string>{"after"});
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("bad bytes"), std::string::npos) << err;
}

TEST(LoaderWorker, EveryJobRunsOnOneThreadAndIsLetGoOnTheMainThread) {
    // Whether the load succeeds, fails or throws, what its job holds dies on the main thread.
    enum class Outcome { Completes, Fails, Throws };
    ScratchDir scratch("context");
    Runtime runtime(configFor(scratch.path));
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    std::mutex ranMutex;
    std::vector<std::shared_ptr<std::thread::id>> diedOn;
    int completed = 0;
    testing::internal::CaptureStderr();
    for (Outcome o : {Outcome::Completes, Outcome::Fails, Outcome::Throws, Outcome::Completes}) {
        diedOn.push_back(std::make_shared<std::thread::id>());
        auto watch = std::make_shared<DeathWatch>(DeathWatch{diedOn.back()});
        // The job takes its own copy of the watch, and the loop's copy ends with the pass, which
        // leaves the job's copy to decide the thread noted.
        runtime.loader().submit(runtime.loop().startWork(), [o, watch, &ranOn, &ranMutex, &completed]() -> std::function<void()> {
            {
                // The list belongs to the test but is filled on the worker's thread, hence the
                // lock.
                std::lock_guard<std::mutex> lock(ranMutex);
                ranOn.push_back(std::this_thread::get_id());
            }
            if (o == Outcome::Throws) throw std::runtime_error("no");
            // An empty function stands for a failed load: there is nothing to run on completion,
            // so only the two Completes jobs count.
            if (o == Outcome::Fails) return {};
            return [&completed] { ++completed; };
        });
    }
    ticks(4);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(completed, 2);
    // Stops the test here if a job did not run, because the lines below index the first entry.
    ASSERT_EQ(ranOn.size(), 4u);
    EXPECT_NE(ranOn[0], mainThread);
    EXPECT_TRUE(std::all_of(ranOn.begin(), ranOn.end(), [&](auto id) { return id == ranOn[0]; })) << "one worker";
    for (size_t i = 0; i < diedOn.size(); ++i) EXPECT_EQ(*diedOn[i], mainThread) << "job " << i;
}

TEST(LoaderWorker, AHeadlessTickGivesUpOnWorkThatNeverFinishes) {
    ScratchDir scratch("context");
    Runtime runtime(configFor(scratch.path));
    std::ofstream(scratch.path / "later.txt") << "later";
    auto& loop = runtime.loop();
    // Keeps the wait for unfinished work to a twentieth of a second, so the test is quick although
    // it must run into that limit.
    loop.loadWaitSeconds = 0.05;
    // Counted as begun but handed to no worker, so the loop has something to wait for that cannot
    // end by itself.
    auto stuck = loop.startWork();  // finished by nobody
    std::vector<std::string> done;
    loadText("later.txt", [&](const std::string& t) { done.push_back(t); });

    testing::internal::CaptureStderr();
    auto t0 = std::chrono::steady_clock::now();
    ticks(4);
    auto waited = std::chrono::steady_clock::now() - t0;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "said once, waited for once:\n" << err;
    EXPECT_NE(err.find("did not finish"), std::string::npos) << err;
    // A loose bound, a hundred times the set wait, so that a slow machine does not fail the test.
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(done, std::vector<std::string>{"later"}) << "the loads after it still complete";

    // Should it finish after all, it still never completes.
    bool ran = false;
    // The loop has given this work up by now, so a late finish must not run its completion.
    stuck->finish([&] { ran = true; });
    ticks(2);
    EXPECT_FALSE(ran);
}

TEST(LoaderWorker, TheRuntimeEndsWhileAJobRunsAndDropsTheJobsBehindIt) {
    ScratchDir scratch("context");
    // The flags and the counter are shared between threads, so they are atomic. They stand outside
    // the block because the jobs hold references to them until the runtime has ended.
    std::atomic<bool> started{false}, release{false};
    std::atomic<int> ran{0};
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    std::thread releaser;
    {
        Runtime runtime(configFor(scratch.path));
        runtime.loader().submit(runtime.loop().startWork(), [&]() -> std::function<void()> {
            started = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ran;
            return [] {};
        });
        // The token is moved into this job, which becomes its only owner, so the weak pointer
        // expires exactly when the dropped job is destroyed.
        runtime.loader().submit(runtime.loop().startWork(), [&, held = std::move(held)]() -> std::function<void()> {
            ++ran;
            return {};
        });
        while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The release has to come from another thread: this one is about to end the runtime, which
        // waits for the running job. The 20 ms let that ending begin while the job is still held.
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
    }
    releaser.join();
    EXPECT_TRUE(release) << "the runtime waited for the job it was running";
    // Both jobs add to the same counter, so a 2 would mean the second one had run as well.
    EXPECT_EQ(ran, 1) << "the job behind it never ran";
    EXPECT_TRUE(watch.expired());
}
