// The verse picker, the favourites window and store, and the kinetic lists: their set-up steps stand at
// their place in the player's start-up and loader; what they do is built with those features.
#include "shell/RootClip.h"

namespace shell {

void RootClip::totalsloks_function() {}
void RootClip::Mc_scrollable() {}
void RootClip::getverseNO2(rt::Event&) {}
void RootClip::setverse(rt::Event&) {}

void RootClip::get_data_from_so() {}
void RootClip::set_so_data() {}
void RootClip::Back_fav1() {}
void RootClip::addFavourite(rt::Event&) {}
void RootClip::verseid(rt::Event&) {}
void RootClip::canvasHeight_of_fav_function() {}

void RootClip::bookmark_visible(bool addShown, bool removeShown) {
    if (auto* add = obj("fav_mc.bookmark.add_bookmark")) add->visible = addShown;
    if (auto* remove = obj("fav_mc.bookmark.remove_bookmark")) remove->visible = removeShown;
}

void RootClip::on_mouse_down_index(rt::Event&) {}
void RootClip::on_mouse_down_fav(rt::Event&) {}
void RootClip::stopFavScroll() {}

}  // namespace shell
