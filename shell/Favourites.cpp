// The favourites window: its list of bookmarked verses (rows 40 apart, row i at y 40 i - 35), the bookmark
// button that adds the current verse or removes it again, the edit mode with a toggle and a delete button
// per row, and the row tap that closes the window and loads that verse. The store is FavouritesStore.cpp.
#include "runtime/anim/Easing.h"
#include "runtime/anim/Tween.h"
#include "shell/FavRows.h"
#include "shell/RootClip.h"

namespace shell {

namespace {

// Runs the bookmark list on screen and in memory. Rows, chapters, verses and keys sit in parallel
// arrays under one index, and fav_count is the index of the last entry, -1 when the list is empty.
// Adding, deleting and loading go through favourite_function and remove_function, which keep these
// arrays and the row positions in step. Edit mode hangs a toggle on each row; a tapped toggle
// brings up a delete button, and that button's tap goes through remove_all to remove_function. A
// row tap reads its entry by the row's id, so ids must be renumbered after each removal.
constexpr double kRowPitch = 40, kRowTop = -35;
constexpr int kFadeInFrames = 20, kScrollFrames = 30, kTurnFrames = 10, kWindowFrames = 15;

double rowY(int32_t i) { return kRowPitch * i + kRowTop; }

// Gives null for an index out of range, an empty slot or an object of another type, so callers
// need one null test for all three.
template <class T>
T* at(const std::vector<rt::DisplayObjectPtr>& list, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? dynamic_cast<T*>(list[static_cast<size_t>(i)].get())
                                                           : nullptr;
}

// Grows the list when i lies past its end, filling any gap with default values: putting at 3 into
// an empty list leaves slots 0 to 2 empty. A negative index is ignored.
template <class V>
void putAt(std::vector<V>& list, int32_t i, V value) {
    if (i < 0) return;
    if (list.size() <= static_cast<size_t>(i)) list.resize(static_cast<size_t>(i) + 1);
    list[static_cast<size_t>(i)] = std::move(value);
}

// Later entries move down by one, so every array sharing the index needs the same erase. An index
// past the end does nothing, which suits arrays filled for only some rows.
template <class V>
void eraseAt(std::vector<V>& list, int32_t i) {
    if (i >= 0 && static_cast<size_t>(i) < list.size()) list.erase(list.begin() + i);
}

// Uses shared_from_this, so the object must already be owned by a shared_ptr. A null object is
// skipped.
void tween(rt::DisplayObject* o, const char* property, double from, double to, int frames) {
    if (o) rt::Tween::start(o->shared_from_this(), property, rt::ease::strongOut, from, to, frames);
}

// Takes `child` out of `row` when it is there.
void takeOut(rt::DisplayObject* row, rt::DisplayObject* child) {
    auto* box = dynamic_cast<rt::Container*>(row);
    if (box && child && child->parent() == box) box->removeChild(child);
}

rt::RichTextPtr rowText() {
    rt::RichTextFormat f;
    f.width = 200;
    f.height = 22;
    f.firstLineIndent = 8;
    rt::SpanStyle s;
    s.family = "Arial, Helvetica, _sans";
    s.size = 17;
    s.color = rt::rgb(0x336633);
    auto t = std::make_shared<rt::RichText>(f, s, "");
    t->x = -100;
    t->y = -10;
    t->mouseEnabled = false;  // the cover above it takes the row's taps
    return t;
}

}  // namespace

void RootClip::bookmark_visible(bool addShown, bool removeShown) {
    if (auto* add = obj("fav_mc.bookmark.add_bookmark")) add->visible = addShown;
    if (auto* remove = obj("fav_mc.bookmark.remove_bookmark")) remove->visible = removeShown;
}

void RootClip::editdone_function(bool editShown, bool doneShown) {
    if (auto* edit = obj("fav_mc.fav_edit.edit_btn")) edit->visible = editShown;
    if (auto* done = obj("fav_mc.fav_edit.done_btn")) done->visible = doneShown;
}

// Leaves the flag and the buttons alone when nothing matches, so a caller that needs a fresh
// answer must reset them first, as remove_all does. With duplicate keys the last match wins.
void RootClip::lookUpCurrentVerse() {
    for (size_t i = 0; i < dd_check_fav_array.size(); ++i) {
        if (dd_check_fav_array[i] != dd_check_fav) continue;
        dd_check_fav_Boolean = true;
        current_delete_fav = static_cast<int32_t>(i);
        bookmark_visible(false, true);
    }
}

// ---- Opening and closing ----

void RootClip::addFavourite(rt::Event&) {
    rt::DisplayObject* window = obj("fav_mc");
    if (!favBolean && stopBolean) {
        favBolean = true;
        if (window) {
            window->visible = true;
            tween(window, "alpha", 0, 1, kWindowFrames);
        }
        attachClick("fav_mc.fav_edit.edit_btn", "edit_fav", &RootClip::edit_fav);
        attachClick("fav_mc.fav_Back", "Back_fav", &RootClip::Back_fav);
        attachClick("fav_mc.bookmark", "add_fav", &RootClip::add_fav);
        if (dd_check_fav_Boolean) {
            // The current verse's row where row 4 stands at the top position, or the list from its top.
            if (auto* list = obj("fav_mc.fav_scroll"))
                tween(list, "y", list->y, current_delete_fav > 4 ? (4 - current_delete_fav) * kRowPitch : 0, kScrollFrames);
        }
    } else {
        favBolean = false;
        if (window) window->visible = false;
    }
    attachClick("fav_mc.fav_edit.done_btn", "done_func", &RootClip::done_func);
}

// The work is in Back_fav1, which writes the list before hiding the window. An entry just added by
// add_fav is not yet in the store until this or a removal writes it.
void RootClip::Back_fav(rt::Event&) { Back_fav1(); }

// ---- The bookmark button and the rows ----

void RootClip::add_fav(rt::Event&) {
    if (fav_add_remove) {
        if (dd_check_fav_Boolean) {
            remove_function(current_delete_fav);
            // Cleared after the call because remove_function reads the flag to decide whether the
            // rows close up, and does not clear it itself while toggles are shown.
            dd_check_fav_Boolean = false;
        } else {
            // Raised first, so that fav_count is already the new entry's index: from -1 the first
            // entry gets 0.
            ++fav_count;
            call_from_add_fav = true;
            favourite_function(fav_count);
            bookmark_visible(false, true);
            fav_add_remove = false;
            if (fav_count > 4) {
                // Brings the new last row into view: for index 6 the list goes to -80, and the row
                // at y 205 shows at 125.
                if (auto* list = obj("fav_mc.fav_scroll")) tween(list, "y", list->y, (4 - fav_count) * kRowPitch, kScrollFrames);
            }
            // The new row has no toggle yet, so the old ones come off and a full set is made.
            if (edit_on) {
                remove_del_btn();
                del_btn_on();
            }
        }
    } else {
        // Added by this button since the verse loaded: the press takes it back.
        remove_function(fav_count);
    }
    _canvasHeight_fav_function();
}

// Builds row i for two callers. For a new bookmark it also stores the current chapter, verse and
// key; for a stored one get_data_from_so has already pushed those values, and only the row is
// made.
void RootClip::favourite_function(int32_t i) {
    if (i < 0) return;
    donebtn_created = true;
    auto row = std::make_shared<verse>();
    row->y = rowY(i);
    row->setId(i);
    row->alpha = 0;
    putAt<rt::DisplayObjectPtr>(fav_Mc_array, i, row);
    auto cover = std::make_shared<verse_over>();
    cover->id = i;
    cover->alpha = 0;
    tween(row.get(), "alpha", 0, 1, kFadeInFrames);
    tween(cover.get(), "alpha", 0, 1, kFadeInFrames);
    if (auto* list = obj<rt::Container>("fav_mc.fav_scroll")) list->addChild(row);
    auto text = rowText();
    row->addChild(text);
    row->addChild(cover);
    if (call_from_add_fav) {
        putAt<double>(Adhyay_array, i, adhyay);
        putAt<int32_t>(verse_array, i, currentGalleryItem);
        putAt<std::string>(dd_check_fav_array, i, "A" + std::to_string(adhyay) + "V" + std::to_string(currentGalleryItem));
        // Left set, it would make the next row built from stored data overwrite that entry with
        // the current verse.
        call_from_add_fav = false;
    }
    if (static_cast<size_t>(i) < verse_array.size()) text->setText(" Verse: " + std::to_string(verse_array[static_cast<size_t>(i)]));
}

// Takes entry k out of the display, the arrays and the store, then renumbers what is left. L keeps
// the last index from before the removal; a k outside 0 to L changes nothing.
void RootClip::remove_function(int32_t k) {
    const int32_t L = fav_count;
    if (k < 0 || k > L || static_cast<size_t>(k) >= fav_Mc_array.size()) return;
    bookmark_visible(true, false);
    fav_add_remove = true;
    auto* list = obj<rt::Container>("fav_mc.fav_scroll");
    if (list) takeOut(list, fav_Mc_array[static_cast<size_t>(k)].get());
    eraseAt(fav_Mc_array, k);
    eraseAt(Adhyay_array, k);
    eraseAt(verse_array, k);
    eraseAt(dd_check_fav_array, k);
    if (list) {
        if (L < 5) tween(list, "y", list->y, 0, kScrollFrames);
        else if (L > 5 && current_delete_fav > 5) tween(list, "y", list->y, (5 - L) * kRowPitch, kScrollFrames);
    }
    --fav_count;
    // Must follow the erases and the lowered count, since set_so_data writes entries 0 to
    // fav_count from these arrays.
    set_so_data();
    auto closeUp = [this] {
        for (int32_t j = 0; j <= fav_count; ++j)
            if (auto* row = at<verse>(fav_Mc_array, j)) tween(row, "y", row->y, rowY(j), kScrollFrames);
    };
    if (del_btn_visible) {
        // Erased before the renumbering, so that toggle j is again the one on row j.
        // single_delete1 takes its target from this id.
        eraseAt(del_btn_array, k);
        closeUp();
        for (int32_t j = 0; j <= fav_count; ++j)
            if (auto* toggle = at<delt_btn>(del_btn_array, j)) toggle->id = j;
    } else if (dd_check_fav_Boolean) {
        closeUp();
        dd_check_fav_Boolean = false;
    }
    // verseid looks up the tapped entry by this id; a stale one would load a neighbour's verse.
    for (int32_t j = 0; j <= fav_count; ++j)
        if (auto* row = at<verse>(fav_Mc_array, j)) row->setId(j);
    eraseAt(delete_btn_array, k);
    // The last entry has gone, so edit mode ends here without a press on the done button.
    if (fav_count < 0) {
        editdone_function(true, false);
        edit_on = false;
        donebtn_created = true;
        fav_count = -1;
        del_btn_visible = false;
    }
}

// ---- Edit mode ----

void RootClip::edit_fav(rt::Event&) {
    if (fav_count < 0 || !donebtn_created) return;
    editdone_function(false, true);
    del_btn_on();
    edit_on = true;
}

void RootClip::del_btn_on() {
    for (int32_t i = 0; i <= fav_count; ++i) {
        auto toggle = std::make_shared<delt_btn>();
        toggle->x = -110;
        toggle->id = i;
        toggle->alpha = 0;
        tween(toggle.get(), "alpha", 0, 1, kFadeInFrames);
        putAt<rt::DisplayObjectPtr>(del_btn_array, i, toggle);
        if (auto* row = at<verse>(fav_Mc_array, i)) row->addChild(toggle);
        toggle->addEventListener(rt::ev::Click, "single_delete1", [this](rt::Event& e) { single_delete1(e); });
        donebtn_created = true;
        del_btn_visible = true;
    }
}

void RootClip::remove_del_btn() {
    // Stops short of fav_count because add_fav has already raised it, and the newest row carries
    // no toggle.
    for (int32_t i = 0; i < fav_count; ++i) {
        auto* toggle = at<delt_btn>(del_btn_array, i);
        takeOut(at<verse>(fav_Mc_array, i), toggle);
    }
}

// Uses the toggle's rotation as its state: 0 is closed, 90 is open. Tapping toggle 5 while 2 is
// open turns 2 back and opens 5 in the same pass.
void RootClip::single_delete1(rt::Event& e) {
    auto* tapped = dynamic_cast<delt_btn*>(e.currentTarget);
    if (!tapped) return;
    target_id = tapped->id;
    for (int32_t i = 0; i <= fav_count; ++i) {
        auto* toggle = at<delt_btn>(del_btn_array, i);
        if (!toggle) continue;
        auto* shownDelete = at<delete_btn>(delete_btn_array, i);
        if (i == target_id) {
            if (toggle->rotation == 0) {
                auto* row = at<verse>(fav_Mc_array, i);
                if (!row) continue;
                // A button left hidden by an earlier opening gives way to the new one.
                takeOut(row, shownDelete);
                auto button = std::make_shared<delete_btn>();
                button->x = 90;
                button->id = i;
                putAt<rt::DisplayObjectPtr>(delete_btn_array, i, button);
                row->addChild(button);
                button->gotoAndPlay(2);
                tween(toggle, "rotation", 0, 90, kTurnFrames);
                button->addEventListener(rt::ev::Click, "remove_all", [this](rt::Event& ev) { remove_all(ev); });
                // Tells done_func that target_id names a row whose delete button may need taking
                // out.
                targetID_NaN = false;
            } else if (toggle->rotation == 90) {
                tween(toggle, "rotation", 90, 0, kTurnFrames);
                if (shownDelete) shownDelete->gotoAndPlay(11);
            }
            // A toggle still turning does nothing.
        } else if (toggle->rotation == 90) {
            tween(toggle, "rotation", 90, 0, kTurnFrames);
            if (shownDelete) shownDelete->gotoAndPlay(11);
        }
    }
}

void RootClip::remove_all(rt::Event&) {
    remove_function(target_id);
    // After the removal target_id may name the row that moved up into the gap, so done_func must
    // not use it.
    targetID_NaN = true;
    // The bookmark state afresh from the list: the current verse may still be listed, at a new index.
    dd_check_fav_Boolean = false;
    bookmark_visible(true, false);
    // If the current verse was entry 5 and entry 2 was deleted, current_delete_fav becomes 4.
    // Without this the bookmark button would remove the wrong row.
    lookUpCurrentVerse();
}

void RootClip::done_func(rt::Event&) {
    editdone_function(true, false);
    edit_on = false;
    donebtn_created = true;
    del_btn_visible = false;
    if (!targetID_NaN) takeOut(at<verse>(fav_Mc_array, target_id), at<delete_btn>(delete_btn_array, target_id));
    // The toggles leave their rows but stay in the array until del_btn_on puts new ones in their
    // slots.
    for (int32_t i = 0; i <= fav_count; ++i) takeOut(at<verse>(fav_Mc_array, i), at<delt_btn>(del_btn_array, i));
}

// ---- A tap on the list ----

void RootClip::verseid(rt::Event& e) {
    // While toggles are shown a tap must not load a verse, and the background named here belongs
    // to no entry.
    if (del_btn_visible || fav_count < 0 || !e.target || e.target->name == "fav_btns_bg") return;
    rt::DisplayObject* cover = e.target->parent();
    auto* row = cover ? dynamic_cast<verse*>(cover->parent()) : nullptr;
    if (!row) return;
    if (stopBolean && !allow_Mc_to_Add) {
        const int32_t entry = row->id;
        if (entry >= 0 && static_cast<size_t>(entry) < verse_array.size() && static_cast<size_t>(entry) < Adhyay_array.size()) {
            // Keeps the verse shown until now, before the next line overwrites it; the loader call
            // below needs both the old and the new one.
            change_adhyay = currentGalleryItem;
            currentGalleryItem = verse_array[static_cast<size_t>(entry)];
            adhyay = static_cast<int>(Adhyay_array[static_cast<size_t>(entry)]);
            totalsloks = kVerses;
            Movie_clip_property(currentGalleryItem, change_adhyay - 1, adhyay);
        }
    }
    // The same tap goes on from the list to the root clip, which saves the list and closes the window.
    // Registered after the load: the loader closes the window itself, and that close takes this handler off.
    addEventListener(rt::ev::Click, "Back_fav", [this](rt::Event& ev) { Back_fav(ev); });
}

}  // namespace shell
