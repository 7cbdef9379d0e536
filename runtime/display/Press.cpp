#include "runtime/display/Press.h"

#include "runtime/display/DisplayObject.h"

namespace rt {

namespace {

bool holds(const DisplayObject& button, const DisplayObject* o) {
    for (; o; o = o->parent())
        if (o == &button) return true;
    return false;
}

// The press ends: its button shows its normal face again, wherever it is now.
void letGo(std::weak_ptr<DisplayObject>& held) {
    if (auto b = held.lock()) b->showPressed(false);
    held.reset();
}

}  // namespace

DisplayObject* buttonHolding(DisplayObject& target) {
    for (DisplayObject* o = &target; o; o = o->parent())
        if (o->pressedLook) return o;
    return nullptr;
}

void followPointer(Stage& stage, DisplayObject& target, const Event& e) {
    if (e.type == ev::MouseDown) {
        // A press whose release never came (the pointer let go outside the window) ends with the next one.
        letGo(stage.held_);
        DisplayObject* b = target.onStage() ? buttonHolding(target) : nullptr;
        if (b) {
            stage.held_ = b->weak_from_this();
            b->showPressed(true);
        }
    } else if (e.type == ev::MouseMove) {
        // Off the button its normal face; back on it, pressed again, until the release. What lies under the
        // pointer is looked up afresh: the move's listeners may have moved the button, or what covers it.
        if (auto b = stage.held_.lock()) b->showPressed(holds(*b, stage.objectUnder({e.stageX, e.stageY})));
    } else if (e.type == ev::MouseUp) {
        letGo(stage.held_);
    }
}

}  // namespace rt
