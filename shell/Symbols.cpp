/*
 * Builds the shell's buttons, translation panel, sliders, favourites window, verse picker and
 * chapter index as trees of drawn parts. Several constructors hand factories for their fixed art
 * to place(), with a first and last frame index, close that list with finishPlacement() and then
 * add further parts with addChild(); later parts lie over earlier ones. The child names join the
 * pieces together: the accessors, the slider's drag and fill methods and paths such as
 * "fav_mc.bookmark.add_bookmark" look parts up by them, so a renamed part is simply not found.
 * registerLibrary() ties class names to factories and has to run before anything is created by
 * name.
 */
#include "shell/Symbols.h"

#include <algorithm>

#include "runtime/Runtime.h"
#include "runtime/text/Fonts.h"
#include "shell/Art.h"
#include "shell/FavRows.h"
#include "shell/VerseClip.h"
#include "shell/content/Content.h"

namespace shell {

using rt::Paint;

namespace {

// The small count fields of the loop and music buttons: point text in "symbol*", one blank as placed.
rt::RichTextPtr countField(const std::string& name, rt::Color color) {
    auto t = std::make_shared<rt::RichText>(
        rt::RichTextFormat{.width = 9, .height = 22.15, .lineHeightPercent = 120},
        rt::SpanStyle{.family = "symbol*", .size = 20, .color = color, .background = rt::rgba(0x000000, 0)}, " ");
    t->name = name;
    t->mouseEnabled = false;
    return t;
}

// Both count buttons call this before placing their fields. The check lets either be built first,
// and any number of times, with the font registered once.
void ensureSymbolFont() {
    auto& fonts = rt::Runtime::current().fonts();
    if (!fonts.isRegistered("symbol")) fonts.registerFont("symbol");
}

// The translation boxes: justified paragraphs, vertically centred, empty as placed.
rt::RichTextPtr translationBox(const std::string& name, double w, double h, const std::string& family,
                               double lineHeight) {
    // Start alignment for the last line keeps a short final line from being stretched over the
    // full width, as plain justification would do.
    auto t = std::make_shared<rt::RichText>(
        rt::RichTextFormat{.paragraph = true, .width = w, .height = h, .valign = rt::VAlign::Middle,
                           .align = rt::TextAlign::Justify, .lastLineAlign = rt::TextAlign::Start,
                           .lineHeightPercent = lineHeight, .locale = "en_GB"},
        rt::SpanStyle{.family = family, .size = 30, .bold = true, .kerning = false}, "");
    t->name = name;
    return t;
}

// Gives null both when no child has that name and when the child is of another type, since
// dynamic_cast passes null through. The pointer does not own the child.
template <class T>
T* named(const rt::Container& c, const std::string& n) {
    return dynamic_cast<T*>(c.childByName(n));
}

}  // namespace

// The count is drawn twice: black Loopbox2 first, then white Loopbox1 one unit further left and
// up, so the black copy shows as a shadow at the right and below. With mouseChildren off, a tap on
// the icon or the digits counts as a tap on the button itself.
Loop_btn_MC_50::Loop_btn_MC_50() : rt::Clip(1) {
    mouseChildren = false;
    art::pressable(*this);
    place(0, 0, [] { return art::roundFace(30); });
    place(0, 0, [] { return art::iconShape(art::iconLoop, art::kCream, 1.15); });
    ensureSymbolFont();
    place(0, 0, [] {
        auto t = countField("Loopbox2", rt::rgb(0x000000));
        t->x = -5;
        t->y = -12;
        return t;
    });
    place(0, 0, [] {
        auto t = countField("Loopbox1", rt::rgb(0xffffff));
        t->x = -6;
        t->y = -13;
        return t;
    });
    finishPlacement();
}

// Both copies have to change together, or the old digits would show behind the new ones. A field
// that is not found is skipped.
void Loop_btn_MC_50::setCount(const std::string& text) {
    if (auto* t = Loopbox1()) t->setText(text);
    if (auto* t = Loopbox2()) t->setText(text);
}
// Looked up by name on each call, not kept in a member, so the result can be null and callers must
// check it.
rt::RichText* Loop_btn_MC_50::Loopbox1() const { return named<rt::RichText>(*this, "Loopbox1"); }
rt::RichText* Loop_btn_MC_50::Loopbox2() const { return named<rt::RichText>(*this, "Loopbox2"); }

// The note stands 8 left of the centre to make room for the count at its right. As on the loop
// button, the black field is the shadow of the white one, here one unit right and down, so whoever
// changes the count must write both Soundbox1 and Soundbox2.
Bg_music_btn_53::Bg_music_btn_53() : rt::Clip(1) {
    mouseChildren = false;
    art::pressable(*this);
    place(0, 0, [] { return art::roundFace(30); });
    place(0, 0, [] {
        auto note = art::iconShape(art::iconNote, art::kCream, 0.9);
        note->x = -8;
        return note;
    });
    ensureSymbolFont();
    place(0, 0, [] {
        auto t = countField("Soundbox2", rt::rgb(0x000000));
        t->x = 7;
        t->y = -11;
        return t;
    });
    place(0, 0, [] {
        auto t = countField("Soundbox1", rt::rgb(0xffffff));
        t->x = 6;
        t->y = -12;
        return t;
    });
    finishPlacement();
}
rt::RichText* Bg_music_btn_53::Soundbox1() const { return named<rt::RichText>(*this, "Soundbox1"); }
rt::RichText* Bg_music_btn_53::Soundbox2() const { return named<rt::RichText>(*this, "Soundbox2"); }

// The box size given here is repeated in IPhoneScroll, which centres the box by it; change both
// together.
Eng_translation_37::Eng_translation_37() : rt::Clip(1) {
    place(0, 0, [] { return translationBox("eng_t_box", 1116.75, 202.25, "Constantia", 119.428571); });
    finishPlacement();
}
rt::RichText* Eng_translation_37::eng_t_box() const { return named<rt::RichText>(*this, "eng_t_box"); }

// As with the English box, IPhoneScroll centres this one by the same 1091.6 by 211.5, so the
// numbers must agree.
hindi_translation_36::hindi_translation_36() : rt::Clip(1) {
    place(0, 0, [] { return translationBox("hindi_t_box", 1091.6, 211.5, "Mangal", 118.833333); });
    finishPlacement();
}
rt::RichText* hindi_translation_36::hindi_t_box() const { return named<rt::RichText>(*this, "hindi_t_box"); }

// Two layers: the panel's art in its holder, then "myScrollElement" with both translation boxes
// over it. The boxes overlap in the middle of the panel and both start visible, the English one on
// top. All sizes are in the panel's own units, before kScale is applied.
IPhoneScroll::IPhoneScroll() : rt::Clip(1) {
    scaleX = scaleY = kScale;
    // The panel takes a click anywhere on it, on its art too. The art lies in a holder of its own, so that
    // a tap on it is not a tap on one of the panel's children, which would raise it over the texts.
    auto art = art::decoration([](rt::Shape& s) {
        s.roundRect(0, 4, kWidth, kHeight, 24, Paint::solid(rt::rgba(0x000000, 0.2)));
        s.roundRect(0, 0, kWidth, kHeight, 24, Paint::solid(rt::rgba(0xfff9ee, 0.92)).withStroke(art::kSaffron, 3));
    });
    // Turned on so that the art itself can be hit; this is what makes the whole face of the panel
    // clickable and not just the texts.
    art->mouseEnabled = true;
    auto holder = rt::make<rt::Container>();
    holder->addChild(art);
    addChild(holder);
    auto element = rt::make<rt::Container>();
    element->name = "myScrollElement";
    auto hin = std::make_shared<hindi_translation_36>();
    hin->name = "hin_trans";
    // Both boxes stand centred in the panel, which leaves room for a line more than they hold.
    hin->x = (kWidth - 1091.6) / 2;
    hin->y = (kHeight - 211.5) / 2;
    auto eng = std::make_shared<Eng_translation_37>();
    eng->name = "eng_trans";
    // 1116.75 and 202.25 are the size of the box inside Eng_translation_37, whose own origin is
    // the box's top left corner, so half of what remains of the panel is the margin on each side.
    eng->x = (kWidth - 1116.75) / 2;
    eng->y = (kHeight - 202.25) / 2;
    element->addChild(hin);
    element->addChild(eng);
    addChild(element);
}

// A four-frame clip used as a switch: the round face spans all frames and the icon depends on the
// frame shown. The frame is the state, so code changes the icon by moving the clip to another
// frame.
PausePlay_btn::PausePlay_btn() : rt::Clip(4) {
    mouseChildren = false;
    art::pressable(*this);
    place(0, 3, [] { return art::roundFace(30); });
    // Frame 1: playing (shows what a tap does: pause). Frames 3 and 4: paused; 4 by the volume bar.
    place(0, 0, [] { return art::iconShape(art::iconPause); });
    // Frame indexes count from 0, so 1 to 2 are frames 2 and 3; both show the same play icon.
    place(1, 2, [] { return art::iconShape(art::iconPlay); });
    place(3, 3, [] {
        auto c = rt::make<rt::Container>();
        c->addChild(art::iconShape(art::iconPlay, art::kGold));
        auto sp = art::iconShape(art::iconSpeaker, art::kCream, 0.45);
        sp->x = 14;
        sp->y = 14;
        c->addChild(sp);
        return c;
    });
    finishPlacement();
    // Without this the clip would run on through its four frames and the icon would change by
    // itself.
    stop();
}

// The kind decides two things here: the icon and where the hand starts. The track, the fill and
// the hand's range are the same for both, and the parts that change later are found by the names
// "mask_vol" and "hand".
SliderPanel::SliderPanel(Kind kind) {
    scaleX = scaleY = kScale;
    addChild(art::decoration([](rt::Shape& s) {
        s.roundRect(-40, 0.4, 44, 10, 3, Paint::solid(rt::rgba(0x000000, 0.25)));
        s.roundRect(-40, 0, 44, 10, 3, Paint::solid(art::kMaroonDark).withStroke(art::kGold, 0.35));
        s.roundRect(-29.5, 4.4, 26, 1.2, 0.6, Paint::solid(rt::rgba(0xfff6e3, 0.35)));
    }));
    auto icon = art::iconShape(kind == Kind::Pause ? art::iconClock : art::iconSpeaker, art::kGold, 0.17);
    icon->x = -36;
    icon->y = 5;
    icon->mouseEnabled = false;
    addChild(icon);
    auto fill = rt::make<rt::Shape>();
    fill->name = "mask_vol";
    // Drawn leftwards from its origin, so that its horizontal scale (the value) fills towards x -29.
    fill->rect(-25.0 / 1.5, 4.4, 25.0 / 1.5, 1.2, Paint::solid(art::kSaffron));
    // The shape runs from -16.67 to 0, so its right end stays at kMaxX whatever the scale. A value
    // of 1.5 makes it 25 units long, and 0.2 makes it 3.33.
    fill->x = kMaxX;
    // The fill starts empty for both kinds, although the volume hand starts away from kMaxX;
    // showFill() must be called to bring the fill in line with the hand.
    fill->scaleX = 0;
    fill->mouseEnabled = false;
    addChild(fill);
    auto hand = rt::make<rt::Shape>();
    hand->name = "hand";
    hand->circle(0, 0, 2.2, Paint::solid(art::kCream).withStroke(art::kSaffron, 0.5));
    // The segment pause slider's value is 0 until its hand is moved, wherever the hand stands. The music
    // button takes the volume from the hand where it stands, so the volume hand starts at the start-up's
    // 0.2: a first click keeps the music audible.
    hand->x = kind == Kind::Volume ? -7 - 1.0 / 3 : kMaxX;
    hand->y = kHandY;
    art::pressable(*hand, art::kPressKnob);
    addChild(hand);
}

// Turns the stage point into the panel's own units, which takes kScale and the panel's position
// out of it, then holds x between kMinX and kMaxX, so a drag past either end stops there. It moves
// the hand and returns the value, but leaves the fill alone: the caller passes the value on to
// showFill().
double SliderPanel::dragHandTo(rt::Point stagePoint) {
    auto* hand = childByName("hand");
    if (!hand) return 0;
    hand->x = std::clamp(globalToLocal(stagePoint).x, kMinX, kMaxX);
    // The height is set again on each drag, so the hand slides along the track however far the
    // finger strays up or down.
    hand->y = kHandY;
    return valueAt(hand->x);
}

// The value is used directly as the horizontal scale and is not clamped. Above 1.5 the bar would
// run past the track's left end, and a negative value would draw it to the right of kMaxX.
void SliderPanel::showFill(double value) {
    if (auto* fill = childByName("mask_vol")) fill->scaleX = value;
}

// The sheet and its labels are placed first; the parts that change in use (list, bookmark button,
// Back and Edit) are added after finishPlacement() and so lie above them.
fav_window::fav_window() : rt::Clip(1) {
    auto& fonts = rt::Runtime::current().fonts();
    fonts.registerFont("Font_39");
    fonts.registerFont("Font_40");
    // The sheet hangs from the screen's top edge; it takes the taps that land on it, so that nothing under
    // the window reacts to them.
    place(0, 0, [] {
        auto sheet = art::decoration([](rt::Shape& s) {
            // The sheet starts 30 above kTop, more than its corner radius of 18, which puts the
            // rounded top corners out of sight. The extra 30 in height cancels this, so the bottom
            // edge still falls at kTop + kHeight; the shadow reaches 6 below it and 3 out at each
            // side.
            const double top = kTop, w = kWidth, h = kHeight;
            // Flush with the screen's top edge: only the bottom corners show their rounding.
            s.roundRect(-3, top - 30, w + 6, h + 36, 20, Paint::solid(rt::rgba(0x000000, 0.22)));
            s.roundRect(0, top - 30, w, h + 30, 18, Paint::solid(art::kCream).withStroke(art::kMaroon, 2.5));
            s.rect(1.25, top, w - 2.5, 19, Paint::vertical(top, top + 19, {{0, art::kMaroonDark}, {1, art::kMaroon}}));
            s.rect(1.25, top + 19, w - 2.5, 1.5, Paint::solid(art::kGold));
            // The list's paper, and a rule under it.
            s.roundRect(kListX, kListY, kListW, kListH, 10, Paint::solid(rt::rgb(0xffffff)).withStroke(rt::rgba(0xe8892b, 0.45), 1.5));
            s.rect(20, kListY + kListH + 24.5, w - 40, 1, Paint::solid(rt::rgba(0x6b1d1d, 0.18)));
        });
        sheet->name = "sheet";
        sheet->mouseEnabled = true;
        return sheet;
    });
    place(0, 0, [] { return art::label("Favourites", (kWidth - 77) / 2, kTop, 77, 19, "Arial", 16, rt::rgb(0xffffff)); });
    place(0, 0, [] {
        return art::label("Non-Organized", (kWidth - 107) / 2, kListY + kListH + 4, 107, 17.1, "Arial", 14, rt::rgb(0x333333), true);
    });
    place(0, 0, [] {
        return art::label("Tap a verse to play it", (kWidth - 240) / 2, 312, 240, 18, "Arial", 12.5, rt::rgba(0x2b1a12, 0.55));
    });
    finishPlacement();
    // Fully transparent: it shows nothing, but it has the exact place and size of the list's
    // window under a name of its own.
    auto canvas = art::decoration([](rt::Shape& s) { s.rect(0, 0, kListW, kListH, Paint::solid(rt::rgba(0xffffff, 0))); });
    canvas->name = "canvasHeight_of_fav";
    canvas->x = kListX;
    canvas->y = kListY;
    addChild(canvas);
    // The list's top position is y 0: row i stands at 40 i - 35, centred on the window.
    auto list = rt::make<rt::Container>();
    list->name = "fav_scroll";
    // The list's x is its middle line, while the mask set below is in the window's coordinates,
    // not the list's. Moving the list up or down therefore scrolls the rows behind a window that
    // stays where it is.
    list->x = kWidth / 2;
    // Rows scrolled out of the list's window neither show nor take taps; the sheet behind takes those.
    list->mask = rt::Rect{kListX, kListY, kListW, kListH};
    addChild(list);
    // The bookmark button: a star to add the verse, a cross to take it off again.
    auto bookmark = rt::make<rt::Container>();
    bookmark->name = "bookmark";
    bookmark->x = kWidth / 2;
    bookmark->y = 210;
    // The button answers as one object, whichever of its two faces is showing.
    bookmark->mouseChildren = false;
    art::pressable(*bookmark, art::kPressLight);
    // Builds one face of the button. Both faces have the same outline and stand on the same spot,
    // so swapping them changes the colours, icon and label but not the button's place or size.
    auto face = [](const std::string& name, bool adds) {
        auto f = rt::make<rt::Container>();
        f->name = name;
        const rt::Color fill = adds ? rt::rgb(0xfffaf0) : rt::rgb(0xfbe4dc);
        const rt::Color edge = adds ? art::kSaffron : art::kMaroon;
        f->addChild(art::decoration([=](rt::Shape& s) {
            s.roundRect(-125, -20, 250, 44, 22, Paint::solid(rt::rgba(0x000000, 0.18)));
            s.roundRect(-125, -22, 250, 44, 22, Paint::solid(fill).withStroke(edge, 2));
        }));
        const double labelW = adds ? fav_addChap::kWidth : fav_removeChap::kWidth;
        // Centres icon and label as one group: 24 for the icon, a gap of 8, then the label. For a
        // label 100 wide, left is -66, the icon's centre is at -54 and the label runs from -34 to
        // 66.
        const double left = -(24 + 8 + labelW) / 2;
        auto icon = adds ? art::iconShape(art::iconStar, art::kSaffron, 0.75) : art::iconShape(art::iconCross, art::kMaroon, 0.6);
        icon->x = left + 12;
        f->addChild(icon);
        rt::DisplayObjectPtr label;
        if (adds) label = std::make_shared<fav_addChap>();
        else label = std::make_shared<fav_removeChap>();
        label->x = left + 32;
        label->y = -fav_addChap::kHeight / 2;
        f->addChild(label);
        return f;
    };
    // RootClip::bookmark_visible() shows and hides the two faces by these names. As built, the add
    // face shows and the remove face is hidden.
    bookmark->addChild(face("add_bookmark", true));
    auto remove = face("remove_bookmark", false);
    remove->visible = false;
    bookmark->addChild(remove);
    addChild(bookmark);
    // With Edit's left edge at 125 left of the centre and both buttons 120 wide, the pair has a
    // gap of 10 between them and spans the same 250 as the bookmark button above.
    addChild(art::textButton("fav_Back", kWidth / 2 + 5, 258, 120, 38, "Back", "Arial", 16));
    auto edit = std::make_shared<fav_Edit>();
    edit->name = "fav_edit";
    edit->x = kWidth / 2 - 125;
    edit->y = 258;
    addChild(edit);
}

// Edit and Done lie on the same spot and one shows at a time. Switching means changing the
// visibility of both; with both visible, Done would cover Edit.
fav_Edit::fav_Edit() : rt::Clip(1) {
    addChild(art::textButton("edit_btn", 0, 0, 120, 38, "Edit", "Arial", 16));
    auto done = art::textButton("done_btn", 0, 0, 120, 38, "Done", "Arial", 16);
    done->visible = false;
    addChild(done);
}

namespace {

// A picker column's window around its top row (rows are 50 high and stand 75 apart; row 1 at y 0): the
// rows show through it alone, one at a time.
struct PickerColumn {
    // The window runs from -12 to 62. A row at rest fills 0 to 50, with 12 free above and below;
    // the next row begins at 75 and the one before ends at -25, so both are outside. A change of
    // row height or spacing has to be matched here.
    static constexpr double kX = 0, kY = -12, kW = 300, kH = 74;
};

}  // namespace

// Everything is laid out around x 0, from -330 to 330, so the screen's x is the panel's middle
// line. It starts at kHiddenX, and moving x is what brings it into place.
GoScreen::GoScreen() {
    x = kHiddenX;
    y = 90;
    constexpr double kW = 660, kH = 330, kLeft = -kW / 2;
    // The panel's face takes taps, so that none reaches the player beneath it.
    auto face = rt::make<rt::Shape>();
    face->roundRect(kLeft, 6, kW, kH, 22, Paint::solid(rt::rgba(0x000000, 0.28)));
    face->roundRect(kLeft, 0, kW, kH, 22, Paint::solid(art::kCream).withStroke(art::kMaroon, 3));
    const Paint band = Paint::vertical(0, 56, {{0, art::kMaroon}, {1, art::kMaroonDark}});
    // The title band is a rounded rectangle whose lower corners would curve in from y 34. The
    // plain rectangle from 30 to 56 squares them off, and since both use the same gradient over 0
    // to 56, no seam shows.
    face->roundRect(kLeft, 0, kW, 56, 22, band);
    face->rect(kLeft, 30, kW, 26, band);
    face->rect(kLeft, 56, kW, 3, Paint::solid(art::kGold));
    addChild(face);
    addChild(art::label("Go to a verse", -200, 12, 400, 32, "Arial", 24, art::kCream, true));
    // Builds one column from bottom to top: white paper, the rows, the shade and frame, then the
    // drag area. cx is the column's middle, while the bar's own origin is its left edge, so x is
    // 150 less: -310 for the verse column and 10 for the chapter column.
    auto column = [this](const std::string& name, double cx, const std::string& caption) {
        using W = PickerColumn;
        auto bar = rt::make<rt::Container>();
        bar->name = name;
        bar->x = cx - W::kW / 2;
        bar->y = 122;
        bar->addChild(art::decoration([](rt::Shape& s) {
            s.roundRect(W::kX, W::kY + 3, W::kW, W::kH, 14, Paint::solid(rt::rgba(0x000000, 0.12)));
            s.roundRect(W::kX, W::kY, W::kW, W::kH, 14, Paint::solid(rt::rgb(0xffffff)));
        }));
        auto rows = rt::make<rt::Container>();
        // Left empty here. The mask is in the bar's coordinates, so the rows can be scrolled by
        // moving this container while the window stays still.
        rows->name = "add_square";
        rows->mask = rt::Rect{W::kX, W::kY, W::kW, W::kH};
        bar->addChild(rows);
        // Over the rows: a soft shade at the window's edges, the frame and the drag marks.
        bar->addChild(art::decoration([](rt::Shape& s) {
            s.rect(W::kX + 2, W::kY + 2, W::kW - 4, 12,
                   Paint::vertical(W::kY + 2, W::kY + 14, {{0, rt::rgba(0x6b1d1d, 0.18)}, {1, rt::rgba(0x6b1d1d, 0)}}));
            const double bottom = W::kY + W::kH - 2;
            s.rect(W::kX + 2, bottom - 12, W::kW - 4, 12,
                   Paint::vertical(bottom - 12, bottom, {{0, rt::rgba(0x6b1d1d, 0)}, {1, rt::rgba(0x6b1d1d, 0.18)}}));
            s.roundRect(W::kX, W::kY, W::kW, W::kH, 14, Paint::outline(art::kSaffron, 2.5));
            // The marks sit around x 272, y 25: one triangle points up from 17 to 6, the other
            // down from 33 to 44.
            const double cx = W::kX + W::kW - 28, mid = W::kY + W::kH / 2;
            s.path({{cx - 9, mid - 8}, {cx + 9, mid - 8}, {cx, mid - 19}}, true, Paint::solid(art::kSaffron));
            s.path({{cx - 9, mid + 8}, {cx + 9, mid + 8}, {cx, mid + 19}}, true, Paint::solid(art::kSaffron));
        }));
        auto drag = rt::make<rt::Shape>();
        drag->name = "dragMc";
        // Almost invisible, so the rows show through. It is added last and covers the whole
        // window, so a drag can start anywhere in the column.
        drag->rect(W::kX, W::kY, W::kW, W::kH, Paint::solid(rt::rgba(0xffffff, 0.01)));
        bar->addChild(drag);
        addChild(bar);
        addChild(art::label(caption, cx - W::kW / 2, 74, W::kW, 26, "Arial", 19, art::kMaroon, true));
    };
    column("verse_bar", -160, "Verse");
    column("adhyay_bar", 160, "Chapter");
    addChild(art::label("Drag a column up or down to the verse you want", -300, 198, 600, 24, "Arial", 16,
                        rt::rgb(0x6a5446)));
    addChild(art::textButton("Go", -250, 248, 200, 56, "Go"));
    addChild(art::textButton("Go_Back", 50, 248, 200, 56, "Back"));
}

// Works in two passes: it measures every summary to find the card heights and positions, then
// places cards, summaries and headings from those numbers. The heights must be known first,
// because each card stands below the one before it in its column.
MyScrollElement_index::MyScrollElement_index() : rt::Clip(1) {
    auto& fonts = rt::Runtime::current().fonts();
    if (!fonts.isRegistered("Font_41")) fonts.registerFont("Font_41");
    static const double kBoxes[6][2] = {{171.4, 128.25}, {173.05, 327.1}, {172.2, 190.2},
                                        {159.15, 190.2}, {160.25, 252.15}, {164.45, 187.65}};
    // Makes a new text object on each call: once to measure it, and again when it is placed. The
    // index runs from 0 to 5 and picks both the box size and the summary, so the two tables must
    // keep the same chapter order.
    auto summary = [](int i) {
        auto t = std::make_shared<rt::RichText>(
            rt::RichTextFormat{.paragraph = true, .width = kBoxes[i][0], .height = kBoxes[i][1],
                               .align = rt::TextAlign::Justify, .lastLineAlign = rt::TextAlign::Start,
                               .lineHeightPercent = 114.722222, .locale = "en_GB"},
            rt::SpanStyle{.family = "Times New Roman", .size = 18, .bold = true, .color = rt::rgb(0x00ccff),
                          .kerning = false},
            content::kChapterSummaries[static_cast<size_t>(i)]);
        t->mouseEnabled = false;
        return t;
    };
    // Two columns of three chapters; each chapter has a card as tall as its summary runs.
    auto cardX = [](int i) { return (i % 2) * 270.0; };
    std::vector<double> cardY(6), cardH(6);
    double yLeft = 0, yRight = 0;
    for (int i = 0; i < 6; ++i) {
        // A reference to the running bottom of this card's column, so the addition at the end of
        // the loop moves that column alone.
        double& col = i % 2 ? yRight : yLeft;
        cardY[static_cast<size_t>(i)] = col;
        // The box height is the least a card's text gets; a longer text stretches the card. The
        // extra 50 is 42 above the text for the heading and 8 below it. If the first summary fits
        // its box, its card is 128.25 + 50 = 178.25 high, and the next card in that column starts
        // at 194.25.
        cardH[static_cast<size_t>(i)] = std::max(kBoxes[i][1], summary(i)->textHeight() + 4) + 50;
        col += cardH[static_cast<size_t>(i)] + 16;
    }
    // The drawn cards lie under the texts.
    for (int i = 0; i < 6; ++i) {
        const double h = cardH[static_cast<size_t>(i)], x = cardX(i), y = cardY[static_cast<size_t>(i)];
        // Captures by value, so the factory does not depend on the constructor's local variables
        // still being there when it runs.
        place(0, 0, [=] {
            auto bg = art::decoration([h](rt::Shape& s) { s.roundRect(0, 0, 240, h, 12, Paint::solid(rt::rgba(0x2b1a12, 0.8))); });
            bg->name = "bg_ref_box" + std::to_string(i + 1);
            bg->x = x;
            bg->y = y;
            return bg;
        });
        place(0, 0, [=] {
            auto ref = art::decoration([](rt::Shape& s) { s.roundRect(0, 0, 230, 30, 8, Paint::solid(rt::rgb(0xf2e3c6))); });
            ref->name = "ref_box" + std::to_string(i + 1);
            ref->x = x + 5;
            ref->y = y + 5;
            return ref;
        });
    }
    place(0, 0, [] {
        auto rule = art::decoration([](rt::Shape& s) { s.rect(0, 0, 1, 1, Paint::solid(rt::rgba(0, 0))); });
        rule->name = "no_name";
        return rule;
    });
    for (int i = 0; i < 6; ++i) {
        place(0, 0, [=] {
            auto t = summary(i);
            // Centres the box on its card: for the first chapter (240 - 171.4) / 2 = 34.3 from the
            // card's left edge.
            t->x = cardX(i) + (240 - kBoxes[i][0]) / 2;
            t->y = cardY[static_cast<size_t>(i)] + 42;
            return t;
        });
    }
    for (int i = 0; i < 6; ++i) {
        place(0, 0, [=] {
            auto t = std::make_shared<rt::RichText>(
                rt::RichTextFormat{.width = 84.95, .height = 21.85, .lineHeightPercent = 137.5, .locale = "en_GB"},
                rt::SpanStyle{.family = "Times New Roman", .size = 20, .bold = true, .color = rt::rgb(0x4c4f5c)},
                "Adhyay " + std::to_string(i + 1));
            t->x = cardX(i) + 12;
            t->y = cardY[static_cast<size_t>(i)] + 8;
            t->mouseEnabled = false;
            return t;
        });
    }
    finishPlacement();
}

// Answers for the whole rectangle around the content, gaps between cards included, and returns the
// list itself, never a card or text, so a drag can begin anywhere on it. The mask is tested with
// the point in the parent's coordinates, before the conversion to local ones; a point outside the
// mask is a miss, even where scrolled content lies.
rt::DisplayObject* MyScrollElement_index::hitTest(rt::Point inParent) {
    if (!visible || !maskAdmits(inParent)) return nullptr;
    rt::Point local = localMatrix().inverted().apply(inParent);
    return contentBounds().contains(local) ? this : nullptr;
}

// The strings are the keys by which objects are created, so they have to match the names used
// elsewhere letter for letter. Each factory makes a new object per call. The verse classes are
// added by their own function at the end.
void registerLibrary() {
    auto& lib = rt::ClassLibrary::instance();
    lib.add("im1", [] { return art::background(); });
    lib.add("Loop_btn_MC_50", [] { return std::make_shared<Loop_btn_MC_50>(); });
    lib.add("Bg_music_btn_53", [] { return std::make_shared<Bg_music_btn_53>(); });
    lib.add("Eng_translation_37", [] { return std::make_shared<Eng_translation_37>(); });
    lib.add("hindi_translation_36", [] { return std::make_shared<hindi_translation_36>(); });
    lib.add("IPhoneScroll", [] { return std::make_shared<IPhoneScroll>(); });
    lib.add("fav_window", [] { return std::make_shared<fav_window>(); });
    lib.add("fav_Edit", [] { return std::make_shared<fav_Edit>(); });
    lib.add("MyScrollElement_index", [] { return std::make_shared<MyScrollElement_index>(); });
    registerVerseClasses();
}

}  // namespace shell
