// The player screen's cost per frame while verse 1 plays, against one copy of the frame buffer, and the
// time from start to the first rendered frame.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "runtime/host/FrameLoop.h"
#include "runtime/util/Paths.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

namespace {

constexpr int kW = 960, kH = 640;

struct Frame {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    ~Frame() { cairo_surface_destroy(surface); }
    void render() {
        cairo_t* cr = cairo_create(surface);
        rt::FrameLoop::instance().stage().renderFrame(cr, 1.0);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
};

std::shared_ptr<shell::RootClip> startPlayer() {
    auto& loop = rt::FrameLoop::instance();
    loop.reset();
    loop.headless = true;
    rt::setAppDir(PELUMARA_SOURCE_DIR "/app");
    rt::setDataDir(std::string(PELUMARA_SOURCE_DIR "/build-bench-data"));
    shell::registerLibrary();
    auto root = std::make_shared<shell::RootClip>();
    loop.stage().addChild(root);
    return root;
}

double gMemcpyNs = 0;

void BM_FrameBufferCopy(benchmark::State& state) {
    std::vector<unsigned char> a(kW * kH * 4, 1), b(kW * kH * 4);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    gMemcpyNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / 200;
}
BENCHMARK(BM_FrameBufferCopy);

void BM_PlayerTickAndRender(benchmark::State& state) {
    auto root = startPlayer();
    root->slelected_btn = "eng_btn";
    root->gotoAndPlay(shell::RootClip::kPlayerFrame);
    Frame frame;
    auto& loop = rt::FrameLoop::instance();
    for (int i = 0; i < 200; ++i) loop.runTick();  // past the fade, into the highlights
    int ticks = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        loop.runTick();
        frame.render();
        if (++ticks % 400 == 0 && root->currentClip()) root->currentClip()->playFrom(150);  // the busy part
    }
    double perFrameNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                        static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["frame_ns"] = perFrameNs;
    state.counters["memcpy_ns"] = gMemcpyNs;
    state.counters["ratio_to_memcpy"] = gMemcpyNs > 0 ? perFrameNs / gMemcpyNs : 0;
}
BENCHMARK(BM_PlayerTickAndRender)->Unit(benchmark::kMillisecond);

void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto root = startPlayer();
        Frame frame;
        rt::FrameLoop::instance().runTick();
        frame.render();
        benchmark::DoNotOptimize(frame.surface);
    }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
