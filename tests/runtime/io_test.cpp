// The text file loader and sound: completions on the main thread at the completion step, in request
// order, after the load latency; sounds that end and loop on the virtual clock; the music tracks and
// what the output mixes from them, sample by sample.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>
#include <mpg123.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>
#include <vector>

#include "runtime/anim/Timer.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/host/Host.h"
#include "runtime/host/WindowHost.h"
#include "runtime/io/LoadWorker.h"
#include "runtime/io/Sound.h"
#include "runtime/io/TextLoader.h"
#include "runtime/util/Files.h"
#include "runtime/util/Paths.h"
#include "tests/runtime/blocking.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/scratch_dir.h"

using namespace rt;
namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(PELUMARA_SOURCE_DIR) + "/tests/runtime/fixtures";
const std::string kTone = "tone-half-second.mp3";

class IoClock : public RuntimeFixture {
protected:
    void SetUp() override { setAppDir(dir_.string()); }
    void write(const std::string& name, const std::string& bytes) const {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    void copyFixture(const std::string& name, const std::string& as) const {
        fs::create_directories((dir_ / as).parent_path());
        fs::copy_file(kFixtures + "/" + name, dir_ / as, fs::copy_options::overwrite_existing);
    }
    static void ticks(int n) {
        for (int i = 0; i < n; ++i) Runtime::current().loop().runTick();
    }
    static int64_t now() { return Runtime::current().loop().tickCount(); }
    // Loads on the virtual clock; null when the load has not completed within a few ticks.
    static std::shared_ptr<Sound> loadSound(const std::string& path) {
        std::shared_ptr<Sound> got;
        Sound::load(path, [&](std::shared_ptr<Sound> s) { got = std::move(s); });
        ticks(Runtime::current().loop().loadLatency + 2);
        return got;
    }
    // The sound output opened afresh on SDL's disk driver, which writes every buffer it is given to the file
    // returned: what would have been heard.
    std::string useDiskAudio() const {
        const std::string file = (dir_ / "output.raw").string();
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "disk");
        Runtime::current().loop().headless = false;
        Runtime::current().sound().shutDown();
        return file;
    }
    static std::string musicReport() {
        auto& r = Runtime::current().reports();
        return r.music ? r.music().dump() : "";
    }

    const ScratchDir scratch_{"io"};
    const fs::path dir_ = scratch_.path;
};

TEST_F(IoClock, LoadsCompleteInRequestOrderAfterTheLatencyWithTheBytesAsTheyAre) {
    Runtime::current().loop().loadLatency = 3;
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

// XML loads go through the same queue as text loads: each completes in request order after the latency
// with the parser's outcome, a refused document included; a file over the size asked for is not read, never
// completes and says one line, holding up none after it.
TEST_F(IoClock, XmlLoadsCompleteInRequestOrderWithTheParsersOutcome) {
    Runtime::current().loop().loadLatency = 3;
    const std::string good = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<pelumara><a1v1 E=\"x&amp;y\"/><a1v2/></pelumara>";
    write("good.xml", good);
    write("cut.xml", "<pelumara><a1v1");
    write("over.xml", "<pelumara>" + std::string(good.size(), ' ') + "</pelumara>");
    std::vector<std::pair<std::string, int64_t>> done;
    auto record = [&](const std::string& what) {
        return [&, what](const xml::Parsed& p) {
            std::string got = what + ":";
            if (p.document) {
                got += p.document->root.name + "/" + std::to_string(p.document->children.size());
                if (const std::string* e = p.document->children.front()->attribute("E")) got += "/" + *e;
            } else {
                got += p.error + "@" + std::to_string(p.byteOffset);
            }
            done.emplace_back(got, now());
        };
    };
    testing::internal::CaptureStderr();
    loadXml("over.xml", good.size(), record("over"));
    loadXml("good.xml", good.size(), record("good"));
    loadText("cut.xml", [&](const std::string& t) { done.emplace_back("text:" + t, now()); });
    ticks(1);
    loadXml("cut.xml", good.size(), record("cut"));
    ticks(1);
    EXPECT_TRUE(done.empty()) << "nothing before the latency has run out";
    ticks(5);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {"good:pelumara/2/x&y", 3}, {"text:<pelumara><a1v1", 3}, {"cut:unclosed token@10", 4}};
    EXPECT_EQ(done, expected);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("over.xml: larger than " + std::to_string(good.size()) + " bytes"), std::string::npos) << err;
}

