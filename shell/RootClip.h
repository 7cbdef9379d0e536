// The app's outermost clip: its timeline carries the screens (intro, language choice, eleven help pages,
// the chapter index and the verse player), and its fields hold the whole player state.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/anim/Timer.h"
#include "runtime/anim/Tween.h"
#include "runtime/io/Sound.h"
#include "runtime/io/Xml.h"
#include "runtime/io/Store.h"
#include "runtime/timeline/Clip.h"
#include "runtime/util/Json.h"
#include "shell/VerseClip.h"

namespace shell {

class Loop_btn_MC_50;
class Bg_music_btn_53;

class RootClip : public rt::Clip {
public:
    RootClip();
    std::string className() const override { return "RootClip"; }

    // Root frames of the screens.
    static constexpr int kLanguageFrame = 102, kHelpFrame = 103, kIndexFrame = 114, kPlayerFrame = 116;
    static constexpr int kTotalFrames = 117;
    static constexpr int kVerses = 16;
    // The background tracks, "mp3/m01.mp3" on, that the music button steps through.
    static constexpr int32_t kTracks = 4;
    // Track n's file, its number in two digits at least: "mp3/m01.mp3", "mp3/m12.mp3".
    static std::string trackFile(int32_t track);
    // How long the glow patch fades in on each verse load, the holder empty meanwhile.
    static constexpr double kFadeSeconds = 0.5;
    // The pause and volume panels slide between these heights: shown above the bottom bar, hidden below the stage.
    static constexpr double kPanelShownY = 465, kPanelHiddenY = 700;

    // ---- Start-up and screen flow ----
    std::string slelected_btn;
    int adhyay = 1;
    int32_t currentGalleryItem = 0;
    int32_t totalsloks = 16;
    bool stopBolean = false;
    bool allow_Mc_to_Add = false;

    void selected_Btn_function(rt::Event& e);
    void goNextback(rt::Event& e);
    void go_next_page(rt::Event& e);
    void go_homePage(rt::Event& e);
    void exit(rt::Event& e);
    void handleActivate(rt::Event& e);
    void handleDeactivate(rt::Event& e);
    void handleKeys(rt::Event& e);

    // ---- Verse loader and navigation ----
    int32_t Loop_count = 0;
    std::vector<VerseClipPtr> mcList;  // at verse - 1
    VerseClipPtr dd_mc;
    int32_t timeline_totalFrame = 0;

    void nextmc(rt::Event& e);
    void prevmc(rt::Event& e);
    void Movie_clip_property(int32_t verse, int32_t oldIndex, int32_t chapter);
    void addMovieFromLibrary(const std::string& className);
    void removeMcfromstage(int32_t index);
    void call_frame(rt::Event& e);
    void loop(rt::Event& e);
    void Heading_function(int32_t chapter, int32_t verse);

    // ---- Play/pause and segment pauses ----
    int32_t labelcount = 0;
    double pause_in_sec = 0;
    bool order_to_play = false;
    std::string movie_clip_name;
    bool pause_Boolean = false;
    std::shared_ptr<rt::Timer> timelinePause;

    void give_order_forpalaypause(const VerseClipPtr& clip, const std::string& owner);
    void pause_bar_visible(rt::Event& e);
    void pauseplay_function(rt::Event& e);
    void pause_bar_start_drag(rt::Event& e);
    void pause_bar_On_MOVE(rt::Event& e);
    void stop_drag_pause_bar(rt::Event& e);
    void callforLabel(int32_t index);
    void timerHandler_pause(rt::Event& e);
    // Stops the timer of a segment pause under way: its halt has ended otherwise (a resume, a verse
    // change, a new segment pause).
    void endSegmentPause();

    // ---- Background music and volume ----
    double dd_vol = 0.2;
    int32_t sound_No = 0;
    std::shared_ptr<rt::SoundChannel> soundControl;
    struct VolumeSetting {
        double volume = 1;
    } volumeControl;
    bool vol_Boolean = false;

