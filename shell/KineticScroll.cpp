// Drag with inertia for the chapter index list, the picker's columns and the favourites list.
#include "shell/RootClip.h"

namespace shell {

void RootClip::Mc_scrollable() {}
void RootClip::on_mouse_down_index(rt::Event&) {}
void RootClip::on_mouse_down_fav(rt::Event&) {}
void RootClip::stopFavScroll() {}
void RootClip::_canvasHeight_fav_function() {}

}  // namespace shell
