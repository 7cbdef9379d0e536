// Times each frame against one copy of the frame buffer made right after it, in the same loop, so the two
// share the machine's state of the moment and the ratio holds when the benchmark runs alone.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace bench {

class FrameRatio {
public:
    explicit FrameRatio(size_t bytes) : from_(bytes, 7), to_(bytes) {}

    template <class F>
    void frame(F&& f) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(to_.data(), from_.data(), from_.size());
        benchmark::DoNotOptimize(to_.data());
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        frameNs_ += std::chrono::duration<double, std::nano>(t1 - t0).count();
        copyNs_ += std::chrono::duration<double, std::nano>(t2 - t1).count();
        ++n_;
    }

    // frame_us, memcpy_us and their ratio.
    void report(benchmark::State& state) const {
        if (n_ == 0) return;
        state.counters["frame_us"] = frameNs_ / n_ / 1000;
        state.counters["memcpy_us"] = copyNs_ / n_ / 1000;
        state.counters["ratio_to_memcpy"] = copyNs_ > 0 ? frameNs_ / copyNs_ : 0;
    }

private:
    std::vector<unsigned char> from_, to_;
    double frameNs_ = 0, copyNs_ = 0;
    long n_ = 0;
};

}  // namespace bench