// What the main thread hands the worker to let go (a document a new read replaces) is freed on the worker.
TEST_F(IoClock, WhatTheWorkerIsGivenToLetGoIsFreedThere) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> freed{false}, onMain{false};
    std::shared_ptr<int> held(new int(1), [&](int* p) {
        onMain = std::this_thread::get_id() == mainThread;
        delete p;
        freed = true;
    });
    Runtime::current().loader().letGo(std::move(held));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!freed && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(freed) << "not freed within 10 s";
    EXPECT_FALSE(onMain);
}

TEST_F(IoClock, OnlyRegularFilesAreReadAndNeverBlock) {
    write("plm.xml", "<pelumara/>");
    fs::create_directories(dir_ / "folder.xml");
    ASSERT_EQ(::mkfifo((dir_ / "fifo.xml").c_str(), 0600), 0);
    write("big.xml", std::string(1000, 'x'));
    struct Case {
        std::string path;
        size_t maxBytes;
        bool read;
        const char* error;  // what the error says, when not read
    };
    const Case cases[] = {
        {(dir_ / "plm.xml").string(), 11, true, ""},
        {(dir_ / "fifo.xml").string(), 1000, false, "not a regular file"},
        {(dir_ / "folder.xml").string(), 1000, false, "not a regular file"},
        {"/dev/zero", 1000, false, "not a regular file"},
        {(dir_ / "missing.xml").string(), 1000, false, "No such file"},
        {(dir_ / "big.xml").string(), 999, false, "larger than 999 bytes"},
        {(dir_ / "big.xml").string(), 1000, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " at most " + std::to_string(c.maxBytes));
        bool ok = false;
        std::string text, error;
        if (!finishesWithoutBlocking([&] { ok = readWholeFile(c.path, text, error, c.maxBytes); }, c.path)) {
            ADD_FAILURE() << "the read blocked";
            continue;
        }
        EXPECT_EQ(ok, c.read) << error;
        if (c.read) EXPECT_EQ(text.size(), c.maxBytes);
        else EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    if (HasFailure()) return;  // a loader that blocked would hang the headless clock, which waits for it
    // Through the loader: a FIFO in place of the file is one line on standard error, and blocks nothing.
    std::vector<std::string> done;
    testing::internal::CaptureStderr();
    loadText("fifo.xml", [&](const std::string&) { done.push_back("fifo"); });
    loadText("plm.xml", [&](const std::string& t) { done.push_back(t); });
    ticks(5);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(done, std::vector<std::string>{"<pelumara/>"});
    EXPECT_NE(err.find("fifo.xml: not a regular file"), std::string::npos) << err;
}

TEST_F(IoClock, SoundLoadsAfterTheLatencyWithItsDecodedLength) {
    copyFixture(kTone, "mp3/m03.mp3");
    Runtime::current().loop().loadLatency = 4;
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
    const int64_t length = static_cast<int64_t>(std::ceil(sound->lengthSeconds() * Runtime::current().frameRate() - 1e-9));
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
    ticks(static_cast<int>(std::ceil(sound->lengthSeconds() * Runtime::current().frameRate())) + 1);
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
    // Opening a FIFO for reading waits for a writer that never comes.
    ASSERT_EQ(::mkfifo((dir_ / "fifo.mp3").c_str(), 0600), 0);

    const std::vector<std::string> bad = {"missing.mp3", "text.mp3",  "empty.mp3", "header-only.mp3",
                                          "folder.mp3",  "noise.mp3", "fifo.mp3"};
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
        const int64_t length = static_cast<int64_t>(std::ceil(sound->lengthSeconds() * Runtime::current().frameRate() - 1e-9));
        auto ch = sound->play(0.2);
        int ends = 0;
        ch->addEventListener(ev::Complete, "end", [&](Event&) { ++ends; });
        ticks(static_cast<int>(length - 1));
        EXPECT_EQ(ends, 0);
        ticks(1);
        EXPECT_EQ(ends, 1);
    }
}

