#include "runtime/host/FrameLoop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "runtime/events/Event.h"
#include "runtime/timeline/Clip.h"
#include "runtime/util/Report.h"

namespace rt {

void PendingWork::finish(std::function<void()> completion) {
    {
        std::lock_guard<std::mutex> lock(m_);
        completion_ = std::move(completion);
        finished_ = true;
    }
    cv_.notify_all();
}

void PendingWork::abandon() {
    {
        std::lock_guard<std::mutex> lock(m_);
        abandoned_ = true;
    }
    cv_.notify_all();
}

FrameLoop::FrameLoop(double stageWidth, double stageHeight, int frameRate, Parts parts)
    : frameRate_(std::max(1, frameRate)), parts_(parts), stage_(std::make_shared<Stage>(stageWidth, stageHeight)) {}

FrameLoop::~FrameLoop() { clear(); }

void FrameLoop::clear() {
    // Moved out first: what they hold may, as it dies, cancel a timer or look at the loop.
    auto stage = std::move(stage_);
    auto work = std::move(work_);
    auto timers = std::move(timers_);
    stage_ = std::make_shared<Stage>(stage->width, stage->height);
    input_.clear();
    pressed_.reset();
    stage->removeAllChildren();
    work.clear();
    timers.clear();
}

void FrameLoop::queueInput(const InputEvent& e) {
    std::lock_guard<std::mutex> lock(inputMutex_);
    input_.push_back(e);
}

std::shared_ptr<PendingWork> FrameLoop::startWork(int latencyTicks) {
    auto w = std::make_shared<PendingWork>();
    w->dueTick_ = tick_ + std::max(1, latencyTicks < 0 ? loadLatency : latencyTicks);
    work_.push_back(w);
    return w;
}

std::shared_ptr<PendingWork> FrameLoop::completeAt(int64_t tick, std::function<void()> completion) {
    auto w = std::make_shared<PendingWork>();
    w->dueTick_ = tick;
    w->finish(std::move(completion));
    work_.push_back(w);
    return w;
}

uint64_t FrameLoop::addTimer(double milliseconds, std::function<void()> fire) {
    uint64_t id = nextTimer_++;
    timers_.push_back({id, seconds() + milliseconds / 1000.0, std::move(fire)});
    return id;
}

void FrameLoop::cancelTimer(uint64_t id) {
    timers_.remove_if([&](const TimerEntry& t) { return t.id == id; });
}

void FrameLoop::runTick() {
    ++tick_;
    // 1. Input.
    std::deque<InputEvent> events;
    {
        std::lock_guard<std::mutex> lock(inputMutex_);
        events.swap(input_);
    }
    for (const auto& e : events) dispatchInput(e);
    // 2. Completions.
    deliverCompletions();
    // 3. Timers.
    fireTimers();
    // 4. Clips.
    parts_.clips.advanceAll();
    // 5. Enter-frame.
    parts_.enterFrame.dispatch();
}

void FrameLoop::dispatchInput(const InputEvent& in) {
    if (in.type == InputEvent::KeyDown || in.type == InputEvent::Activate || in.type == InputEvent::Deactivate) {
        Event e(in.type == InputEvent::KeyDown ? ev::KeyDown
                : in.type == InputEvent::Activate ? ev::Activate
                                                  : ev::Deactivate);
        e.key = in.key;
        parts_.application.dispatchEvent(e);
        return;
    }
    auto stage = stage_;  // handlers may not replace the stage, but keep it alive anyway
    DisplayObject* target = stage->objectUnder({in.x, in.y});
    auto keep = target->shared_from_this();
    const char* type = in.type == InputEvent::Down ? ev::MouseDown : in.type == InputEvent::Move ? ev::MouseMove : ev::MouseUp;
    Event e(type, true);
    e.stageX = in.x;
    e.stageY = in.y;
    if (in.type == InputEvent::Down) pressed_ = keep;
    dispatchOnDisplayList(*target, e);
    if (in.type == InputEvent::Up) {
        auto pressed = pressed_.lock();
        pressed_.reset();
        // A click is a press and a release over the same object, still on the stage.
        if (pressed && pressed.get() == target && target->onStage()) {
            Event click(ev::Click, true);
            click.stageX = in.x;
            click.stageY = in.y;
            dispatchOnDisplayList(*target, click);
        }
    }
}

void FrameLoop::deliverCompletions() {
    // In request order; in headless runs, due work is waited for so the outcome never depends on timing.
    for (auto it = work_.begin(); it != work_.end();) {
        auto w = *it;
        if (w->dueTick_ > tick_) {
            ++it;
            continue;
        }
        std::function<void()> completion;
        {
            std::unique_lock<std::mutex> lock(w->m_);
            auto settled = [&] { return w->finished_ || w->abandoned_; };
            if (headless && !w->givenUp_ && !w->cv_.wait_for(lock, std::chrono::duration<double>(loadWaitSeconds), settled)) {
                // Work that does not finish must not hang the run. It never completes; whatever it holds is
                // let go here, on the main thread, should it finish after all.
                w->givenUp_ = true;
                char limit[32];
                std::snprintf(limit, sizeof limit, "%g", loadWaitSeconds);
                report(std::string("a load did not finish within ") + limit + " s; it is given up");
            }
            if (!settled()) {
                ++it;
                continue;
            }
            if (w->finished_) completion = std::move(w->completion_);
        }
        it = work_.erase(it);
        if (completion && !w->givenUp_) completion();
    }
}

void FrameLoop::fireTimers() {
    const double now = seconds() + 1e-9;
    // Due timers fire in the order of their due time (then of their making). Each is looked up again just
    // before it fires: a timer may cancel another that is due in this same tick.
    std::vector<std::pair<double, uint64_t>> due;
    for (const auto& t : timers_)
        if (t.due <= now) due.emplace_back(t.due, t.id);
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        auto it = std::find_if(timers_.begin(), timers_.end(), [id = id](const TimerEntry& t) { return t.id == id; });
        if (it == timers_.end()) continue;
        std::function<void()> fire = std::move(it->fire);
        timers_.erase(it);
        fire();
    }
}

void Application::keepAwake(bool on) {
    keepAwake_ = on;
    if (SDL_WasInit(SDL_INIT_VIDEO)) on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
}

std::string Application::architecture() const {
    if (!archOverride_.empty()) return archOverride_;
#if defined(__arm__) || defined(__aarch64__)
    return "ARM";
#elif defined(__x86_64__)
    return "x86_64";
#elif defined(__i386__)
    return "x86";
#else
    return "unknown";
#endif
}

}  // namespace rt