    void soundcontrol(int32_t track);
    void chang_sound(rt::Event& e);
    void volupdown(double volume);
    void vol_bar_visible(rt::Event& e);
    void vol_bar_start_drag(rt::Event& e);
    void vol_bar_On_MOVE(rt::Event& e);
    void stop_drag_vol_bar(rt::Event& e);
    void stopMusic();

    // ---- Translations ----
    std::string Hindi_trans, Eng_trans;
    std::shared_ptr<const rt::xml::Document> myXML;
    std::vector<std::shared_ptr<const rt::xml::Element>> myList;

    void start_xml_load();
    void showData(const std::string& text);
    void loadXML(int32_t position);
    void translation_hindi_eng(bool showHindi, bool showEnglish);
    void clicked(rt::Event& e);

    // ---- Verse picker ----
    int32_t ChapNo = 1;
    bool add_adhyay = false;
    bool gg = true;
    double ytween_value = 0;
    std::vector<rt::TextFieldPtr> Index_square_text;
    int32_t Get_verse_No = 0, Remove_verse_No = 0, Prev_adhyay = 16;

    void totalsloks_function();
    void Init(rt::Container& column, int32_t n);
    void remove_init_function();
    void rebuild_verse_column();  // at the end of a snap while a press on the chapter column armed it
    void Mc_scrollable();         // verse_bar, then adhyay_bar
    void Mc_scrollable(rt::Container& column);
    void getverseNO2(rt::Event& e);
    void setverse(rt::Event& e);

    // ---- Favourites store and window ----
    std::shared_ptr<rt::LocalStore> so3;
    int32_t fav_count = -1;
    std::vector<double> Adhyay_array;
    std::vector<int32_t> verse_array;
    std::vector<std::string> dd_check_fav_array;
    bool favBolean = false, edit_on = false, del_btn_visible = false, targetID_NaN = true;
    std::vector<rt::DisplayObjectPtr> fav_Mc_array, del_btn_array, delete_btn_array;
    std::string dd_check_fav;
    bool dd_check_fav_Boolean = false;
    int32_t current_delete_fav = 0;
    bool fav_add_remove = true;
    bool donebtn_created = false;    // a row has been built since launch
    int32_t target_id = 0;           // the row of the last tapped toggle
    bool call_from_add_fav = false;  // the row being built is a new entry for the current verse
    int32_t change_adhyay = 0;       // the verse that a row tap leaves

    void get_data_from_so();
    void set_so_data();
    void Back_fav1();
    // The app is ending, whichever way: the list is written when it differs from what the store holds.
    void saveOnExit();
    void bookmark_visible(bool addShown, bool removeShown);
    void addFavourite(rt::Event& e);
    void add_fav(rt::Event& e);
    void favourite_function(int32_t i);
    void remove_function(int32_t k);
    void edit_fav(rt::Event& e);
    void done_func(rt::Event& e);
    void del_btn_on();
    void remove_del_btn();
    void single_delete1(rt::Event& e);
    void remove_all(rt::Event& e);
    void editdone_function(bool editShown, bool doneShown);
    void Back_fav(rt::Event& e);
    void verseid(rt::Event& e);
    // The current verse's key among the entries: the last match shows the remove face.
    void lookUpCurrentVerse();
    void _canvasHeight_fav_function();