// --- What the tracks and the mixing give, sample by sample ---

constexpr size_t kDeviceBuffer = 2048;  // frames the device asks for at a time

// A whole MP3 file decoded by mpg123 as it is, without the encoder's delay and padding.
struct Pcm {
    long rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
    // The same frames with both channels, as the output mixes them.
    std::vector<int16_t> stereo() const {
        if (channels == 2) return samples;
        std::vector<int16_t> s;
        for (int16_t v : samples) s.insert(s.end(), {v, v});
        return s;
    }
};

Pcm decodeFile(const std::string& path) {
    mpg123_init();
    Pcm pcm;
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return pcm;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t nRates = 0;
    mpg123_rates(&rates, &nRates);
    for (size_t i = 0; i < nRates; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
        std::vector<int16_t> buf(8192);
        for (;;) {
            size_t got = 0;
            const int r = mpg123_read(mh, buf.data(), buf.size() * sizeof(int16_t), &got);
            pcm.samples.insert(pcm.samples.end(), buf.begin(), buf.begin() + static_cast<long>(got / sizeof(int16_t)));
            if (r == MPG123_NEW_FORMAT) {
                int encoding = 0;
                mpg123_getformat(mh, &pcm.rate, &pcm.channels, &encoding);
            } else if (r != MPG123_OK) {
                break;
            }
        }
    }
    mpg123_delete(mh);
    return pcm;
}

// The gain of a play `frame` frames after its start, rising from silence over the output's ramp.
float risen(double gain, size_t frame) {
    const float g = static_cast<float>(gain);
    const size_t k = frame + 1;
    return k >= SoundOutput::kRampFrames ? g : g * static_cast<float>(k) / static_cast<float>(SoundOutput::kRampFrames);
}

// A play's first `periods` times round as the output gives them: `ref` at `gain`, rising from silence at the start.
std::vector<int16_t> playedFromSilence(const std::vector<int16_t>& ref, double gain, size_t periods) {
    std::vector<int16_t> out;
    for (size_t p = 0; p < periods; ++p) out.insert(out.end(), ref.begin(), ref.end());
    for (size_t i = 0; i < out.size(); ++i) {
        const float g = i < SoundOutput::kRampFrames * 2 ? risen(gain, i / 2) : static_cast<float>(gain);
        out[i] = static_cast<int16_t>(std::clamp(std::lrint(g * static_cast<float>(out[i])), -32768L, 32767L));
    }
    return out;
}

// The largest step from one frame to the next in one channel of interleaved stereo samples.
int largestStep(const std::vector<int16_t>& s, size_t channel, size_t from = 0, size_t to = SIZE_MAX) {
    int most = 0;
    to = std::min(to, s.size());
    for (size_t i = from + channel + 2; i < to; i += 2) most = std::max(most, std::abs(s[i] - s[i - 2]));
    return most;
}

