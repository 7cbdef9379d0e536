// A verse's read of a large translations file (15 MB: the app's sixteen records over and over) while verse 1
// plays, each tick and its render timed as the window host runs them (nothing waits for the worker): the
// longest frame from the request to the texts shown, against the longest frame of a read of the app's own
// file timed in the same iteration, the same way. "parsed on the main thread" is the read as the panel took
// it before, the text parsed in its completion; "parsed on the worker" is the panel's own request. Nothing is
// written into the checkout.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "runtime/Runtime.h"
#include "runtime/display/Renderer.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/io/TextLoader.h"
#include "shell/App.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

namespace {

constexpr int kW = 960, kH = 640;
constexpr size_t kFileBytes = 15u << 20;  // under the largest file the panel reads
namespace fs = std::filesystem;

// A copy of the app's folder whose plm.xml is either the app's own or that file grown to kFileBytes, its
// records repeated until then.
struct AppCopy {
    bench::TempDir dir{"pelumara-bench-xml"};
    std::string own, large;
    AppCopy() {
        const fs::path app = PELUMARA_SOURCE_DIR "/app";
        for (const char* sub : {"fonts", "mp3", "images"}) fs::create_directory_symlink(app / sub, dir.path / sub);
        std::stringstream in;
        in << std::ifstream(app / "plm.xml", std::ios::binary).rdbuf();
        own = in.str();
        const size_t from = own.find("<pelumara>") + 10, to = own.rfind("</pelumara>");
        const std::string records = own.substr(from, to - from);
        large = own.substr(0, from);
        while (large.size() < kFileBytes) large += records;
        large += "</pelumara>\n";
        place(own);
    }
    void place(const std::string& file) const { std::ofstream(dir.path / "plm.xml", std::ios::binary) << file; }
};

enum class Read { OnMainThread, OnWorker };

void LargeFileRead(benchmark::State& state, Read how) {
    AppCopy app;
    rt::Runtime runtime{shell::runtimeConfig(app.dir.path.string())};
    bench::TempDir data;
    runtime.setDataDir(data.path.string());
    static bool registered = false;
    if (!registered) shell::registerLibrary();
    registered = true;
    auto& loop = runtime.loop();
    loop.headless = true;
    auto root = std::make_shared<shell::RootClip>();
    loop.stage().addChild(root);
    runtime.renderer().setSize(kW, kH, 1);
    root->slelected_btn = "eng_btn";
    root->gotoAndPlay(shell::RootClip::kPlayerFrame);
    auto frame = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        loop.runTick();
        runtime.renderer().render(loop.stage());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    for (int i = 0; i < 200; ++i) frame();  // the start-up's reads done, verse 1 playing
    loop.headless = false;  // as in the window: a tick never waits for the worker

    // The longest frame from the request of a read to the frames that show its texts.
    auto longestFrameOfARead = [&]() -> double {
        const auto held = root->myXML;
        if (how == Read::OnMainThread) {
            rt::loadText("plm.xml", [&](const std::string& text) { root->showData(text); });
        } else {
            root->start_xml_load();
        }
        double longest = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (root->myXML == held && std::chrono::steady_clock::now() < deadline) longest = std::max(longest, frame());
        if (root->myXML == held) return -1;
        for (int i = 0; i < 5; ++i) longest = std::max(longest, frame());  // the texts laid out and drawn
        return longest;
    };
    double large = 0, own = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.place(app.own);
        state.ResumeTiming();
        const double o = longestFrameOfARead();
        state.PauseTiming();
        app.place(app.large);
        state.ResumeTiming();
        const double l = longestFrameOfARead();
        if (o < 0 || l < 0) {
            state.SkipWithError("a read never completed");
            break;
        }
        own = std::max(own, o);
        large = std::max(large, l);
    }
    loop.headless = true;
    state.counters["longest_frame_ms"] = large;
    state.counters["own_file_longest_frame_ms"] = own;
    state.counters["ratio_to_own_file"] = own > 0 ? large / own : 0;
}

void BM_LargeFileParsedOnTheMainThread(benchmark::State& s) { LargeFileRead(s, Read::OnMainThread); }
void BM_LargeFileParsedOnTheWorker(benchmark::State& s) { LargeFileRead(s, Read::OnWorker); }
BENCHMARK(BM_LargeFileParsedOnTheMainThread)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LargeFileParsedOnTheWorker)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
