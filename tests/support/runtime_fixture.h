// Every test runs in a runtime of its own, made with its suite's settings on the headless clock, and
// destroyed when the test ends, so that nothing one test leaves behind reaches the next.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "runtime/Runtime.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/host/FrameLoop.h"

// The settings of the suite's runtimes (stage, frame rate, fonts, app folder): each test suite defines
// its own, the runtime's tests without the app, the app's tests with the player's.
rt::RuntimeConfig suiteConfig();

class RuntimeFixture : public ::testing::Test {
protected:
    RuntimeFixture() { freshRuntime(); }
    ~RuntimeFixture() override { runtime_.reset(); }

    // Destroys the runtime and makes a new one: a new stage and clock, caches, font set and stores.
    void freshRuntime() {
        runtime_.reset();
        runtime_.emplace(suiteConfig());
        runtime_->loop().headless = true;
    }

    rt::Runtime& runtime() { return *runtime_; }
    static rt::FrameLoop& loop() { return rt::Runtime::current().loop(); }
    static rt::Stage& stage() { return rt::Runtime::current().stage(); }
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) loop().runTick();
    }

private:
    std::optional<rt::Runtime> runtime_;
};
