// Buttons that show they are pressed. A press that goes down on a button (or on anything inside it) holds
// that button until the pointer is released; while the pointer stays over it the button is drawn with its
// pressed look, and with its normal one once the pointer leaves it or is released. Nothing of the display
// list changes with it (no child, name, transform or bounds): only how the button is drawn, which its
// objects' content stamps carry to the renderer.
#pragma once

#include <cairo.h>

#include <functional>

#include "runtime/display/Geometry.h"

namespace rt {

class DisplayObject;
class Stage;
struct Event;

// Paints a pressed button in its own coordinates (the context's transform set to them): `normal` is the
// button's normal drawing as a pattern in those coordinates, `bounds` its content's bounds there.
using PressedLook = std::function<void(cairo_t* cr, cairo_pattern_t* normal, const Rect& bounds)>;

// Follows the press over the display list. The pointer events' dispatch calls it with each event once the
// event's listeners have run, whether or not they took it (a button whose tap is ignored still shows the
// touch), and after what they moved: a slider's hand that follows the pointer stays under it.
void followPointer(Stage& stage, DisplayObject& target, const Event& e);

// The button a press on `target` holds: the innermost object with a pressed look that is `target` or holds
// it; null when there is none.
DisplayObject* buttonHolding(DisplayObject& target);

}  // namespace rt
