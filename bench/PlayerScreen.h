// A headless runtime of a benchmark's own: a fresh root clip on its stage, a data folder of its own and a
// retained frame buffer of the stage's size times a scale.
#pragma once

#include <cmath>
#include <memory>

#include "TempDir.h"
#include "runtime/Runtime.h"
#include "runtime/display/Renderer.h"
#include "runtime/host/FrameLoop.h"
#include "shell/App.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

namespace bench {

struct PlayerScreen {
    static constexpr int kW = 960, kH = 640;
    TempDir data;
    rt::Runtime runtime{shell::runtimeConfig(PELUMARA_SOURCE_DIR "/app")};
    std::shared_ptr<shell::RootClip> root;
    rt::Renderer& renderer = runtime.renderer();
    rt::FrameLoop& loop = runtime.loop();

    explicit PlayerScreen(double scale = 1) {
        loop.headless = true;
        runtime.setDataDir(data.path.string());
        static bool registered = false;
        if (!registered) shell::registerLibrary();
        registered = true;
        root = std::make_shared<shell::RootClip>();
        loop.stage().addChild(root);
        renderer.setSize(static_cast<int>(std::lround(kW * scale)), static_cast<int>(std::lround(kH * scale)), scale);
    }
    // n ticks, each with its retained render.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            loop.runTick();
            renderer.render(loop.stage());
        }
    }
};

}  // namespace bench
