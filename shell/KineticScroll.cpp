// Drag with inertia for the chapter index list, the picker's columns and the favourites list.
#include "shell/KineticScroll.h"

#include <cmath>
#include <limits>

#include "runtime/anim/Easing.h"
#include "runtime/timeline/Clip.h"

namespace shell {

double roundHalfUp(double v) {
    // Not floor(v + 0.5): that sum rounds up for the double just below one half.
    const double down = std::floor(v);
    return v - down >= 0.5 ? down + 1 : down;
}

// ---- The shared mechanism ----

KineticScroll::KineticScroll(Fields fields, rt::DisplayObject& root, std::string name)
    : f(fields), root_(root), name_(std::move(name)) {}

void KineticScroll::setUp(double decay, double pressedDecay, double speedSpringiness, double bouncingSpringiness,
                          double windowHeight) {
    f.DECAY = decay;
    f.MOUSE_DOWN_DECAY = pressedDecay;
    f.SPEED_SPRINGNESS = speedSpringiness;
    f.BOUNCING_SPRINGESS = bouncingSpringiness;
    f._canvasHeight = windowHeight;
    f._mouseDown = false;
    f._velocity = 0;
    f._mouseDownY = 0;
    f._mouseDownPoint = {0, 0};
    f._lastMouseDownPoint = {0, 0};
    stopStep();
    removeGestureListeners();
}

bool KineticScroll::press(const rt::Event& e, const rt::DisplayObject& content, rt::Listener step, rt::Listener move,
                          rt::Listener up) {
    if (f._mouseDown) return false;
    root_.addEventListener(rt::ev::EnterFrame, stepKey(), std::move(step));  // once: same key, same listener
    f._mouseDownPoint = f._lastMouseDownPoint = {e.stageX, e.stageY};
    f._mouseDown = true;
    f._mouseDownY = content.y;
    // On the stage, so that the gesture goes on when the pointer leaves the list.
    if (rt::Stage* st = root_.stage()) {
        st->addEventListener(rt::ev::MouseMove, "on_mouse_move_" + name_, std::move(move));
        st->addEventListener(rt::ev::MouseUp, "on_mouse_up_" + name_, std::move(up));
    }
    return true;
}

void KineticScroll::move(const rt::Event& e, rt::DisplayObject& content) {
    if (!f._mouseDown) return;
    content.y = f._mouseDownY + (e.stageY - f._mouseDownPoint.y);
    // Every movement between two frames adds up; only the step decays it.
    f._velocity += (e.stageY - f._lastMouseDownPoint.y) * f.SPEED_SPRINGNESS;
    f._lastMouseDownPoint = {e.stageX, e.stageY};
}

bool KineticScroll::release() {
    if (!f._mouseDown) return false;
    f._mouseDown = false;
    removeGestureListeners();
    return true;
}

void KineticScroll::decay() { f._velocity *= f._mouseDown ? f.MOUSE_DOWN_DECAY : f.DECAY; }

KineticScroll::Edge KineticScroll::edge(double y, double height) const {
    if (y > 0) return Edge::Top;
    if (y + height < f._canvasHeight) return Edge::Bottom;
    return Edge::None;
}

double KineticScroll::pull(double y, double height) const {
    switch (edge(y, height)) {
        case Edge::Top: return -y * f.BOUNCING_SPRINGESS;
        case Edge::Bottom: return (f._canvasHeight - height - y) * f.BOUNCING_SPRINGESS;
        case Edge::None: break;
    }
    return 0;
}

void KineticScroll::stopStep() { root_.removeEventListener(rt::ev::EnterFrame, stepKey()); }

bool KineticScroll::stepping() const { return root_.hasListener(rt::ev::EnterFrame, stepKey()); }

double KineticScroll::heightOf(const rt::DisplayObject& content) { return content.boundsInParent().height; }

void KineticScroll::removeGestureListeners() {
    if (rt::Stage* st = root_.stage()) {
        st->removeEventListener(rt::ev::MouseMove, "on_mouse_move_" + name_);
        st->removeEventListener(rt::ev::MouseUp, "on_mouse_up_" + name_);
    }
}

// ---- The chapter index list: no rest rule; its step runs for as long as the index page is shown ----

namespace {

constexpr const char* kIndexList = "_myScrollElement_index.scroll_mc";
constexpr const char* kFavList = "fav_mc.fav_scroll";
constexpr double kFavWindowMax = 180;
constexpr double kFavRestPitch = 8;

KineticScroll indexScroll(RootClip& r) {
    return KineticScroll({r.DECAY_index, r.MOUSE_DOWN_DECAY_index, r.SPEED_SPRINGNESS_index, r.BOUNCING_SPRINGESS_index,
                          r._canvasHeight_index, r._mouseDown_index, r._velocity_index, r._mouseDownY_index,
                          r._mouseDownPoint_index, r._lastMouseDownPoint_index},
                         r, "index");
}

KineticScroll favScroll(RootClip& r) {
    return KineticScroll({r.DECAY_fav, r.MOUSE_DOWN_DECAY_fav, r.SPEED_SPRINGNESS_fav, r.BOUNCING_SPRINGESS_fav,
                          r._canvasHeight_fav, r._mouseDown_fav, r._velocity_fav, r._mouseDownY_fav,
                          r._mouseDownPoint_fav, r._lastMouseDownPoint_fav},
                         r, "fav");
}

// The whole part of a speed, as the picker's snap test takes it; absurd speeds stay far from the snap.
int32_t wholeSpeed(double v) {
    const double whole = std::trunc(std::fabs(v) * 100) / 100;
    if (!(whole < static_cast<double>(std::numeric_limits<int32_t>::max()))) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(whole);
}

}  // namespace

void RootClip::setUpIndexScroll() {
    // The window's height as the index page draws it; without it, the last one measured.
    auto* canvas = obj("_myScrollElement_index._canvasHeight_in");
    indexScroll(*this).setUp(0.93, 0.9, 0.4, 0.08, canvas ? canvas->boundsInParent().height : _canvasHeight_index);
}

void RootClip::on_mouse_down_index(rt::Event& e) {
    auto* content = obj(kIndexList);
    if (!content) return;
    indexScroll(*this).press(
        e, *content, [this](rt::Event& ev) { on_enter_frame_index(ev); },
        guarded<rt::Event&>([this](rt::Event& ev) { on_mouse_move_index(ev); }), guarded<rt::Event&>([this](rt::Event& ev) { on_mouse_up_index(ev); }));
}

void RootClip::on_mouse_move_index(rt::Event& e) {
    if (auto* content = obj(kIndexList)) indexScroll(*this).move(e, *content);
}

void RootClip::on_mouse_up_index(rt::Event&) { indexScroll(*this).release(); }

void RootClip::on_enter_frame_index(rt::Event&) {
    KineticScroll s = indexScroll(*this);
    auto* content = obj(kIndexList);
    // The list lives on the index page alone: once the root has left it, the step ends.
    if (currentFrame() != kIndexFrame || !content) {
        s.stopStep();
        s.release();
        return;
    }
    s.decay();
    if (_mouseDown_index) return;
    const double y = content->y, h = KineticScroll::heightOf(*content);
    content->y = y + _velocity_index + s.pull(y, h);
}

// ---- The favourites list: rests on a multiple of 8; its step ends by itself ----

void RootClip::on_mouse_down_fav(rt::Event& e) {
    auto* content = obj(kFavList);
    if (!content) return;
    favScroll(*this).press(
        e, *content, [this](rt::Event& ev) { on_enter_frame_fav(ev); }, guarded<rt::Event&>([this](rt::Event& ev) { on_mouse_move_fav(ev); }),
        guarded<rt::Event&>([this](rt::Event& ev) { on_mouse_up_fav(ev); }));
}

void RootClip::on_mouse_move_fav(rt::Event& e) {
    if (auto* content = obj(kFavList)) favScroll(*this).move(e, *content);
}

void RootClip::on_mouse_up_fav(rt::Event&) { favScroll(*this).release(); }

void RootClip::on_enter_frame_fav(rt::Event&) {
    KineticScroll s = favScroll(*this);
    s.decay();
    const double v = _velocity_fav;
    if (v != 0) dd2 = std::trunc(std::fabs(v) * 100) / 100;
    // Slow enough: this is the last step, pressed or not (a not-a-number speed never ends it here).
    if (roundHalfUp(dd2) == 0) s.stopStep();
    if (_mouseDown_fav) return;
    auto* content = obj(kFavList);
    if (!content) {
        s.stopStep();
        return;
    }
    const double y = content->y, h = KineticScroll::heightOf(*content);
    switch (s.edge(y, h)) {
        case KineticScroll::Edge::Top:
            content->y = y + v + s.pull(y, h);
            if (v <= 0) s.stopStep();  // not moving down any more: the list stays below its top
            break;
        case KineticScroll::Edge::Bottom:
            content->y = y + v + s.pull(y, h);
            break;
        case KineticScroll::Edge::None:
            content->y = dd2 <= 1 ? roundHalfUp((y + v) / kFavRestPitch) * kFavRestPitch : y + v;
            break;
    }
}

void RootClip::stopFavScroll() { favScroll(*this).stopStep(); }

void RootClip::setUpFavScroll() {
    _canvasHeight_fav_function();
    favScroll(*this).setUp(0.93, 0.9, 0.9, 0.3, _canvasHeight_fav);
}

void RootClip::_canvasHeight_fav_function() {
    auto* content = obj(kFavList);
    const double h = content ? KineticScroll::heightOf(*content) : 0;
    _canvasHeight_fav = h < kFavWindowMax ? h : kFavWindowMax;
}

// ---- The picker's columns: each snaps to a whole row, and its step ends with the snap ----

RootClip::ColumnScroll::ColumnScroll(RootClip& root, rt::Container& column) : root_(root), name_(column.name) {
    if (auto* rows = column.childByName("add_square")) rows_ = rows->shared_from_this();
}

KineticScroll RootClip::ColumnScroll::scroll() {
    return KineticScroll({DECAY_index1, MOUSE_DOWN_DECAY_index1, SPEED_SPRINGNESS_index1, BOUNCING_SPRINGESS_index1,
                          _canvasHeight_index1, _mouseDown_index1, _velocity_index1, _mouseDownY_index1,
                          _mouseDownPoint_index1, _lastMouseDownPoint_index1},
                         root_, "index1." + name_);
}

void RootClip::ColumnScroll::on_mouse_down_index1(rt::Event& e) {
    auto rows = rows_.lock();
    if (!rows || _mouseDown_index1) return;
    // A press on the chapter column arms the rebuild of the verse column.
    if (e.target && e.target->parent() && e.target->parent()->name == "adhyay_bar") root_.gg = false;
    std::weak_ptr<ColumnScroll> weak = weak_from_this();
    auto forward = [weak](void (ColumnScroll::*handler)(rt::Event&)) {
        return [weak, handler](rt::Event& ev) {
            if (auto self = weak.lock()) (self.get()->*handler)(ev);
        };
    };
    scroll().press(e, *rows, forward(&ColumnScroll::on_enter_frame_index1), forward(&ColumnScroll::on_mouse_move_index1),
                   forward(&ColumnScroll::on_mouse_up_index1));
}

void RootClip::ColumnScroll::on_mouse_move_index1(rt::Event& e) {
    if (auto rows = rows_.lock()) scroll().move(e, *rows);
}

void RootClip::ColumnScroll::on_mouse_up_index1(rt::Event&) { scroll().release(); }

void RootClip::ColumnScroll::on_enter_frame_index1(rt::Event&) {
    KineticScroll s = scroll();
    auto rows = rows_.lock();
    if (!rows) {  // the panel has gone with its screen
        s.stopStep();
        return;
    }
    s.decay();
    if (_mouseDown_index1 || snapping) return;
    const double v = _velocity_index1;
    if (v != 0) dd6 = wholeSpeed(v);
    const double y = rows->y, h = KineticScroll::heightOf(*rows);
    switch (s.edge(y, h)) {
        case KineticScroll::Edge::Top:
        case KineticScroll::Edge::Bottom:
            rows->y = y + v + s.pull(y, h);
            break;
        case KineticScroll::Edge::None:
            if (dd6 <= 0.1) snap(y, v);
            else rows->y = y + v;
            break;
    }
}

void RootClip::ColumnScroll::snap(double y, double v) {
    auto rows = rows_.lock();
    if (!rows) return;
    const double target = roundHalfUp((y + v) / kRowPitch) * kRowPitch + 0.0;  // + 0.0: never -0
    root_.ytween_value = target;
    snapping = true;
    snapTween_ = rt::Tween::start(rows, "y", rt::ease::strongInOut, y, target, kSnapFrames);
    std::weak_ptr<ColumnScroll> weak = weak_from_this();
    snapTween_->addEventListener(rt::ev::Complete, "removelistener", [weak](rt::Event&) {
        if (auto self = weak.lock()) self->removelistener();
    });
}

void RootClip::ColumnScroll::removelistener() {
    snapping = false;
    snapTween_.reset();
    if (!root_.gg) root_.rebuild_verse_column();
    scroll().stopStep();
}

void RootClip::ColumnScroll::retire() {
    if (snapTween_) snapTween_->stop();
    snapTween_.reset();
    snapping = false;
    KineticScroll s = scroll();
    s.stopStep();
    s.release();
}

// Mc_scrollable: one scroller per column, made afresh at every start of the player.
void RootClip::Mc_scrollable() {
    for (const char* name : {"Go_screen.verse_bar", "Go_screen.adhyay_bar"})
        if (auto* column = obj<rt::Container>(name)) Mc_scrollable(*column);
}

void RootClip::Mc_scrollable(rt::Container& column) {
    auto s = std::make_shared<ColumnScroll>(*this, column);
    for (auto& old : columnScrolls) {
        if (old && old->columnName() == column.name) {
            old->retire();
            old = nullptr;
        }
    }
    std::erase(columnScrolls, nullptr);
    columnScrolls.push_back(s);
    if (auto* drag = column.childByName("dragMc")) {
        std::weak_ptr<ColumnScroll> weak = s;
        drag->removeEventListener(rt::ev::MouseDown, "on_mouse_down_index1");  // a new set-up's scroller takes over
        drag->addEventListener(rt::ev::MouseDown, "on_mouse_down_index1", [weak](rt::Event& e) {
            if (auto self = weak.lock()) self->on_mouse_down_index1(e);
        });
    }
}

}  // namespace shell
