// The frame loop: it owns the clock and runs every tick in a fixed order.
//   1. input events that arrived since the last tick, one at a time, in order
//   2. completions that are due (file loads, sound loads, sound ends)
//   3. timers that are due
//   4. every playing clip advances one frame
//   5. enter-frame listeners, in the order they were added (tweens and fades among them)
//   6. what changed is rendered into the back buffer and presented (by the host)
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "runtime/display/DisplayObject.h"

namespace rt {

class Application;
class ClipRegistry;
class EnterFrameBroadcast;

struct InputEvent {
    enum Type { Down, Move, Up, KeyDown, Activate, Deactivate } type;
    double x = 0, y = 0;
    Key key = Key::None;
};

// Work that finishes elsewhere (a worker thread) and completes on the main thread at step 2.
class PendingWork {
public:
    // From any thread: the completion to run on the main thread.
    void finish(std::function<void()> completion);
    // From any thread: the work failed and never completes.
    void abandon();

private:
    friend class FrameLoop;
    std::mutex m_;
    std::condition_variable cv_;
    bool finished_ = false, abandoned_ = false;
    bool givenUp_ = false;  // waited for too long: never completes
    std::function<void()> completion_;
    int64_t dueTick_ = 0;
};

class FrameLoop {
public:
    // What a tick runs besides its own input, work and timers: the clips it advances, the enter-frame
    // listeners it calls and the application that takes the keys and activation. They outlive the loop.
    struct Parts {
        ClipRegistry& clips;
        EnterFrameBroadcast& enterFrame;
        Application& application;
    };

    // A stage of that size, and a clock of `frameRate` ticks a second.
    FrameLoop(double stageWidth, double stageHeight, int frameRate, Parts parts);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    Stage& stage() { return *stage_; }
    std::shared_ptr<Stage> stagePtr() { return stage_; }
    // Lets go of the display list, the work in flight and the timers, and whatever they hold.
    void clear();

    int frameRate() const { return frameRate_; }
    int64_t tickCount() const { return tick_; }
    double seconds() const { return static_cast<double>(tick_) / frameRate_; }

    // Headless: the clock is virtual and due work is waited for, so runs are deterministic.
    bool headless = true;
    int loadLatency = 1;  // ticks from a request to its completion, at least
    // Headless: how long a tick waits for due work before it gives that work up (one line on standard
    // error); such work never completes.
    double loadWaitSeconds = 10;

    void queueInput(const InputEvent& e);

    // Work that completes no earlier than `latencyTicks` ticks from now (loadLatency when negative).
    std::shared_ptr<PendingWork> startWork(int latencyTicks = -1);
    // A completion at a given tick of the clock (e.g. the end of a sound).
    std::shared_ptr<PendingWork> completeAt(int64_t tick, std::function<void()> completion);

    // One-shot timers on the clock; cancelled timers never fire.
    uint64_t addTimer(double milliseconds, std::function<void()> fire);
    void cancelTimer(uint64_t id);
    size_t pendingTimers() const { return timers_.size(); }

    // Steps 1 to 5; the host renders afterwards.
    void runTick();

    // The object a pointer press went down on (for click detection).
    DisplayObject* pressed() const { return pressed_.lock().get(); }

private:
    void dispatchInput(const InputEvent& e);
    void deliverCompletions();
    void fireTimers();

    int frameRate_;
    Parts parts_;
    std::shared_ptr<Stage> stage_;
    int64_t tick_ = 0;
    std::mutex inputMutex_;
    std::deque<InputEvent> input_;
    std::list<std::shared_ptr<PendingWork>> work_;
    struct TimerEntry {
        uint64_t id;
        double due;  // seconds
        std::function<void()> fire;
    };
    std::list<TimerEntry> timers_;
    uint64_t nextTimer_ = 1;
    std::weak_ptr<DisplayObject> pressed_;
};

// Exit, keep-awake, the Back key, activation and deactivation, and the processor's name.
class Application : public EventDispatcher {
public:
    void exit() { exitRequested_ = true; }
    bool exitRequested() const { return exitRequested_; }
    void clearExit() { exitRequested_ = false; }
    void keepAwake(bool on);
    bool keepingAwake() const { return keepAwake_; }
    // "ARM" on 32- and 64-bit ARM, else the processor's own name; overridable for tests.
    std::string architecture() const;
    void setArchitecture(const std::string& arch) { archOverride_ = arch; }

private:
    bool exitRequested_ = false;
    bool keepAwake_ = false;
    std::string archOverride_;
};

}  // namespace rt