// Each track is one period of an endless piece: played again from its start, its last sample runs on
// into its first with no fade at either end, no step in level and no click.
TEST(MusicTracks, EndRunsOnIntoTheStart) {
    for (int n = 1; n <= 4; ++n) {
        const std::string path = std::string(PELUMARA_SOURCE_DIR) + "/app/mp3/m0" + std::to_string(n) + ".mp3";
        SCOPED_TRACE(path);
        const Pcm t = decodeFile(path);
        ASSERT_EQ(t.rate, 44100);
        ASSERT_EQ(t.channels, 2);
        const size_t frames = t.frames();
        ASSERT_GT(frames, 20u * 44100);
        EXPECT_EQ(frames % 44100, 0u) << "the encoder's delay and padding are not given back as samples";
        const size_t w = 44100 / 20;  // 50 ms
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            auto at = [&](size_t i) { return static_cast<double>(t.samples[i * 2 + static_cast<size_t>(c)]); };
            auto rms = [&](size_t from) {
                double sum = 0;
                for (size_t i = from; i < from + w; ++i) sum += at(i) * at(i);
                return std::sqrt(sum / static_cast<double>(w));
            };
            std::vector<double> levels;
            for (size_t i = 0; i + w <= frames; i += w) levels.push_back(rms(i));
            std::nth_element(levels.begin(), levels.begin() + static_cast<long>(levels.size() / 2), levels.end());
            const double median = levels[levels.size() / 2];
            const double first = rms(0), last = rms(frames - w);
            EXPECT_GT(first, 0.25 * median) << "it fades in";
            EXPECT_GT(last, 0.25 * median) << "it fades out";
            EXPECT_LT(std::max(first, last) / std::min(first, last), 1.5) << "the level steps at the seam";

            // The seam's jump and change of slope against those from sample to sample inside the track.
            std::vector<double> jumps, bends;
            for (size_t i = 1; i < frames; ++i) jumps.push_back(std::abs(at(i) - at(i - 1)));
            for (size_t i = 2; i < frames; ++i) bends.push_back(std::abs(at(i) - 2 * at(i - 1) + at(i - 2)));
            auto rare = [](std::vector<double> v) {  // what one sample in a thousand exceeds
                auto k = v.begin() + static_cast<long>(v.size() * 999 / 1000);
                std::nth_element(v.begin(), k, v.end());
                return *k;
            };
            EXPECT_LE(std::abs(at(0) - at(frames - 1)), rare(jumps)) << "a click at the seam";
            EXPECT_LE(std::abs(at(0) - 2 * at(frames - 1) + at(frames - 2)), rare(bends)) << "a kink at the seam";
        }
    }
}

// The output mixed by hand, as the device's thread would mix it, over the half-second tone.
class PulledMix : public IoClock {
protected:
    void SetUp() override {
        IoClock::SetUp();
        copyFixture(kTone, "t.mp3");
        tone_ = loadSound("t.mp3");  // on the virtual clock, so the load is waited for
        ASSERT_TRUE(tone_);
        const Pcm ref = decodeFile(kFixtures + "/" + kTone);
        ASSERT_EQ(ref.rate, SoundOutput::kRate);
        ref_ = ref.stereo();
        Runtime::current().loop().headless = false;
        Runtime::current().sound().pullByHand();
    }
    void TearDown() override {
        Runtime::current().sound().shutDown();
        Runtime::current().loop().headless = true;
        IoClock::TearDown();
    }
    static std::vector<int16_t> pull(size_t frames = kDeviceBuffer) {
        std::vector<int16_t> b(frames * SoundOutput::kChannels);
        Runtime::current().sound().mix(b.data(), frames);
        return b;
    }
    // The app's loop: on every end, play again from the start at the volume, and watch again.
    void playLooping(double gain) {
        playing_ = tone_->play(gain);
        playing_->addEventListener(ev::Complete, "loop", [this, gain](Event&) {
            ++ends_;
            playLooping(gain);
        });
    }
    static bool silent(const std::vector<int16_t>& b) {
        return std::all_of(b.begin(), b.end(), [](int16_t v) { return v == 0; });
    }

    std::shared_ptr<Sound> tone_;
    std::vector<int16_t> ref_;  // the tone's frames, stereo
    std::shared_ptr<SoundChannel> playing_;
    int ends_ = 0;
};

// The replay at each end takes over a stream that has already gone on from the start: over several
// times round, the output is the tone again and again, sample for sample, however late the main thread
// answers the end.
TEST_F(PulledMix, LoopRestartsWithoutASampleMissing) {
    for (int buffersLate : {0, 1, 4}) {  // buffers mixed before the tick that delivers the end
        SCOPED_TRACE("buffers before a tick: " + std::to_string(buffersLate + 1));
        Runtime::current().sound().pullByHand();
        ends_ = 0;
        playLooping(1.0);
        std::vector<int16_t> out;
        for (int b = 0; out.size() < 4 * ref_.size(); ++b) {
            auto buf = pull();
            out.insert(out.end(), buf.begin(), buf.end());
            if (b % (buffersLate + 1) == buffersLate) ticks(1);
        }
        EXPECT_GE(ends_, 3);
        const std::vector<int16_t> want = playedFromSilence(ref_, 1.0, out.size() / ref_.size() + 1);
        const size_t wrong = std::mismatch(out.begin(), out.end(), want.begin()).first - out.begin();
        EXPECT_EQ(wrong, out.size()) << "frame " << wrong / 2 << ", " << wrong / ref_.size() << " times round";
    }
}

