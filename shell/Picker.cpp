// The verse picker: two snapping columns of rows, Go and Go_Back.
#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/anim/Easing.h"
#include "runtime/anim/Tween.h"
#include "shell/KineticScroll.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

namespace shell {

namespace {

constexpr const char* kVerseColumn = "Go_screen.verse_bar";
constexpr const char* kChapterColumn = "Go_screen.adhyay_bar";
constexpr int kPanelFrames = 10;
constexpr int kColumnReturnFrames = 10;
// One chapter exists; its verse count.
constexpr int32_t kChapterVerses = 16;

void slideX(rt::DisplayObject* panel, double from, double to) {
    if (panel) rt::Tween::start(panel->shared_from_this(), "x", rt::ease::strongInOut, from, to, kPanelFrames);
}

}  // namespace

// Appends row n, counted from 1, without checking whether it is already there, so a column must be
// cleared before it is filled again.
void RootClip::Init(rt::Container& column, int32_t n) {
    auto* rows = dynamic_cast<rt::Container*>(column.childByName("add_square"));
    if (!rows || n < 1) return;
    rt::TextFieldFormat format;
    format.family = "Arial";
    format.size = 40;
    format.color = rt::rgb(0x000000);
    auto row = std::make_shared<rt::TextField>(250, 50, format);
    row->selectable = false;
    // The column's drag surface takes the presses; a row outside the window must not catch a tap.
    row->mouseEnabled = false;
    row->x = 25;
    // Row 1 stands at 0, row 4 at 225; setverse inverts this to find the chosen row.
    row->y = (n - 1) * ColumnScroll::kRowPitch;
    const int32_t number = ChapNo * n;
    row->setText((number < 10 ? "Verse0" : "Verse") + std::to_string(number));
    rows->addChild(row);
    // Only the verse column's rows are recorded, since remove_init_function takes them out through
    // this list.
    if (column.name == "verse_bar") {
        if (Index_square_text.size() < static_cast<size_t>(n)) Index_square_text.resize(static_cast<size_t>(n));
        Index_square_text[static_cast<size_t>(n - 1)] = row;
    }
}

void RootClip::totalsloks_function() {
    if (auto* verses = obj<rt::Container>(kVerseColumn))
        for (int32_t n = 1; n <= totalsloks; ++n) Init(*verses, n);
    if (auto* chapters = obj<rt::Container>(kChapterColumn)) {
        auto* rows = dynamic_cast<rt::Container*>(chapters->childByName("add_square"));
        // The chapter row is added only to an empty column, so repeated rebuilds leave a single
        // one.
        if (rows && rows->numChildren() == 0) Init(*chapters, 1);
    }
}

void RootClip::remove_init_function() {
    auto* rows = obj<rt::Container>(std::string(kVerseColumn) + ".add_square");
    // A negative Prev_adhyay is raised to 0 before the cast, which would otherwise turn it into a
    // huge count.
    const size_t count = std::min(Index_square_text.size(), static_cast<size_t>(std::max(Prev_adhyay, 0)));
    for (size_t i = 0; i < count; ++i)
        if (rows && Index_square_text[i]) rows->removeChild(Index_square_text[i].get());
}

void RootClip::rebuild_verse_column() {
    // Set before remove_init_function, which takes out at most this many rows.
    Prev_adhyay = kChapterVerses;
    // The chapter column has one row, chapter 1, whatever its position.
    totalsloks = kChapterVerses;
    // Removal comes first: Init overwrites the recorded rows, and the old ones could then no
    // longer be found to remove.
    remove_init_function();
    totalsloks_function();
    if (auto* rows = obj(std::string(kVerseColumn) + ".add_square"))
        rt::Tween::start(rows->shared_from_this(), "y", rt::ease::strongInOut, rows->y, 0, kColumnReturnFrames);
    gg = true;
}

void RootClip::getverseNO2(rt::Event&) {
    // Taking the pause makes both conditions fail, so a second tap while the picker is open does
    // nothing.
    if (!stopBolean || allow_Mc_to_Add) return;
    give_order_forpalaypause(currentClip(), "go");
    pickerOpen_ = true;
    slideX(obj("Go_screen"), GoScreen::kHiddenX, GoScreen::kShownX);
}

void RootClip::setverse(rt::Event& e) {
    const std::string button = e.currentTarget ? e.currentTarget->name : "";
    // One close for each opening: a second tap while the panel slides out would take the pause again,
    // under a picker no longer in sight.
    if ((button != "Go" && button != "Go_Back") || !pickerOpen_) return;
    pickerOpen_ = false;
    // Comes before the stopBolean test: it resumes only if "go" owns the pause. Under another
    // owner playback stays off and Go merely closes the panel.
    give_order_forpalaypause(currentClip(), "go");
    if (button == "Go" && stopBolean) {
        // Taken before currentGalleryItem is overwritten, as the outgoing clip's zero-based slot:
        // 4 for verse 5.
        Remove_verse_No = currentGalleryItem - 1;
        const auto* rows = obj(std::string(kVerseColumn) + ".add_square");
        const double y = rows ? rows->y : 0;
        // A column at y = -150 gives 2 + 1 = row 3; stopped between rows at -190, 2.53 rounds to 3
        // and gives row 4. Dragged down to 40, it gives 0, which the clamp raises to 1.
        const double row = roundHalfUp(-y / ColumnScroll::kRowPitch) + 1;
        // NaN is tested first because clamp would let it through and its conversion to an integer
        // is undefined.
        Get_verse_No = std::isnan(row) ? 1 : static_cast<int32_t>(std::clamp(row, 1.0, double{kChapterVerses}));
        currentGalleryItem = Get_verse_No;
        adhyay = 1;
        removeEventListener(rt::ev::EnterFrame, "call_frame");
        Movie_clip_property(Get_verse_No, Remove_verse_No, 1);
    }
    slideX(obj("Go_screen"), GoScreen::kShownX, GoScreen::kHiddenX);
}

}  // namespace shell
