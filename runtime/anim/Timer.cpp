#include "runtime/anim/Timer.h"

#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/host/FrameLoop.h"

namespace rt {

Timer::Timer(double milliseconds)
    : milliseconds_(std::isfinite(milliseconds) && milliseconds > 0 ? milliseconds : 0) {}

Timer::~Timer() {
    ++*generation_;
    // A self-held timer dies only once the loop has dropped its entry; any other must take it out.
    if (id_ != 0 && !selfHeld_)
        if (auto loop = loop_.lock()) loop->cancelTimer(id_);
}

void Timer::start() {
    if (running()) return;
    std::shared_ptr<Timer> self = weak_from_this().lock();
    selfHeld_ = self != nullptr;
    const uint64_t mine = ++*generation_;
    auto fire = [this, self, generation = generation_, mine] {
        // Stopped, restarted or destroyed after the loop had already taken this entry as due.
        if (*generation != mine) return;
        id_ = 0;
        selfHeld_ = false;
        Event e(ev::Timer);
        dispatchEvent(e);
    };
    auto loop = Runtime::current().loopHandle();
    loop_ = loop;
    id_ = loop->addTimer(milliseconds_, std::move(fire));
}

void Timer::stop() {
    if (!running()) return;
    uint64_t id = id_;
    id_ = 0;
    ++*generation_;
    selfHeld_ = false;
    if (auto loop = loop_.lock()) loop->cancelTimer(id);  // may drop the last owner: touch nothing after it
}

}  // namespace rt