// Played once, it rises from silence, and nothing more of it is heard after the end's Complete but the
// run-on falling to silence. Stopped, it falls to silence within the ramp of the next buffer, with no step
// larger than the tone's own, and no end ever comes.
TEST_F(PulledMix, EndWithoutReplayAndStopFallSilent) {
    auto once = tone_->play(1.0);
    bool ended = false;
    once->addEventListener(ev::Complete, "end", [&](Event&) { ended = true; });
    std::vector<int16_t> out;
    while (!ended && out.size() < 8 * ref_.size()) {
        auto buf = pull();
        out.insert(out.end(), buf.begin(), buf.end());
        ticks(1);
    }
    ASSERT_TRUE(ended);
    ASSERT_GE(out.size(), ref_.size());
    const auto tail = out.size() > ref_.size() ? std::vector<int16_t>(out.begin() + static_cast<long>(ref_.size()), out.end())
                                              : std::vector<int16_t>();
    out.resize(ref_.size());
    EXPECT_EQ(out, playedFromSilence(ref_, 1.0, 1));
    const size_t ramp = SoundOutput::kRampFrames * SoundOutput::kChannels;
    const auto cut = pull();
    EXPECT_TRUE(std::all_of(cut.begin() + ramp, cut.end(), [](int16_t v) { return v == 0; }))
        << "the run-on past the end falls silent";
    EXPECT_EQ(musicReport().find("\"track\":\"t.mp3\""), std::string::npos);
    std::vector<int16_t> around = tail;
    around.insert(around.end(), cut.begin(), cut.end());
    for (size_t c = 0; c < 2; ++c) EXPECT_LE(largestStep(around, c), largestStep(ref_, c)) << "channel " << c;

    auto stopped = tone_->play(1.0);
    bool stoppedEnded = false;
    stopped->addEventListener(ev::Complete, "end", [&](Event&) { stoppedEnded = true; });
    auto heard = pull();
    EXPECT_FALSE(silent(heard));
    stopped->stop();
    const auto falling = pull();
    EXPECT_FALSE(silent(falling)) << "cut off, not ramped down";
    EXPECT_TRUE(std::all_of(falling.begin() + ramp, falling.end(), [](int16_t v) { return v == 0; }))
        << "still heard " << SoundOutput::kRampFrames << " frames after the stop";
    heard.insert(heard.end(), falling.begin(), falling.end());
    for (size_t c = 0; c < 2; ++c) EXPECT_LE(largestStep(heard, c), largestStep(ref_, c)) << "channel " << c;
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(silent(pull()));
        ticks(1);
    }
    EXPECT_FALSE(stoppedEnded);
    EXPECT_LE(SoundOutput::kRampFrames, static_cast<size_t>(SoundOutput::kRate / 100)) << "a stop takes over 10 ms";
}

// Every sample is the sum of the plays' samples at their gains (each rising from silence at its start),
// clipped at full scale; a change of gain glides from the old gain to the new one over the next buffer.
TEST_F(PulledMix, GainScalesTheSamplesAndGlidesWhenChanged) {
    const std::vector<std::vector<double>> cases = {{0}, {0.2}, {0.5}, {1}, {1.5}, {1.5, 1.5}, {0.2, 1}};
    for (const auto& gains : cases) {
        SCOPED_TRACE("gains " + std::accumulate(gains.begin(), gains.end(), std::string(),
                                                [](std::string s, double g) { return s + std::to_string(g) + " "; }));
        Runtime::current().sound().pullByHand();
        for (double g : gains) tone_->play(g);
        const auto b = pull();
        size_t wrong = 0, clipped = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            float sum = 0;
            for (double g : gains) sum += risen(g, i / 2) * ref_[i];
            const long want = std::clamp(std::lrint(sum), -32768L, 32767L);
            clipped += want != std::lrint(sum);
            wrong += b[i] != want;
        }
        EXPECT_EQ(wrong, 0u);
        if (gains.size() == 2 && gains[0] == 1.5) {
            EXPECT_GT(clipped, 0u) << "the case must reach full scale";
        }
    }

    Runtime::current().sound().pullByHand();
    auto ch = tone_->play(0.5);
    const auto before = pull();
    ch->setGain(1.0);
    const auto glide = pull(), after = pull();
    const size_t base = before.size();
    for (size_t i = 0; i < glide.size(); ++i) {
        const double x = ref_[base + i];
        const double lo = std::min(0.5 * x, x) - 1, hi = std::max(0.5 * x, x) + 1;
        ASSERT_TRUE(glide[i] >= lo && glide[i] <= hi) << "frame " << i / 2 << ": " << glide[i];
    }
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(glide[glide.size() - 2 + i], ref_[base + glide.size() - 2 + i]);
    for (size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i], ref_[base + glide.size() + i]) << i;
}

