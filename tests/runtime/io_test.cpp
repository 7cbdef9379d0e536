// The text file loader and sound: completions on the main thread at the completion step, in request
// order, after the load latency; sounds that end and loop on the virtual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "runtime/anim/Timer.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/host/Host.h"
#include "runtime/io/Sound.h"
#include "runtime/io/TextLoader.h"
#include "runtime/util/Paths.h"

using namespace rt;
namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(PELUMARA_SOURCE_DIR) + "/tests/runtime/fixtures";
const std::string kTone = "tone-half-second.mp3";

class IoClock : public ::testing::Test {
protected:
    void SetUp() override {
        auto& loop = FrameLoop::instance();
        loop.reset();
        loop.headless = true;
        loop.loadLatency = 1;
        savedAppDir_ = appDir();
        dir_ = fs::temp_directory_path() / ("pelumara-io-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setAppDir(dir_.string());
    }
    void TearDown() override {
        SoundChannel::stopAll();
        FrameLoop::instance().reset();
        setAppDir(savedAppDir_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void write(const std::string& name, const std::string& bytes) const {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    void copyFixture(const std::string& name, const std::string& as) const {
        fs::create_directories((dir_ / as).parent_path());
        fs::copy_file(kFixtures + "/" + name, dir_ / as, fs::copy_options::overwrite_existing);
    }
    static void ticks(int n) {
        for (int i = 0; i < n; ++i) FrameLoop::instance().runTick();
    }
    static int64_t now() { return FrameLoop::instance().tickCount(); }
    // Loads on the virtual clock; null when the load has not completed within a few ticks.
    static std::shared_ptr<Sound> loadSound(const std::string& path) {
        std::shared_ptr<Sound> got;
        Sound::load(path, [&](std::shared_ptr<Sound> s) { got = std::move(s); });
        ticks(FrameLoop::instance().loadLatency + 2);
        return got;
    }
    static std::string musicReport() {
        auto& r = HostReports::instance();
        return r.music ? r.music().dump() : "";
    }

    fs::path dir_;
    std::string savedAppDir_;
};

TEST_F(IoClock, LoadsCompleteInRequestOrderAfterTheLatencyWithTheBytesAsTheyAre) {
    FrameLoop::instance().loadLatency = 3;
    // The big file is read while the small ones are long done: completion order is still request order.
    std::string big(4 << 20, 'x');
    big[123457] = '\0';
    const std::string small = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<pelumara/>\r\n";
    write("big.txt", big);
    write("plm.xml", small);
    write("sub/empty.txt", "");

    std::vector<std::pair<std::string, int64_t>> done;
    std::string gotBig, gotSmall;
    ticks(2);
    loadText("big.txt", [&](const std::string& t) { gotBig = t; done.emplace_back("big", now()); });
    loadText("plm.xml", [&](const std::string& t) { gotSmall = t; done.emplace_back("plm", now()); });
    ticks(1);
    loadText("sub/empty.txt", [&](const std::string& t) { done.emplace_back("empty:" + t, now()); });
    ticks(1);
    EXPECT_TRUE(done.empty()) << "nothing before the latency has run out";
    ticks(5);
    const std::vector<std::pair<std::string, int64_t>> expected = {{"big", 5}, {"plm", 5}, {"empty:", 6}};
    EXPECT_EQ(done, expected);
    EXPECT_EQ(gotBig, big);
    EXPECT_EQ(gotSmall, small) << "the byte order mark and line ends are the parser's business";
}

TEST_F(IoClock, LoadCompletesBeforeTheTimersOfItsTick) {
    write("plm.xml", "<pelumara/>");
    std::vector<std::string> order;
    auto t = std::make_shared<Timer>(1000.0 / 24);
    t->addEventListener(ev::Timer, "tick", [&](Event&) { order.push_back("timer " + std::to_string(now())); });
    t->start();
    loadText("plm.xml", [&](const std::string&) { order.push_back("load " + std::to_string(now())); });
    ticks(2);
    EXPECT_EQ(order, (std::vector<std::string>{"load 1", "timer 1"}));
}

TEST_F(IoClock, UnreadableFilesNeverCompleteAndSayOneLineEach) {
    write("plm.xml", "<pelumara/>");
    fs::create_directories(dir_ / "folder.xml");
    std::vector<std::string> done;
    testing::internal::CaptureStderr();
    loadText("missing.xml", [&](const std::string&) { done.push_back("missing"); });
    loadText("folder.xml", [&](const std::string&) { done.push_back("folder"); });
    loadText("plm.xml", [&](const std::string& t) { done.push_back(t); });
    ticks(10);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(done, std::vector<std::string>{"<pelumara/>"}) << "a failed load holds up none after it";
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("missing.xml"), std::string::npos) << err;
}

TEST_F(IoClock, SoundLoadsWholeAfterTheLatency) {
    copyFixture(kTone, "mp3/m03.mp3");
    FrameLoop::instance().loadLatency = 4;
    std::shared_ptr<Sound> got;
    int64_t at = -1;
    Sound::load("mp3/m03.mp3", [&](std::shared_ptr<Sound> s) {
        got = std::move(s);
        at = now();
    });
    ticks(6);
    ASSERT_TRUE(got);
    EXPECT_EQ(at, 4);
    EXPECT_EQ(got->path(), "mp3/m03.mp3");
    // Half a second of tone; the encoder's padding is not part of it.
    EXPECT_NEAR(got->lengthSeconds(), 0.5, 1e-3);
}

TEST_F(IoClock, SoundEndsOnTheClockAndLoopsByReplayingOnCompletion) {
    copyFixture(kTone, "mp3/m03.mp3");
    auto sound = loadSound("mp3/m03.mp3");
    ASSERT_TRUE(sound);
    const int64_t length = static_cast<int64_t>(std::ceil(sound->lengthSeconds() * kFrameRate - 1e-9));
    const uint64_t playsBefore = Sound::playsStarted();

    // The app's loop: on every end, play again from the start with the volume, and watch again.
    std::vector<int64_t> ends;
    std::shared_ptr<SoundChannel> playing;
    std::function<void()> playAgain = [&] {
        playing = sound->play(0.2);
        playing->addEventListener(ev::Complete, "loopTrack", [&](Event&) {
            ends.push_back(now());
            playAgain();
        });
    };
    const int64_t start = now();
    playAgain();
    EXPECT_EQ(musicReport(), "{\"track\":\"mp3/m03.mp3\",\"gain\":0.2,\"loops\":true,\"plays\":" +
                                 std::to_string(playsBefore + 1) + "}");
    ticks(static_cast<int>(3 * length));
    EXPECT_EQ(ends, (std::vector<int64_t>{start + length, start + 2 * length, start + 3 * length}));
    EXPECT_EQ(Sound::playsStarted(), playsBefore + 4);

    playing->setGain(1.5);
    EXPECT_EQ(musicReport(), "{\"track\":\"mp3/m03.mp3\",\"gain\":1.5,\"loops\":true,\"plays\":" +
                                 std::to_string(playsBefore + 4) + "}");
    playing->stop();
    EXPECT_FALSE(playing->playing());
    ticks(static_cast<int>(3 * length));
    EXPECT_EQ(ends.size(), 3u) << "a stopped track does not come round again";
    EXPECT_EQ(musicReport(), "{\"track\":null,\"gain\":0,\"loops\":false,\"plays\":" +
                                 std::to_string(playsBefore + 4) + "}");
}

TEST_F(IoClock, ChannelThatNobodyHoldsPlaysToItsEnd) {
    copyFixture(kTone, "t.mp3");
    auto sound = loadSound("t.mp3");
    ASSERT_TRUE(sound);
    bool ended = false;
    std::weak_ptr<SoundChannel> weak;
    {
        auto ch = sound->play(1);
        ch->addEventListener(ev::Complete, "end", [&](Event&) { ended = true; });
        weak = ch;
    }
    EXPECT_NE(musicReport().find("\"track\":\"t.mp3\""), std::string::npos);
    EXPECT_NE(musicReport().find("\"loops\":true"), std::string::npos);
    ticks(static_cast<int>(std::ceil(sound->lengthSeconds() * kFrameRate)) + 1);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(weak.expired()) << "a finished channel is let go";
}

TEST_F(IoClock, GainIsClampedToItsRange) {
    copyFixture(kTone, "t.mp3");
    auto sound = loadSound("t.mp3");
    ASSERT_TRUE(sound);
    const std::pair<double, double> cases[] = {{0.2, 0.2}, {0, 0}, {1.5, 1.5}, {1.2, 1.2},
                                               {-1, 0},    {9, 1.5}, {NAN, 0}};
    auto ch = sound->play(0.5);
    for (auto [asked, got] : cases) {
        ch->setGain(asked);
        EXPECT_EQ(ch->gain(), got) << asked;
        EXPECT_EQ(sound->play(asked)->gain(), got) << asked;
    }
}

TEST_F(IoClock, IdleChannelIgnoresStopAndGain) {
    auto idle = SoundChannel::idle();
    idle->setGain(1.2);
    idle->stop();
    EXPECT_FALSE(idle->playing());
    EXPECT_EQ(idle->gain(), 0);
    EXPECT_EQ(idle->sound(), nullptr);
    EXPECT_NE(musicReport().find("\"track\":null"), std::string::npos);
}

TEST_F(IoClock, MissingOrDamagedSoundsNeverComplete) {
    copyFixture(kTone, "good.mp3");
    std::string mp3;
    {
        std::ifstream in(kFixtures + "/" + kTone, std::ios::binary);
        mp3.assign(std::istreambuf_iterator<char>(in), {});
    }
    write("text.mp3", "<pelumara>not a sound at all, only some words of text</pelumara>\n");
    write("empty.mp3", "");
    write("header-only.mp3", mp3.substr(0, 3));
    fs::create_directories(dir_ / "folder.mp3");
    std::string noise(20000, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    write("noise.mp3", noise);

    const std::vector<std::string> bad = {"missing.mp3", "text.mp3", "empty.mp3", "header-only.mp3", "folder.mp3",
                                          "noise.mp3"};
    std::vector<std::string> loaded;
    testing::internal::CaptureStderr();
    for (const auto& name : bad) Sound::load(name, [&, name](std::shared_ptr<Sound>) { loaded.push_back(name); });
    Sound::load("good.mp3", [&](std::shared_ptr<Sound>) { loaded.push_back("good.mp3"); });
    ticks(10);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded, std::vector<std::string>{"good.mp3"});
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), static_cast<long>(bad.size())) << err;
    EXPECT_NE(musicReport().find("\"track\":null"), std::string::npos);
}

TEST_F(IoClock, AppTracksLoadAndLoop) {
    setAppDir(std::string(PELUMARA_SOURCE_DIR) + "/app");
    for (int n = 1; n <= 4; ++n) {
        const std::string path = "mp3/m0" + std::to_string(n) + ".mp3";
        SCOPED_TRACE(path);
        if (!fs::exists(appPath(path))) GTEST_SKIP() << "no " << path << " in the app folder";
        auto sound = loadSound(path);
        ASSERT_TRUE(sound);
        EXPECT_GT(sound->lengthSeconds(), 5);
        const int64_t length = static_cast<int64_t>(std::ceil(sound->lengthSeconds() * kFrameRate - 1e-9));
        auto ch = sound->play(0.2);
        int ends = 0;
        ch->addEventListener(ev::Complete, "end", [&](Event&) { ++ends; });
        ticks(static_cast<int>(length - 1));
        EXPECT_EQ(ends, 0);
        ticks(1);
        EXPECT_EQ(ends, 1);
    }
}

// The window host's output through SDL_mixer, on SDL's dummy driver: a real audio thread reports the
// end, and the frame loop delivers it on the main thread.
TEST_F(IoClock, DeviceOutputReportsItsEndOnTheMainThread) {
    copyFixture(kTone, "t.mp3");
    auto& loop = FrameLoop::instance();
    loop.headless = false;
    const std::thread::id mainThread = std::this_thread::get_id();
    auto runUntil = [&](const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            loop.runTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    std::shared_ptr<Sound> sound;
    Sound::load("t.mp3", [&](std::shared_ptr<Sound> s) { sound = std::move(s); });
    ASSERT_TRUE(runUntil([&] { return sound != nullptr; }));
    ASSERT_STREQ(Sound::output(), "device");

    // What leaves the mixer: the loudest sample of each play shows the gain, above 1 too.
    static std::atomic<int> peak{0};
    Mix_SetPostMix(
        [](void*, Uint8* stream, int len) {
            auto* s = reinterpret_cast<Sint16*>(stream);
            int p = peak.load();
            for (int i = 0; i < len / 2; ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
            peak.store(p);
        },
        nullptr);
    auto playThrough = [&](double gain, double changeTo) {
        peak.store(0);
        auto ch = sound->play(gain);
        bool ended = false;
        ch->addEventListener(ev::Complete, "end", [&](Event&) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ended = true;
        });
        ch->setGain(changeTo);
        EXPECT_TRUE(ch->playing());
        EXPECT_TRUE(runUntil([&] { return ended; }));
        EXPECT_FALSE(ch->playing());
        return peak.load();
    };
    const int quiet = playThrough(0.5, 0.5);
    const int loud = playThrough(1.0, 1.5);  // raised while it plays; the steady tone comes after
    EXPECT_GT(quiet, 4000);  // the tone peaks near a quarter of full scale
    EXPECT_NEAR(static_cast<double>(loud) / quiet, 3.0, 0.15);

    // Stopped at once: no end is ever reported, and the output falls silent.
    auto stopped = sound->play(1);
    bool stoppedEnded = false;
    stopped->addEventListener(ev::Complete, "end", [&](Event&) { stoppedEnded = true; });
    runUntil([] { return false; }, std::chrono::milliseconds(100));
    stopped->stop();
    runUntil([] { return false; }, std::chrono::milliseconds(100));
    peak.store(0);
    runUntil([] { return false; }, std::chrono::milliseconds(700));
    Mix_SetPostMix(nullptr, nullptr);
    EXPECT_FALSE(stoppedEnded);
    EXPECT_EQ(peak.load(), 0);
    loop.headless = true;
}

}  // namespace
