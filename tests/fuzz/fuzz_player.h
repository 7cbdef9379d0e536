// What the fuzz targets share: a runtime set up once, and a player started on its screen on demand.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/host/FrameLoop.h"
#include "runtime/util/Paths.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

namespace fuzz {

namespace fs = std::filesystem;

// A folder of the process's own: "app" holds the app's fonts, images and translations but no music (a start-up
// in every input would otherwise decode a track each time), "data" is the data folder.
inline const fs::path& workDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("pelumara-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d / "app");
        fs::create_directories(d / "data");
        const fs::path app = PELUMARA_SOURCE_DIR "/app";
        fs::create_directory_symlink(app / "fonts", d / "app" / "fonts");
        fs::create_directory_symlink(app / "images", d / "app" / "images");
        fs::copy_file(app / "plm.xml", d / "app" / "plm.xml");
        return d;
    }();
    return dir;
}

inline void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& loop = rt::FrameLoop::instance();
    loop.headless = true;
    loop.loadLatency = 1;
    rt::setAppDir((workDir() / "app").string());
    rt::setDataDir((workDir() / "data").string());
    shell::registerLibrary();
}

inline void tick(int n) {
    for (int i = 0; i < n; ++i) rt::FrameLoop::instance().runTick();
}

// A fresh stage with the player started on it (its first fade still running).
inline std::shared_ptr<shell::RootClip> startPlayer(bool hindi) {
    setUp();
    auto& loop = rt::FrameLoop::instance();
    loop.reset();
    rt::Application::instance().clearExit();
    auto root = std::make_shared<shell::RootClip>();
    loop.stage().addChild(root);
    root->slelected_btn = hindi ? "hindi_btn" : "eng_btn";
    root->gotoAndStop(shell::RootClip::kPlayerFrame);
    return root;
}

}  // namespace fuzz