// The window host's output on a real device thread: SDL's disk driver writes every buffer it is given to
// a file, so the file holds what would have been heard. The loop restarts without a sample missing, and
// each end is reported on the main thread.
TEST_F(IoClock, DeviceOutputLoopsWithoutAGapAndReportsEndsOnTheMainThread) {
    copyFixture(kTone, "t.mp3");
    const Pcm decoded = decodeFile(kFixtures + "/" + kTone);
    const std::vector<int16_t> ref = decoded.stereo();
    ASSERT_FALSE(ref.empty());
    const std::string file = useDiskAudio();
    auto& loop = Runtime::current().loop();
    const std::thread::id mainThread = std::this_thread::get_id();
    auto runUntil = [&](const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            loop.runTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    std::shared_ptr<Sound> sound;
    Sound::load("t.mp3", [&](std::shared_ptr<Sound> s) { sound = std::move(s); });
    ASSERT_TRUE(runUntil([&] { return sound != nullptr; }));
    EXPECT_STREQ(Sound::output(), "device");

    int ends = 0;
    std::shared_ptr<SoundChannel> playing;
    std::function<void()> playAgain = [&] {
        playing = sound->play(1.0);
        playing->addEventListener(ev::Complete, "loop", [&](Event&) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ++ends;
            playAgain();
        });
    };
    playAgain();
    EXPECT_TRUE(runUntil([&] { return ends >= 3; }));
    playing->stop();
    Runtime::current().sound().shutDown();  // closes the device, and with it the file
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "");
    ::unsetenv("SDL_DISKAUDIOFILE");
    loop.headless = true;

    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    // The tone starts where the output's first sound is, less the tone's own lead of zeros and at most the
    // frames of its rise from silence, which round to zero at first.
    const auto heard = std::find_if(out.begin(), out.end(), [](int16_t v) { return v != 0; }) - out.begin();
    const auto lead = std::find_if(ref.begin(), ref.end(), [](int16_t v) { return v != 0; }) - ref.begin();
    ASSERT_GE(heard, lead);
    const std::vector<int16_t> want = playedFromSilence(ref, 1.0, 3);
    size_t start = 0, matched = 0;
    const size_t latest = static_cast<size_t>(heard - lead) / 2 * 2;
    for (size_t at = latest; at + 2 * SoundOutput::kRampFrames * 2 >= latest && at + want.size() <= out.size(); at -= 2) {
        const size_t n = std::mismatch(want.begin(), want.end(), out.begin() + static_cast<long>(at)).first - want.begin();
        if (n > matched) start = at, matched = n;
        if (at == 0) break;
    }
    ASSERT_GE(out.size(), start + want.size()) << "three times round were heard";
    EXPECT_EQ(matched, want.size()) << "frame " << matched / 2 << " of the loop";
}

