// The favourites window and list, and the store "favourite2" that keeps the list across launches.
#include "shell/RootClip.h"

namespace shell {

void RootClip::get_data_from_so() {}
void RootClip::set_so_data() {}
void RootClip::Back_fav1() {}
void RootClip::addFavourite(rt::Event&) {}
void RootClip::verseid(rt::Event&) {}

void RootClip::bookmark_visible(bool addShown, bool removeShown) {
    if (auto* add = obj("fav_mc.bookmark.add_bookmark")) add->visible = addShown;
    if (auto* remove = obj("fav_mc.bookmark.remove_bookmark")) remove->visible = removeShown;
}

}  // namespace shell