    // ---- Kinetic scroll constants and state ----
    double DECAY_index = 0, MOUSE_DOWN_DECAY_index = 0, SPEED_SPRINGNESS_index = 0, BOUNCING_SPRINGESS_index = 0;
    double DECAY_fav = 0, MOUSE_DOWN_DECAY_fav = 0, SPEED_SPRINGNESS_fav = 0, BOUNCING_SPRINGESS_fav = 0;
    double _velocity_index = 0, _canvasHeight_index = 0, _velocity_fav = 0, _canvasHeight_fav = 0;
    bool _mouseDown_index = false, _mouseDown_fav = false;
    double _mouseDownY_index = 0, _mouseDownY_fav = 0;
    rt::Point _mouseDownPoint_index, _lastMouseDownPoint_index, _mouseDownPoint_fav, _lastMouseDownPoint_fav;
    // The favourites list's truncated speed: not a number until its first moving step since launch.
    double dd2 = std::numeric_limits<double>::quiet_NaN();
    void on_mouse_down_index(rt::Event& e);
    void on_mouse_move_index(rt::Event& e);
    void on_mouse_up_index(rt::Event& e);
    void on_enter_frame_index(rt::Event& e);
    void on_mouse_down_fav(rt::Event& e);
    void on_mouse_move_fav(rt::Event& e);
    void on_mouse_up_fav(rt::Event& e);
    void on_enter_frame_fav(rt::Event& e);
    void stopFavScroll();
    // Each visit to its page starts the list idle: its constants set, its state cleared, its window measured.
    void setUpIndexScroll();
    void setUpFavScroll();
    // A picker column's own constants, state and handlers (shell/KineticScroll.h), one per column.
    struct ColumnScroll;
    std::vector<std::shared_ptr<ColumnScroll>> columnScrolls;

    // The player's fields as the scenario driver's `state` prints them.
    rt::Json stateReport() const;

    // Screen objects by instance name (null when the root is not on their screen).
    template <class T = rt::DisplayObject>
    T* obj(const std::string& path) const { return dynamic_cast<T*>(childByPath(path)); }
    // The clip of the current verse (the one the loader created last), if any.
    VerseClipPtr currentClip() const;

    // A handler for what may outlive this clip (the stage, the app, timers, fades, loads): once the clip
    // is gone it does nothing.
    template <class... A, class F>
    std::function<void(A...)> guarded(F f) {
        std::weak_ptr<rt::DisplayObject> self = weak_from_this();
        return [self, f](A... a) {
            if (self.lock()) f(a...);
        };
    }

private:
    void frame102();
    void frame103();
    void frame114();
    void frame116();
    void placeTimelineArt();
    void placeRichText();
    void onFadeEnd();
    void setLoopText(const std::string& text);
    void attachClick(const std::string& path, const std::string& key, void (RootClip::*handler)(rt::Event&));
    void attachPress(const std::string& path, const std::string& key, void (RootClip::*handler)(rt::Event&));
    void slidePanel(rt::DisplayObject* panel, double from, double to, bool hideAtEnd);
    // A slider panel whose handle follows pointer moves on the stage from a press on it to the next release
    // anywhere; each move sets the slider's value from where the handle stands and shows it in the fill.
    struct SliderDrag {
        const char* panel;
        const char* moveKey;  // the stage's move handler while the handle is held
        double RootClip::*value;
        void (RootClip::*onMove)(rt::Event&);
    };
    static const SliderDrag kPauseDrag, kVolumeDrag;
    void startSliderDrag(const SliderDrag& slider);
    bool moveSliderHand(const SliderDrag& slider, rt::Event& e);  // false when the panel is not on the screen
    void stopSliderDrag(const SliderDrag& slider);
    // What a translation box shows of the text last put into it: all of it, or the start the panel holds.
    // It starts as the empty text, which shows whole.
    struct BoxText {
        std::string text, shown;
    };
    void showInBox(const std::string& path, const std::string& text, BoxText& last);
    BoxText engShown_, hindiShown_;

    // The slide running on each slider panel, stopped when the panel slides again.
    std::map<const rt::DisplayObject*, std::weak_ptr<rt::Tween>> panelSlides_;
    // The picker has opened and neither Go nor Go_Back has closed it since.
    bool pickerOpen_ = false;
    // The label watcher's hold on the clip it watches and that clip's labels.
    VerseClipPtr watchedClip_;
    std::vector<rt::FrameLabel> watchedLabels_;
    std::shared_ptr<rt::Sound> pendingTrack_;                // the track that plays in a loop
    std::shared_ptr<std::function<void()>> loopTrack_;       // plays it again at its end
    uint64_t musicRequest_ = 0;  // the newest track request; older loads and loops are dropped
};

}  // namespace shell
