// The local store's flush: the favourites of a long list (50 keys) written in one transaction, as at
// every change of verse, waited for; what the tick that asks for that write pays, the write itself being
// the writer thread's; and the read of the same store at the player screen's entry.
#include <benchmark/benchmark.h>

#include "TempDir.h"
#include "runtime/io/Store.h"
#include "runtime/Runtime.h"
#include "shell/App.h"

namespace {

// A runtime whose stores live in a folder of their own.
struct DataDir {
    bench::TempDir dir{"pelumara-store-bench"};
    rt::Runtime runtime{shell::runtimeConfig(PELUMARA_SOURCE_DIR "/app")};
    DataDir() { runtime.setDataDir(dir.path.string()); }
};

// "fc3", then chapter, verse and key of entries 0..15, and one more entry's verse: 50 keys.
void fill(rt::LocalStore& s) {
    s.set("fc3", int64_t{15});
    for (int i = 0; i < 16; ++i) {
        s.set("A" + std::to_string(i), 1.0);
        s.set("V" + std::to_string(i), int64_t{i + 1});
        s.set("CF" + std::to_string(i), "A1V" + std::to_string(i + 1));
    }
    s.set("V16", int64_t{16});
}

void BM_Flush50Keys(benchmark::State& state) {
    DataDir data;
    auto s = rt::LocalStore::open("favourite2");
    fill(*s);
    for (auto _ : state) {
        if (!s->flush()) state.SkipWithError("the flush was refused");
    }
    state.counters["keys"] = static_cast<double>(s->size());
}
BENCHMARK(BM_Flush50Keys)->Unit(benchmark::kMicrosecond);

void BM_AskFlush50Keys(benchmark::State& state) {
    DataDir data;
    auto s = rt::LocalStore::open("favourite2");
    fill(*s);
    for (auto _ : state) s->requestFlush();
    if (!s->waitForWrites()) state.SkipWithError("the flush was refused");  // after the timed rounds
}
BENCHMARK(BM_AskFlush50Keys)->Unit(benchmark::kMicrosecond);

void BM_Open50Keys(benchmark::State& state) {
    DataDir data;
    {
        auto s = rt::LocalStore::open("favourite2");
        fill(*s);
        s->flush();
    }
    for (auto _ : state) {
        auto s = rt::LocalStore::open("favourite2");  // nothing holds it between rounds: read from the file
        benchmark::DoNotOptimize(s->size());
    }
}
BENCHMARK(BM_Open50Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
