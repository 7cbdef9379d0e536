#include "runtime/anim/Tween.h"

#include <cmath>
#include <cstdio>

#include "runtime/Runtime.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/util/Report.h"

namespace rt {

namespace {
constexpr const char* kStepKey = "frameAnimation.step";
}

FrameAnimation::~FrameAnimation() = default;

FrameLoop& FrameAnimation::begin(std::shared_ptr<FrameAnimation> self, std::shared_ptr<DisplayObject> target) {
    std::shared_ptr<FrameLoop> loop = Runtime::current().loopHandle();
    target_ = std::move(target);
    self_ = self;
    loop_ = loop;
    running_ = true;
    startTick_ = loop->tickCount();
    addEventListener(ev::EnterFrame, kStepKey, [this](Event&) { onEnterFrame(); });
    // The runtime's enter-frame entry holds the animation while it runs, so that one started and forgotten
    // still finishes, and one still running when the runtime ends is let go with it.
    holdEnterFrame(kStepKey, std::move(self));
    return *loop;
}

void FrameAnimation::stop() {
    if (!running_) return;
    auto keep = self_.lock();  // the entry may be the last owner: let go at the end of this call
    running_ = false;
    removeEventListener(ev::EnterFrame, kStepKey);
}

void FrameAnimation::onEnterFrame() {
    auto keep = self_.lock();  // a Complete listener may drop every other owner
    if (!keep || !running_) return;
    // Started earlier in this same tick (by input, a completion, a timer or a frame script): the tick
    // of the start is frame 0.
    auto loop = loop_.lock();
    if (!loop || loop->tickCount() == startTick_) return;
    if (!step()) return;
    running_ = false;
    removeEventListener(ev::EnterFrame, kStepKey);
    Event done(ev::Complete);
    dispatchEvent(done);
}

std::shared_ptr<Tween> Tween::start(std::shared_ptr<DisplayObject> target, const std::string& property,
                                    Easing easing, double begin, double finish, int frames) {
    auto t = std::shared_ptr<Tween>(new Tween);
    t->property_ = property;
    t->easing_ = easing ? easing : ease::linear;
    t->begin_ = begin;
    t->finish_ = finish;
    t->frames_ = std::max(frames, 0);
    if (target) {
        DisplayObject& o = *target;
        if (property == "x") t->field_ = &o.x;
        else if (property == "y") t->field_ = &o.y;
        else if (property == "alpha") t->field_ = &o.alpha;
        else if (property == "scaleX") t->field_ = &o.scaleX;
        else if (property == "scaleY") t->field_ = &o.scaleY;
        else if (property == "rotation") t->field_ = &o.rotation;
    }
    if (!t->field_) {
        report("cannot tween " + property + " of " + (target ? "this object" : "no object"));
        return t;
    }
    *t->field_ = begin;
    t->begin(t, std::move(target));
    return t;
}

bool Tween::step() {
    ++elapsed_;
    if (elapsed_ >= frames_) {
        elapsed_ = frames_;
        *field_ = finish_;
        return true;
    }
    *field_ = easing_(elapsed_, begin_, finish_ - begin_, frames_);
    return false;
}

std::shared_ptr<Fade> Fade::start(std::shared_ptr<DisplayObject> target, double seconds, Easing easing) {
    auto f = std::shared_ptr<Fade>(new Fade);
    f->easing_ = easing ? easing : ease::linear;
    f->seconds_ = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    if (!target) {
        report("cannot fade no object");
        return f;
    }
    target->alpha = 0;
    f->frameRate_ = f->begin(f, std::move(target)).frameRate();
    return f;
}

double Fade::elapsedSeconds() const { return static_cast<double>(frames_) / frameRate_; }

bool Fade::step() {
    ++frames_;
    const double elapsed = elapsedSeconds();
    // Compared in frames, so that a time of a whole number of frames ends on that frame, not one later.
    if (frames_ >= seconds_ * frameRate_ - 1e-9) {
        target()->alpha = 1;
        return true;
    }
    target()->alpha = easing_(elapsed, 0, 1, seconds_);
    return false;
}

}  // namespace rt
