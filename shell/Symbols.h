// The library clips that the player screen is made of, each reached by its instance name.
#pragma once

#include <memory>
#include <string>

#include "runtime/text/RichText.h"
#include "runtime/timeline/Clip.h"

namespace shell {

// The loop button: the loop count in two fields, a dark one under a light one.
class Loop_btn_MC_50 : public rt::Clip {
public:
    Loop_btn_MC_50();
    std::string className() const override { return "Loop_btn_MC_50"; }
    void setCount(const std::string& text);  // both fields
    rt::RichText* Loopbox1() const;
    rt::RichText* Loopbox2() const;
};

// The music button: the track number in two fields.
class Bg_music_btn_53 : public rt::Clip {
public:
    Bg_music_btn_53();
    std::string className() const override { return "Bg_music_btn_53"; }
    rt::RichText* Soundbox1() const;
    rt::RichText* Soundbox2() const;
};

class Eng_translation_37 : public rt::Clip {
public:
    Eng_translation_37();
    std::string className() const override { return "Eng_translation_37"; }
    rt::RichText* eng_t_box() const;
};

class hindi_translation_36 : public rt::Clip {
public:
    hindi_translation_36();
    std::string className() const override { return "hindi_translation_36"; }
    rt::RichText* hindi_t_box() const;
};

// The translation panel: `myScrollElement` holding `hin_trans` and `eng_trans`.
class IPhoneScroll : public rt::Clip {
public:
    IPhoneScroll();
    std::string className() const override { return "IPhoneScroll"; }
    static constexpr double kScale = 0.79;
    static constexpr double kWidth = 1140, kHeight = 236;  // the panel's frame, in its own units
};

// The play/pause button: its frames are its faces (1 playing, 3 paused, 4 paused by the volume bar).
class PausePlay_btn : public rt::Clip {
public:
    PausePlay_btn();
    std::string className() const override { return "PausePlay_btn"; }
};

// The slider panels of the segment pause and the volume: `hand` moves on x -29 .. -4 at y 5 and `mask_vol`
// fills from x -4 leftwards by its horizontal scale (0 .. 1.5).
class SliderPanel : public rt::Container {
public:
    enum class Kind { Pause, Volume };
    explicit SliderPanel(Kind kind);
    std::string className() const override { return "SliderPanel"; }
    static constexpr double kScale = 7;  // the panel's units are small; it is drawn large
    static constexpr double kMinX = -29, kMaxX = -4, kHandY = 5;

    // The value of a hand standing at x: 0 at -4, 1.5 at -29.
    static double valueAt(double handX) { return (handX + 4) * -0.06; }
    // Drags the hand with its origin on the pointer, within its track, and returns its value.
    double dragHandTo(rt::Point stagePoint);
    void showFill(double value);
};

// The favourites window, a sheet hanging from the screen's top edge, left of the exit button. The list
// `fav_scroll` stands at y 0 at its top position and its rows lie from y -55 down, so the sheet reaches up
// above the window's origin. The rows show, and take taps, only inside the list's window.
class fav_window : public rt::Clip {
public:
    fav_window();
    std::string className() const override { return "fav_window"; }
    static constexpr double kTop = -76, kWidth = 270, kHeight = 420;
    // The list's window: five rows.
    static constexpr double kListX = 6, kListY = -55, kListW = 258, kListH = 200;
};

class fav_Edit : public rt::Clip {
public:
    fav_Edit();
    std::string className() const override { return "fav_Edit"; }
};

// The verse picker panel: two columns (`verse_bar`, `adhyay_bar`, each with `add_square` and `dragMc`),
// `Go` and `Go_Back`.
class GoScreen : public rt::Container {
public:
    GoScreen();
    std::string className() const override { return "Go_screen"; }
    static constexpr double kShownX = 480, kHiddenX = -900;
};

// The chapter index list's content: six captions and six summaries.
class MyScrollElement_index : public rt::Clip {
public:
    MyScrollElement_index();
    std::string className() const override { return "MyScrollElement_index"; }
    // The whole list takes the press that drags it, the gaps between its cards too.
    rt::DisplayObject* hitTest(rt::Point inParent) override;
};

// Library bitmaps and clips by class name ("im1", the verse clips, ...).
void registerLibrary();

}  // namespace shell