// Through the device as a track change and Home stop the music: each stop falls to silence, and the new
// track rises from it, with no step from one frame to the next larger than the tracks' own largest.
TEST_F(IoClock, DeviceOutputStopsAndStartsWithoutAClick) {
    std::vector<std::vector<int16_t>> tracks;
    for (const char* name : {"m03.mp3", "m04.mp3"}) {
        const std::string path = std::string(PELUMARA_SOURCE_DIR) + "/app/mp3/" + name;
        if (!fs::exists(path)) GTEST_SKIP() << "no " << path;
        fs::create_directories(dir_ / "mp3");
        fs::copy_file(path, dir_ / "mp3" / name, fs::copy_options::overwrite_existing);
        tracks.push_back(decodeFile(path).stereo());
    }
    const std::string file = useDiskAudio();
    auto& loop = Runtime::current().loop();
    auto runFor = [&](int ms, const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            loop.runTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    std::shared_ptr<Sound> first, second;
    Sound::load("mp3/m03.mp3", [&](std::shared_ptr<Sound> s) { first = std::move(s); });
    Sound::load("mp3/m04.mp3", [&](std::shared_ptr<Sound> s) { second = std::move(s); });
    runFor(20000, [&] { return first && second; });
    ASSERT_TRUE(first && second) << "the tracks did not load";
    ASSERT_STREQ(Sound::output(), "device");

    auto playing = first->play(1.0);
    runFor(300, [] { return false; });
    playing->stop();  // a change of track
    playing = second->play(1.0);
    runFor(300, [] { return false; });
    playing->stop();  // Home
    runFor(200, [] { return false; });
    Runtime::current().sound().shutDown();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "");
    ::unsetenv("SDL_DISKAUDIOFILE");
    loop.headless = true;

    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> out(bytes.size() / 2 / 2 * 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    ASSERT_FALSE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; })) << "nothing was heard";
    const size_t last = static_cast<size_t>(std::find_if(out.rbegin(), out.rend(), [](int16_t v) { return v != 0; }).base() - out.begin());
    EXPECT_LT(last + 2 * SoundOutput::kChannels * 44100 / 20, out.size()) << "silence after Home";
    for (size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        const int own = std::max(largestStep(tracks[0], c), largestStep(tracks[1], c));
        EXPECT_LE(largestStep(out, c), own);
    }
}

// The window host's output opened on whatever sound this machine has: with a card it opens in silence;
// without one, the sound library's own lines stay off standard error and one line says that music is off.
TEST_F(IoClock, OpeningTheSoundOutputSaysAtMostThatMusicIsOff) {
    copyFixture(kTone, "t.mp3");
    auto& loop = Runtime::current().loop();
    loop.headless = false;
    Runtime::current().sound().shutDown();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "");
    testing::internal::CaptureStderr();
    std::shared_ptr<Sound> sound;
    Sound::load("t.mp3", [&](std::shared_ptr<Sound> s) { sound = std::move(s); });
    const std::string output = Sound::output();
    Runtime::current().sound().shutDown();
    const std::string err = testing::internal::GetCapturedStderr();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "");
    loop.headless = true;
    EXPECT_TRUE(output == "device" || output == "silent") << output;
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
    if (!err.empty()) {
        EXPECT_NE(err.find("music is off"), std::string::npos) << err;
    }
}

// The window host at exit: the sound device is closed before SDL goes (which would close it too), so the
// runtime's own shutdown later finds nothing left to close.
TEST_F(IoClock, TheWindowHostClosesTheSoundDeviceBeforeSDLGoes) {
    copyFixture(kTone, "t.mp3");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    auto& loop = Runtime::current().loop();
    loop.headless = false;  // as the window host runs, from the load on
    Runtime::current().sound().shutDown();
    std::string whilePlaying;
    std::shared_ptr<SoundChannel> playing;
    Sound::load("t.mp3", [&](std::shared_ptr<Sound> s) {
        if (s) playing = s->play(1.0);
        whilePlaying = Sound::output();
        Runtime::current().application().exit();
    });
    loop.addTimer(20000, [] { Runtime::current().application().exit(); });  // should the load never come
    EXPECT_EQ(runWindow(runtime()), 0);
    EXPECT_EQ(whilePlaying, "device");
    ASSERT_NE(playing, nullptr);
    EXPECT_FALSE(playing->playing());
    EXPECT_STREQ(Sound::output(), "unopened");
    Runtime::current().sound().shutDown();  // as the runtime does at its end: nothing more to close
    EXPECT_STREQ(Sound::output(), "unopened");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "");
    ::unsetenv("SDL_VIDEODRIVER");
    loop.headless = true;
}

}  // namespace
