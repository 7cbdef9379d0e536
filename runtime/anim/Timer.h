// A one-shot timer on the frame loop's clock: it fires (ev::Timer, once) in the timer step of the first
// tick at or after its delay.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/events/Event.h"

namespace rt {

class FrameLoop;

class Timer : public EventDispatcher, public std::enable_shared_from_this<Timer> {
public:
    // A delay that is negative or not a number counts as 0 (the next tick's timer step).
    explicit Timer(double milliseconds);
    ~Timer() override;

    // Counts the delay from now. Starting a running timer changes nothing. A timer owned by a
    // shared_ptr keeps itself alive while it runs, so one started and forgotten still fires.
    void start();
    // No Timer event follows, until the next start.
    void stop();
    bool running() const { return id_ != 0; }
    double delay() const { return milliseconds_; }

private:
    double milliseconds_;
    uint64_t id_ = 0;
    std::shared_ptr<uint64_t> generation_ = std::make_shared<uint64_t>(0);  // outlives the timer in the loop's entry
    bool selfHeld_ = false;  // the frame loop's entry holds a shared_ptr to this timer
    std::weak_ptr<FrameLoop> loop_;  // whose clock it runs on
};

}  // namespace rt
