// The player as it runs: tick plus retained render while verse 1 plays and on a settled screen, each against one
// copy of the frame buffer timed beside it; the whole hymn rendered on every tick; and start to first frame
// of the program as a whole process. Nothing is written into the checkout.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "FrameRatio.h"
#include "PlayerScreen.h"
#include "runtime/display/Renderer.h"
#include "runtime/text/Layout.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/Runtime.h"
#include "shell/App.h"
#include "runtime/util/Paths.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"
#include "shell/VerseClip.h"

extern char** environ;

namespace {

constexpr int kW = bench::PlayerScreen::kW, kH = bench::PlayerScreen::kH;
namespace fs = std::filesystem;

struct Player : bench::PlayerScreen {
    void frame() { tick(); }
    void startVerses() {
        root->slelected_btn = "eng_btn";
        root->gotoAndPlay(shell::RootClip::kPlayerFrame);
    }
};

void BM_PlayerVerse1(benchmark::State& state) {
    Player p;
    p.startVerses();
    for (int i = 0; i < 200; ++i) p.frame();  // past the fade, into the highlights
    bench::FrameRatio ratio(static_cast<size_t>(kW) * kH * 4);
    const auto before = p.renderer.stats();
    int ticks = 0;
    for (auto _ : state) {
        ratio.frame([&] { p.frame(); });
        if (++ticks % 400 == 0 && p.root->currentClip()) p.root->currentClip()->playFrom(150);  // the busy part
    }
    ratio.report(state);
    // How often something changed, and how much of the frame was drawn again then.
    const auto after = p.renderer.stats();
    state.counters["renders_per_tick"] = static_cast<double>(after.renders - before.renders) / std::max(1, ticks);
    state.counters["pixels_per_render"] =
        static_cast<double>(after.pixels - before.pixels) / static_cast<double>(std::max<uint64_t>(1, after.renders - before.renders));
    state.counters["text_cache_MB"] = static_cast<double>(rt::textCacheStats().bytes) / (1 << 20);
    state.counters["raster_cache_MB"] = static_cast<double>(p.renderer.rasters().stats().bytes) / (1 << 20);
}
BENCHMARK(BM_PlayerVerse1)->Unit(benchmark::kMicrosecond);

void BM_StaticLanguageScreen(benchmark::State& state) {
    Player p;
    for (int i = 0; i < 150; ++i) p.frame();  // the intro, then the language choice at rest
    const uint64_t renders = p.renderer.stats().renders;
    bench::FrameRatio ratio(static_cast<size_t>(kW) * kH * 4);
    for (auto _ : state) ratio.frame([&] { p.frame(); });
    ratio.report(state);
    state.counters["renders"] = static_cast<double>(p.renderer.stats().renders - renders);
}
BENCHMARK(BM_StaticLanguageScreen)->Unit(benchmark::kMicrosecond);

// All sixteen verses by automatic advance, every tick rendered, until verse 16 rests on its hold frame.
void BM_WholeHymn(benchmark::State& state) {
    for (auto _ : state) {
        Player p;
        p.startVerses();
        int ticks = 0;
        auto resting = [&] {
            auto clip = p.root->currentClip();
            return p.root->currentGalleryItem == 16 && clip && !clip->isPlaying();
        };
        while (!resting() && ticks < 12000) {
            p.frame();
            ++ticks;
        }
        state.counters["ticks"] = ticks;
        state.counters["renders"] = static_cast<double>(p.renderer.stats().renders);
        if (!resting()) state.SkipWithError("verse 16 never came to rest");
    }
}
BENCHMARK(BM_WholeHymn)->Unit(benchmark::kMillisecond)->Iterations(1);

// The program from its start to its first frame written, headless.
void BM_StartToFirstFrame(benchmark::State& state) {
    bench::TempDir dir;
    const std::string scenario = (dir.path / "first.scn").string(), shot = (dir.path / "first.png").string();
    std::ofstream(scenario) << "frames 1\nshot " << shot << "\n";
    const std::string dataDir = (dir.path / "data").string();
    std::vector<std::string> args = {PELUMARA_BINARY, "--headless", "--scenario", scenario, "--data-dir", dataDir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the program");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(shot)) state.SkipWithError("no first frame");
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
