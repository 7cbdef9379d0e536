// A runtime of its own for tests that drive the player: headless frame loop, the app's folder, a data
// folder of the test's own, the library registered; the root clip goes before the runtime does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/host/FrameLoop.h"
#include "runtime/io/Store.h"
#include "runtime/util/Paths.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"
#include "tests/support/runtime_fixture.h"

class PlayerFixture : public RuntimeFixture {
protected:
    void SetUp() override {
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
        root.reset();
        runtime().stores().closeAll();  // before their folder goes
        std::filesystem::remove_all(dataDir);
    }
    // The player on verse 1 in the Roman view, its first fade over.
    void startPlayer() {
        root = std::make_shared<shell::RootClip>();
        rt::Runtime::current().loop().stage().addChild(root);
        root->slelected_btn = "eng_btn";
        root->gotoAndStop(shell::RootClip::kPlayerFrame);
        untilFadeEnds();
    }
    // Runs ticks until the verse load's fade has ended and verse changes are taken again, however long the
    // fade is; a fade still running after ten seconds fails the test.
    void untilFadeEnds() {
        const int bound = 10 * loop().frameRate();
        for (int n = 0; root->allow_Mc_to_Add; ++n) {
            if (n == bound) {
                ADD_FAILURE() << "the verse load's fade has not ended after " << bound << " ticks";
                return;
            }
            tick();
        }
    }
    // A press and release on the middle of the object, in one tick, as the scenario driver taps.
    void tap(const std::string& path) {
        rt::DisplayObject* o = root->obj(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->visibleOnStage()) << path;
        const rt::Point c = o->boundsOnStage().centre();
        rt::Runtime::current().loop().queueInput({rt::InputEvent::Down, c.x, c.y});
        rt::Runtime::current().loop().queueInput({rt::InputEvent::Up, c.x, c.y});
        tick();
    }

    std::shared_ptr<shell::RootClip> root;
    std::filesystem::path dataDir;
};
