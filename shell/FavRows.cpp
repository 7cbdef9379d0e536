/*
 * Assembles the favourites window's small clips from the drawing helpers in art. The constructors
 * stop their timelines, so a clip stands still until it is played, and only delete_btn has more
 * than one frame. Its frame scripts turn the frame number into the size and visibility of an inner
 * face, and shown() reads that visibility back. The row, the toggle and the delete button take the
 * pressed look, while the cover is just a clear surface for taps.
 */
#include "shell/FavRows.h"

#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/text/Fonts.h"
#include "shell/Art.h"

namespace shell {

using rt::Paint;

namespace {

constexpr rt::Color kDeleteRed = rt::rgb(0xc8322a);
constexpr rt::Color kDeleteRedDark = rt::rgb(0x9e2019);

}  // namespace

verse::verse() : rt::Clip(1) {
    stop();
    art::pressable(*this, art::kPressLight);
    addChild(art::decoration([](rt::Shape& s) {
        // The card spans -122 to 122 by -18 to 18. The chevron's x values, 101 to 109, are fixed
        // numbers and do not follow a change of kWidth.
        const double w = kWidth, h = kHeight;
        s.roundRect(-w / 2, -h / 2 + 1.5, w, h, 10, Paint::solid(rt::rgba(0x6b1d1d, 0.12)));
        s.roundRect(-w / 2, -h / 2, w, h, 10, Paint::solid(rt::rgb(0xfffdf8)).withStroke(rt::rgba(0xe8892b, 0.6), 1.2));
        // A small chevron: the row opens its verse.
        s.path({{103, -6}, {109, 0}, {103, 6}, {101, 4.5}, {105.5, 0}, {101, -4.5}}, true,
               Paint::solid(rt::rgba(0x6b1d1d, 0.45)));
    }));
    setId(0);
}

// Keeps the index and the instance name in step: setId(3) makes the name "row3". Assigning `id`
// directly would leave the old name in place.
void verse::setId(int i) {
    id = i;
    name = "row" + std::to_string(i);
}

verse_over::verse_over() : rt::Clip(1) {
    stop();
    name = "cover";
    // The clickable part: the whole card, drawn clear so that the text shows through.
    auto hit = rt::make<rt::Shape>();
    // Not built with art::decoration, which turns the mouse off: this shape has to be the target
    // of the tap.
    hit->name = "hit_area";
    hit->rect(-verse::kWidth / 2, -verse::kHeight / 2, verse::kWidth, verse::kHeight,
              Paint::solid(rt::rgba(0xffffff, 0)));
    addChild(hit);
}

delt_btn::delt_btn() : rt::Clip(1) {
    stop();
    name = "toggle";
    mouseChildren = false;
    art::pressable(*this);
    addChild(art::decoration([](rt::Shape& s) {
        s.circle(0, 0, 10.5, Paint::solid(rt::rgb(0xffffff)));
        s.circle(0, 0, 9, Paint::vertical(-9, 9, {{0, kDeleteRed}, {1, kDeleteRedDark}}));
        s.roundRect(-5.5, -1.6, 11, 3.2, 1.6, Paint::solid(rt::rgb(0xffffff)));
    }));
}

delete_btn::delete_btn() : rt::Clip(kHiddenFrame) {
    name = "delete";
    mouseChildren = false;
    art::pressable(*this);
    // The animation scales this inner container, so the clip's own scale stays free for whoever
    // places it.
    face_ = rt::make<rt::Container>();
    face_->addChild(art::decoration([](rt::Shape& s) {
        s.roundRect(-28, -12, 56, 24, 12, Paint::vertical(-12, 12, {{0, kDeleteRed}, {1, kDeleteRedDark}}));
    }));
    face_->addChild(art::label("Delete", -28, -12, 56, 24, "Arial", 13, rt::rgb(0xffffff), true));
    addChild(face_);
    for (int f = 1; f <= kHiddenFrame; ++f) addFrameScript(f, [this, f] { showFrame(f); });
    stop();
    // Called directly so that the face is hidden from the start, without waiting for a frame
    // script to run.
    showFrame(1);
}

bool delete_btn::shown() const { return face_->visible; }

// Frames 1 and 20 match neither branch and keep scale 0. Growing, t runs from 1/9 on frame 2
// (scale about 0.3) to 1 on frame 10; shrinking, from 0.1 on frame 11 (scale 0.99) to 0.9 on frame
// 19 (scale 0.19).
void delete_btn::showFrame(int frame) {
    double scale = 0;
    if (frame >= 2 && frame <= kShownFrame) {
        const double t = (frame - 1) / static_cast<double>(kShownFrame - 1);
        scale = 1 - std::pow(1 - t, 3);  // quick at first, settling into place
    } else if (frame > kShownFrame && frame < kHiddenFrame) {
        const double t = (frame - kShownFrame) / static_cast<double>(kHiddenFrame - kShownFrame);
        scale = 1 - t * t;  // slow at first, then gone
    }
    face_->scaleX = face_->scaleY = scale;
    face_->visible = scale > 0;
    // Without the stop on frame 10 the button would run straight on into its shrinking half.
    if (frame == kShownFrame || frame == kHiddenFrame) stop();
}

fav_addChap::fav_addChap() : rt::Clip(1) {
    stop();
    // Font_40 is the class for bold Arial, the face the caption asks for, and is registered before
    // the caption is placed.
    rt::Runtime::current().fonts().registerFont("Font_40");
    place(0, 0, [] {
        return art::label("Bookmark this Chapter", 0, 0, kWidth, kHeight, "Arial", 12.5, rt::rgb(0x000000), true,
                          rt::TextAlign::Start);
    });
    finishPlacement();
}

fav_removeChap::fav_removeChap() : rt::Clip(1) {
    stop();
    rt::Runtime::current().fonts().registerFont("Font_40");
    // Built like fav_addChap, in a box 196.25 wide instead of 142.4 for the longer caption.
    place(0, 0, [] {
        return art::label("Remove this Bookmark Chapter", 0, 0, kWidth, kHeight, "Arial", 12.5, rt::rgb(0x000000),
                          true, rt::TextAlign::Start);
    });
    finishPlacement();
}

}  // namespace shell
