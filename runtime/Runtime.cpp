#include "runtime/Runtime.h"

#include <SDL.h>

#include <cassert>
#include <filesystem>

#include "runtime/display/Renderer.h"
#include "runtime/display/Shape.h"
#include "runtime/events/Event.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/host/Host.h"
#include "runtime/io/LoadWorker.h"
#include "runtime/io/Sound.h"
#include "runtime/io/Store.h"
#include "runtime/text/Fonts.h"
#include "runtime/text/Layout.h"
#include "runtime/timeline/Clip.h"
#include "runtime/util/Report.h"

namespace rt {

namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime(RuntimeConfig config) : config_(std::move(config)) {
    assert(!g_current && "one runtime at a time");
    g_current = this;
    reporter_ = std::make_shared<Reporter>(config_.appName);
    enterFrame_ = std::make_shared<EnterFrameBroadcast>();
    clips_ = std::make_shared<ClipRegistry>();
    application_ = std::make_shared<Application>();
    reports_ = std::make_shared<HostReports>();
    fonts_ = std::make_shared<FontRegistry>(config_.fonts, config_.appDir);
    textCache_ = std::make_shared<text::TextCache>();
    images_ = std::make_shared<ImageCache>();
    renderer_ = std::make_shared<Renderer>();
    // The fonts of the texts laid out on the way are let go once the screen is still.
    renderer_->setAtRest([texts = textCache_.get()] { return texts->rest(); });
    stores_ = std::make_shared<StoreSet>();
    loop_ = std::make_shared<FrameLoop>(config_.stageWidth, config_.stageHeight, config_.frameRate,
                                        FrameLoop::Parts{*clips_, *enterFrame_, *application_});
    loader_ = std::make_shared<LoadWorker>();
    sound_ = std::make_shared<SoundOutput>(*loop_);
    reports_->music = [sound = sound_.get()] { return sound->report(); };
}

Runtime::~Runtime() {
    // The worker first, so that nothing runs beside what follows; then the sounds, then the display
    // list, work and timers with whatever they hold (objects that, as they die, still reach the runtime);
    // then the stores, every cache and the renderer's buffer and rasters.
    loader_->stop();
    sound_->shutDown();
    loop_->clear();
    enterFrame_->clear();
    *reports_ = {};
    stores_->closeAll();
    textCache_->clear();
    images_->clear();
    renderer_->setTarget(nullptr, 1);
    renderer_->rasters().clear();
    g_current = nullptr;
    // The members go now, in reverse order of declaration; whatever dies with them finds no runtime.
}

Runtime& Runtime::current() {
    assert(g_current && "no runtime");
    return *g_current;
}

Runtime* Runtime::active() { return g_current; }

Stage& Runtime::stage() { return loop_->stage(); }

int Runtime::frameRate() const { return loop_->frameRate(); }

void Runtime::setAppDir(const std::string& dir) {
    config_.appDir = dir;
    fonts_->setAppDir(dir);
}

const std::string& Runtime::dataDir() {
    std::string& d = config_.dataDir;
    if (d.empty()) {
        // None to be had (no HOME nor XDG_DATA_HOME, or none that can be written): left empty, never the
        // current folder; the stores then keep their values in memory.
        if (char* pref = SDL_GetPrefPath(config_.appName.c_str(), config_.appName.c_str())) {
            d = pref;
            SDL_free(pref);
        }
    }
    if (d.empty()) return d;
    std::error_code ec;
    std::filesystem::create_directories(d, ec);
    return d;
}

}  // namespace rt
