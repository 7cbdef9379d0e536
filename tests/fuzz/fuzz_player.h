// What the fuzz targets share: a runtime set up once, and a player started on its screen on demand.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "runtime/Runtime.h"
#include "runtime/host/FrameLoop.h"
#include "shell/App.h"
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

// One runtime at a time, made anew for every input that starts a player, so nothing one input leaves
// behind (stage, clock, stores, caches) reaches the next.
inline std::optional<rt::Runtime>& runtimeSlot() {
    static std::optional<rt::Runtime> runtime;
    return runtime;
}

inline void freshRuntime() {
    auto& runtime = runtimeSlot();
    runtime.reset();
    runtime.emplace(shell::runtimeConfig((workDir() / "app").string()));
    runtime->setDataDir((workDir() / "data").string());
    runtime->loop().headless = true;
    runtime->loop().loadLatency = 1;
}

inline void setUp() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        shell::registerLibrary();
    }
    if (!runtimeSlot()) freshRuntime();
}

inline rt::FrameLoop& loop() { return rt::Runtime::current().loop(); }

inline void tick(int n) {
    for (int i = 0; i < n; ++i) loop().runTick();
}

// A fresh runtime with the player started on its stage (its first fade still running).
inline std::shared_ptr<shell::RootClip> startPlayer(bool hindi) {
    setUp();
    freshRuntime();
    auto root = std::make_shared<shell::RootClip>();
    loop().stage().addChild(root);
    root->slelected_btn = hindi ? "hindi_btn" : "eng_btn";
    root->gotoAndStop(shell::RootClip::kPlayerFrame);
    return root;
}

// Ends the player's runtime: its stores closed, everything it held let go.
inline void endPlayer() { freshRuntime(); }

}  // namespace fuzz
