// Frame-based animation of display objects: a Tween of one numeric property over a number of frames,
// and a Fade of opacity over a time on the frame clock. Both run from the enter-frame step of the tick
// and dispatch ev::Complete from there when they reach their end. Their first step is in the tick after
// the one they start in, whichever step of that tick starts them, so an animation of N frames ends N
// ticks after its start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/anim/Easing.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/events/Event.h"

namespace rt {

class FrameLoop;

// What Tween and Fade share: an enter-frame step, and holding themselves and their target alive while
// they run, so that an animation started and forgotten still finishes.
class FrameAnimation : public EventDispatcher {
public:
    ~FrameAnimation() override;
    // Stops where it stands; no Complete follows.
    void stop();
    bool running() const { return running_; }
    DisplayObject* target() const { return target_.get(); }

protected:
    // Runs from the next tick on, on the current runtime's clock (the app's handlers start animations with
    // no runtime at hand); that clock.
    FrameLoop& begin(std::shared_ptr<FrameAnimation> self, std::shared_ptr<DisplayObject> target);
    // One enter-frame step; returns true when the animation has reached its end.
    virtual bool step() = 0;

private:
    void onEnterFrame();
    std::weak_ptr<FrameAnimation> self_;  // held by its enter-frame entry while it runs
    std::shared_ptr<DisplayObject> target_;
    std::weak_ptr<FrameLoop> loop_;  // whose enter-frame step runs it
    int64_t startTick_ = 0;
    bool running_ = false;
};

class Tween : public FrameAnimation {
public:
    // property: one of "x", "y", "alpha", "scaleX", "scaleY", "rotation". The property is set to `begin`
    // at once; the enter-frame of the k-th tick after the start sets it to easing(k, begin, finish - begin,
    // frames), and the `frames`-th sets `finish` and dispatches Complete. A null target or an unknown property
    // gives a tween that never runs (one line on standard error).
    static std::shared_ptr<Tween> start(std::shared_ptr<DisplayObject> target, const std::string& property,
                                        Easing easing, double begin, double finish, int frames);

    int elapsedFrames() const { return elapsed_; }
    int frames() const { return frames_; }
    const std::string& property() const { return property_; }

private:
    bool step() override;
    double* field_ = nullptr;
    std::string property_;
    Easing easing_ = nullptr;
    double begin_ = 0, finish_ = 0;
    int frames_ = 0, elapsed_ = 0;
};

class Fade : public FrameAnimation {
public:
    // Alpha goes from 0 (set at once) to 1 over `seconds` of the frame clock: each enter-frame from the
    // next tick on adds one frame's time and sets alpha = easing(elapsed, 0, 1, seconds); once the elapsed time
    // reaches `seconds`, alpha is 1 and Complete is dispatched.
    static std::shared_ptr<Fade> start(std::shared_ptr<DisplayObject> target, double seconds, Easing easing);

    double elapsedSeconds() const;

private:
    bool step() override;
    Easing easing_ = nullptr;
    double seconds_ = 0;
    int frames_ = 0;  // elapsed, counted in frames so that the sum never drifts
    int frameRate_ = 1;
};

}  // namespace rt
