// A fresh runtime for tests that drive the player: headless frame loop, the app's folder, a data folder of
// the test's own, the library registered; the root clip is dropped once its fades have ended.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/host/FrameLoop.h"
#include "runtime/util/Paths.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto& loop = rt::FrameLoop::instance();
        loop.reset();
        loop.headless = true;
        loop.loadLatency = 1;
        rt::setAppDir(PELUMARA_SOURCE_DIR "/app");
        static int runs = 0;
        dataDir = std::filesystem::temp_directory_path() /
                  ("pelumara-test-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        rt::setDataDir(dataDir.string());
        static bool registered = false;
        if (!registered) shell::registerLibrary();
        registered = true;
    }
    void TearDown() override {
        tick(31);  // no fade or tween left running for a root clip that is gone
        root.reset();
        rt::FrameLoop::instance().reset();
        std::filesystem::remove_all(dataDir);
    }
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) rt::FrameLoop::instance().runTick();
    }
    // The player on verse 1 in the Roman view, its first fade over.
    void startPlayer() {
        root = std::make_shared<shell::RootClip>();
        rt::FrameLoop::instance().stage().addChild(root);
        root->slelected_btn = "eng_btn";
        root->gotoAndStop(shell::RootClip::kPlayerFrame);
        tick(12);
    }
    // A press and release on the middle of the object, in one tick, as the scenario driver taps.
    void tap(const std::string& path) {
        rt::DisplayObject* o = root->obj(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->visibleOnStage()) << path;
        const rt::Point c = o->boundsOnStage().centre();
        rt::FrameLoop::instance().queueInput({rt::InputEvent::Down, c.x, c.y});
        rt::FrameLoop::instance().queueInput({rt::InputEvent::Up, c.x, c.y});
        tick();
    }

    std::shared_ptr<shell::RootClip> root;
    std::filesystem::path dataDir;
};
