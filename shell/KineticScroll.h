// Drag with inertia for the app's vertical lists: the chapter index list, the two columns of the verse
// picker and the favourites list. One mechanism moves them all (the press, the moves and the release, the
// decay of the velocity, the pull back into the window); the lists differ in their constants, in how they
// come to rest and in when their per-frame step ends, and those parts stand beside their lists' handlers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/anim/Tween.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/events/Event.h"
#include "shell/RootClip.h"

namespace shell {

// The nearest integer, halves going upward (toward positive infinity): 2.5 gives 3, -2.5 gives -2.
double roundHalfUp(double v);

// The mechanism over one list's constants and state, which live wherever their owner keeps them (fields
// of the root clip for the index and favourites lists, a column's own for the picker). It keeps nothing
// of its own, so a view made afresh for each event acts on the same scroller.
class KineticScroll {
public:
    struct Fields {
        double& DECAY;               // velocity factor per frame while released
        double& MOUSE_DOWN_DECAY;    // ...while pressed
        double& SPEED_SPRINGNESS;    // share of each pointer movement added to the velocity
        double& BOUNCING_SPRINGESS;  // share of an overshoot taken back per frame
        double& _canvasHeight;       // the window's height
        bool& _mouseDown;
        double& _velocity;  // pixels per frame, positive downward
        double& _mouseDownY;
        rt::Point& _mouseDownPoint;
        rt::Point& _lastMouseDownPoint;
    };

    // Where the content stands against its window: its top dragged below the window's top, its bottom
    // dragged above the window's bottom, or neither (in bounds).
    enum class Edge { None, Top, Bottom };

    // `root`: the clip whose per-frame event runs the step and whose stage follows the gesture. `name`
    // ends the keys of the list's listeners ("index" gives on_enter_frame_index, on_mouse_move_index...).
    KineticScroll(Fields fields, rt::DisplayObject& root, std::string name);

    // A fresh start: constants, state cleared, window height; no step and no gesture listeners.
    void setUp(double decay, double pressedDecay, double speedSpringiness, double bouncingSpringiness,
               double windowHeight);

    // A press on the list: registers the step (once) and the stage's move and release listeners, and takes
    // the press point and the content's y. Ignored (false) while a press is held.
    bool press(const rt::Event& e, const rt::DisplayObject& content, rt::Listener step, rt::Listener move,
               rt::Listener up);
    // A pointer move while pressed: the content follows the pointer, the movement feeds the velocity.
    void move(const rt::Event& e, rt::DisplayObject& content);
    // The release: the gesture's stage listeners go, the step stays to carry the content on.
    bool release();

    // The first part of every step: the velocity decays, faster while pressed.
    void decay();
    Edge edge(double y, double height) const;
    // The pull back toward the window's edge for this frame (0 in bounds).
    double pull(double y, double height) const;

    void stopStep();
    bool stepping() const;
    std::string stepKey() const { return "on_enter_frame_" + name_; }

    // A content's height: its visible bounds in its parent, read afresh every time.
    static double heightOf(const rt::DisplayObject& content);

    Fields f;

private:
    void removeGestureListeners();
    rt::DisplayObject& root_;
    std::string name_;
};

// A picker column's scroller (its constants and state end in `index1`), made by Mc_scrollable for one
// column; it snaps the column's rows to a whole row once they settle in bounds.
struct RootClip::ColumnScroll : public std::enable_shared_from_this<RootClip::ColumnScroll> {
    static constexpr double kRowPitch = 75;  // rows stand 75 apart
    static constexpr double kWindow = 55;    // the column's window shows one row
    static constexpr int kSnapFrames = 10;

    ColumnScroll(RootClip& root, rt::Container& column);

    double DECAY_index1 = 0.93, MOUSE_DOWN_DECAY_index1 = 0.5, SPEED_SPRINGNESS_index1 = 0.4,
           BOUNCING_SPRINGESS_index1 = 0.5, _canvasHeight_index1 = kWindow;
    bool _mouseDown_index1 = false;
    double _velocity_index1 = 0, _mouseDownY_index1 = 0;
    rt::Point _mouseDownPoint_index1, _lastMouseDownPoint_index1;
    int32_t dd6 = 0;        // the velocity's whole part, the test for the snap
    bool snapping = false;  // a snap tween runs; the step only decays meanwhile

    void on_mouse_down_index1(rt::Event& e);
    void on_mouse_move_index1(rt::Event& e);
    void on_mouse_up_index1(rt::Event& e);
    void on_enter_frame_index1(rt::Event& e);
    // The end of a snap tween: the armed rebuild, then the step goes.
    void removelistener();
    // Lets go of everything it registered (a new set-up replaces it).
    void retire();

    KineticScroll scroll();
    const std::string& columnName() const { return name_; }
    std::shared_ptr<rt::DisplayObject> rows() const { return rows_.lock(); }

private:
    void snap(double y, double v);
    RootClip& root_;
    std::string name_;
    std::weak_ptr<rt::DisplayObject> rows_;  // the column's add_square
    std::shared_ptr<rt::Tween> snapTween_;
};

}  // namespace shell
