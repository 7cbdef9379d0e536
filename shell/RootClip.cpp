#include "shell/RootClip.h"

#include "runtime/Runtime.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/text/Fonts.h"
#include "shell/Screens.h"
#include "shell/Symbols.h"
#include "shell/content/Content.h"

namespace shell {

namespace {

rt::RichTextPtr headingBox(double w, double h, const std::string& text) {
    auto t = std::make_shared<rt::RichText>(
        rt::RichTextFormat{.paragraph = true, .width = w, .height = h, .align = rt::TextAlign::Center,
                           .lineHeightPercent = 175},
        rt::SpanStyle{.family = "Constantia", .size = 45, .bold = true, .color = rt::rgb(0xffffff)}, text);
    t->name = "Heading_box";
    t->x = (960 - w) / 2;
    t->y = (68 - h) / 2 - 9;  // the tall line height sets the text low in its box
    t->mouseEnabled = false;
    return t;
}

}  // namespace

RootClip::RootClip() : rt::Clip(kTotalFrames) {
    setScenes({{"Intro", 1, 100},
               {"Select_language", 101, 2},
               {"Help_page", 103, 11},
               {"Index", 114, 2},
               {"Adhyay_page", 116, 2}});
    // The frame scripts of the language choice, the help pages, the chapter index and the player.
    addFrameScript(kLanguageFrame, [this] { frame102(); });
    addFrameScript(kHelpFrame, [this] { frame103(); });
    addFrameScript(kIndexFrame, [this] { frame114(); });
    addFrameScript(kPlayerFrame, [this] { frame116(); });
    // The fonts of its own rich text, once per runtime.
    auto& fonts = rt::Runtime::current().fonts();
    if (!fonts.isRegistered("Font1_38")) {
        fonts.registerFont("Font1_38");
        fonts.registerFont("Font_37");
        fonts.registerFont("Sanskrit2003");
    }
    // The timeline's content: the rich text lies between the artwork below it and the artwork above it.
    screens::placeBelowTexts(*this);
    placeRichText();
    screens::placeAboveTexts(*this);
    finishPlacement();
    // The fonts the screens' other texts use.
    fonts.registerFont("Constantia");
    fonts.registerFont("Sanskrit2003");
    fonts.registerFont("symbol");
    mcList.resize(kVerses);
}

void RootClip::placeRichText() {
    using namespace screens;
    place(kHelpFirst, kHelpLast, [] {
        auto t = std::make_shared<rt::RichText>(
            rt::RichTextFormat{.paragraph = true, .width = 1091.6, .height = 234.45, .valign = rt::VAlign::Middle,
                               .align = rt::TextAlign::Justify, .lastLineAlign = rt::TextAlign::Start,
                               .lineHeightPercent = 118.833333, .locale = "en_GB"},
            rt::SpanStyle{.family = "Mangal", .size = 35, .bold = true, .kerning = false},
            content::kHelpHindiTranslation);
        t->name = "hindi_t_box";
        t->x = kPanelX + (IPhoneScroll::kWidth - 1091.6) / 2 * IPhoneScroll::kScale;
        t->y = kPanelY + (IPhoneScroll::kHeight - 234.45) / 2 * IPhoneScroll::kScale;
        t->scaleX = t->scaleY = IPhoneScroll::kScale;
        t->mouseEnabled = false;
        return t;
    });
    place(kHelpFirst, kHelpLast, [] { return headingBox(638.75, 62.2, "Pelumara:1"); });
    // The two lines of verse 1 in Devanagari, as the player shows them (holder scaled 2).
    const verses::VerseClipData* v1 = verses::findVerseClip("a1v1h");
    for (int i : {1, 0}) {
        double width = i == 1 ? 316 : 262.95;
        std::string text = v1 && v1->lines.size() > static_cast<size_t>(i) ? v1->lines[static_cast<size_t>(i)].text : "";
        place(kHelpFirst, kHelpLast, [=] {
            auto t = std::make_shared<rt::RichText>(VerseClip::lineFormat(width), VerseClip::lineStyle(false), text);
            t->scaleX = t->scaleY = 2;
            t->x = kHolderX - width;
            t->y = kHolderY + (i - 1) * VerseClip::kBoxHeight * 2;
            t->mouseEnabled = false;
            return t;
        });
    }
    place(kPlayerFirst, kPlayerLast, [] { return headingBox(576.15, 49.3, "Pelumara"); });
}

// ---- Screen flow ----

void RootClip::frame102() {
    stop();
    if (auto* btns = obj("btns"))
        btns->addEventListener(rt::ev::Click, "selected_Btn_function", [this](rt::Event& e) { selected_Btn_function(e); });
}

void RootClip::selected_Btn_function(rt::Event& e) {
    if (!e.target || (e.target->name != "eng_btn" && e.target->name != "hindi_btn")) return;
    slelected_btn = e.target->name;
    gotoAndPlay(3, currentScene().name);
}

void RootClip::frame103() {
    for (const char* name : {"nex", "bac", "Skip"}) attachClick(name, "goNextback", &RootClip::goNextback);
    stop();
}

void RootClip::goNextback(rt::Event& e) {
    rt::DisplayObject* t = e.target;
    if (!t) return;
    const std::string parent = t->parent() ? t->parent()->name : "";
    if (parent == "bac") nextFrame();
    else if (parent == "nex") prevFrame();
    else if (t->name == "Skip") nextScene();
}

void RootClip::frame114() {
    setUpIndexScroll();
    stop();
    // The list takes a press anywhere on what it shows; its cards and texts take none of their own.
    if (auto* list = obj<rt::Container>("_myScrollElement_index.scroll_mc")) list->mouseChildren = false;
    attachPress("_myScrollElement_index.scroll_mc", "on_mouse_down_index", &RootClip::on_mouse_down_index);
    attachClick("ply_btn", "go_next_page", &RootClip::go_next_page);
}

void RootClip::go_next_page(rt::Event&) { gotoAndPlay(2, currentScene().name); }

void RootClip::frame116() {
    // The player starts stopped, on verse 1 of chapter 1, with nothing counted or kept from a last visit.
    stop();
    Loop_count = 0;
    Adhyay_array.clear();
    verse_array.clear();
    dd_check_fav_array.clear();
    currentGalleryItem = 0;
    Remove_verse_No = 0;
    Get_verse_No = 0;
    adhyay = 1;
    totalsloks = 16;
    mcList.assign(kVerses, nullptr);
    Index_square_text.clear();
    stopBolean = true;
    targetID_NaN = true;
    // The favourites' store, and verse 1's clip on the stage.
    so3 = rt::LocalStore::open("favourite2");
    pause_in_sec = 0;
    currentGalleryItem = 1;
    addMovieFromLibrary("a" + std::to_string(adhyay) + "v" + std::to_string(currentGalleryItem));
    Get_verse_No = 1;
    // The translations are read afresh.
    myXML.reset();
    myList.clear();
    Hindi_trans.clear();
    Eng_trans.clear();
    start_xml_load();
    // Next and previous verse.
    attachClick("right", "nextmc", &RootClip::nextmc);
    attachClick("left", "prevmc", &RootClip::prevmc);
    timeline_totalFrame = dd_mc ? dd_mc->frameCount() : 0;
    // The music: its volume at its start value, track 3 in a loop, the button that steps through the tracks.
    volumeControl = VolumeSetting{};
    soundControl = rt::SoundChannel::idle();
    dd_vol = 0.2;
    sound_No = 0;
    attachClick("Bg_music_btn", "chang_sound", &RootClip::chang_sound);
    soundcontrol(3);
    // The segment pause panel, hidden, and its slider's drag.
    if (auto* bar = obj("pause_bar")) bar->visible = false;
    attachPress("pauseplay", "pause_bar_visible", &RootClip::pause_bar_visible);
    attachPress("pause_bar.hand", "pause_bar_start_drag", &RootClip::pause_bar_start_drag);
    rt::Stage* st = stage();
    if (st)
        st->addEventListener(rt::ev::MouseUp, "stop_drag_pause_bar",
                             guarded<rt::Event&>([this](rt::Event& e) { stop_drag_pause_bar(e); }));
    // The volume panel, hidden, and its slider's drag.
    if (auto* bar = obj("vol_bar")) bar->visible = false;
    attachPress("Bg_vol_btn", "vol_bar_visible", &RootClip::vol_bar_visible);
    attachPress("vol_bar.hand", "vol_bar_start_drag", &RootClip::vol_bar_start_drag);
    if (st)
        st->addEventListener(rt::ev::MouseUp, "stop_drag_vol_bar",
                             guarded<rt::Event&>([this](rt::Event& e) { stop_drag_vol_bar(e); }));
    // The label watcher from the verse's first label; play and pause, loop and Home.
    labelcount = 0;
    attachClick("pauseplay", "pauseplay_function", &RootClip::pauseplay_function);
    attachClick("Loop_btn", "loop", &RootClip::loop);
    attachClick("home_btn", "go_homePage", &RootClip::go_homePage);
    // The verse picker, on chapter 1.
    ChapNo = 1;
    totalsloks_function();
    add_adhyay = false;
    attachClick("go_btn", "getverseNO2", &RootClip::getverseNO2);
    attachClick("Go_screen.Go", "setverse", &RootClip::setverse);
    ytween_value = 0;
    Mc_scrollable();
    gg = true;
    // The favourites: the window closed and out of edit mode, the entries read from the store, the
    // bookmark showing whether the current verse is among them, and the list's scroll.
    fav_Mc_array.clear();
    del_btn_array.clear();
    delete_btn_array.clear();
    fav_add_remove = true;
    edit_on = false;
    del_btn_visible = false;
    dd_check_fav_Boolean = false;
    bookmark_visible(true, false);
    get_data_from_so();
    if (auto* fav = obj("fav_mc")) fav->visible = false;
    attachClick("fav_btn", "addFavourite", &RootClip::addFavourite);
    setUpFavScroll();
    attachPress("fav_mc.fav_scroll", "on_mouse_down_fav", &RootClip::on_mouse_down_fav);
    attachClick("fav_mc.fav_scroll", "verseid", &RootClip::verseid);
    // A tap on the translation panel turns it between Hindi and English; the picker's back button; exit.
    attachClick("scrollmc", "clicked", &RootClip::clicked);
    attachClick("Go_screen.Go_Back", "setverse", &RootClip::setverse);
    attachClick("exit_btn", "exit", &RootClip::exit);
    // On a phone: keep the screen awake while active, leave on deactivation and on the Back key.
    auto& app = rt::Runtime::current().application();
    if (app.architecture() == "ARM") {
        app.addEventListener(rt::ev::Activate, "handleActivate", guarded<rt::Event&>([this](rt::Event& e) { handleActivate(e); }));
        app.addEventListener(rt::ev::Deactivate, "handleDeactivate", guarded<rt::Event&>([this](rt::Event& e) { handleDeactivate(e); }));
        app.addEventListener(rt::ev::KeyDown, "handleKeys", guarded<rt::Event&>([this](rt::Event& e) { handleKeys(e); }));
    }
}

void RootClip::go_homePage(rt::Event&) {
    if (!stopBolean || allow_Mc_to_Add) return;
    // Everything the player screen left running stops: the label watcher, the sliders' drags, the
    // favourites' scroll, a segment pause.
    removeEventListener(rt::ev::EnterFrame, "call_frame");
    if (rt::Stage* st = stage()) {
        st->removeEventListener(rt::ev::MouseUp, "stop_drag_vol_bar");
        st->removeEventListener(rt::ev::MouseUp, "stop_drag_pause_bar");
    }
    stopFavScroll();
    if (timelinePause) timelinePause->removeEventListener(rt::ev::Timer, "timerHandler_pause");
    // The verse leaves the stage and no new one may come; the music stops.
    removeMcfromstage(currentGalleryItem - 1);
    currentGalleryItem = 0;
    allow_Mc_to_Add = true;
    stopMusic();
    // Back to the language choice; the favourites are written as they stand.
    gotoAndPlay(1, "Select_language");
    set_so_data();
    favBolean = false;
}

void RootClip::exit(rt::Event&) { rt::Runtime::current().application().exit(); }
void RootClip::handleActivate(rt::Event&) { rt::Runtime::current().application().keepAwake(true); }
void RootClip::handleDeactivate(rt::Event&) { rt::Runtime::current().application().exit(); }
void RootClip::handleKeys(rt::Event& e) {
    if (e.key == rt::Key::Back) rt::Runtime::current().application().exit();
}

// ---- Helpers ----

void RootClip::attachClick(const std::string& path, const std::string& key, void (RootClip::*handler)(rt::Event&)) {
    if (auto* o = obj(path)) o->addEventListener(rt::ev::Click, key, [this, handler](rt::Event& e) { (this->*handler)(e); });
}

void RootClip::attachPress(const std::string& path, const std::string& key, void (RootClip::*handler)(rt::Event&)) {
    if (auto* o = obj(path))
        o->addEventListener(rt::ev::MouseDown, key, [this, handler](rt::Event& e) { (this->*handler)(e); });
}

VerseClipPtr RootClip::currentClip() const {
    if (currentGalleryItem < 1 || currentGalleryItem > static_cast<int32_t>(mcList.size())) return nullptr;
    return mcList[static_cast<size_t>(currentGalleryItem - 1)];
}

rt::Json RootClip::stateReport() const {
    rt::Json s = rt::Json::object();
    s.set("slelected_btn", slelected_btn).set("adhyay", adhyay).set("currentGalleryItem", currentGalleryItem);
    s.set("totalsloks", totalsloks).set("stopBolean", stopBolean).set("allow_Mc_to_Add", allow_Mc_to_Add);
    s.set("Loop_count", Loop_count);
    rt::Json clips = rt::Json::array();
    for (const auto& c : mcList) clips.push(c ? rt::Json(c->className()) : rt::Json());
    s.set("mcList", std::move(clips));
    s.set("dd_mc", dd_mc ? rt::Json(dd_mc->className()) : rt::Json());
    s.set("timeline_totalFrame", timeline_totalFrame);
    VerseClipPtr cur = currentClip();
    s.set("clipFrame", cur ? rt::Json(cur->playheadFrame()) : rt::Json());
    s.set("clipPlaying", cur ? rt::Json(cur->isPlaying()) : rt::Json());
    s.set("labelcount", labelcount).set("pause_in_sec", pause_in_sec).set("order_to_play", order_to_play);
    s.set("movie_clip_name", movie_clip_name).set("pause_Boolean", pause_Boolean);
    s.set("timelinePause", timelinePause ? rt::Json(timelinePause->running()) : rt::Json());
    s.set("dd_vol", dd_vol).set("sound_No", sound_No).set("tracks", kTracks).set("vol_Boolean", vol_Boolean);
    s.set("volumeControl", volumeControl.volume);
    s.set("Hindi_trans", Hindi_trans).set("Eng_trans", Eng_trans);
    s.set("myXML", myXML ? rt::Json(true) : rt::Json());
    s.set("myList", static_cast<int>(myList.size()));
    s.set("ChapNo", ChapNo).set("add_adhyay", add_adhyay).set("gg", gg).set("ytween_value", ytween_value);
    s.set("Index_square_text", static_cast<int>(Index_square_text.size()));
    s.set("Get_verse_No", Get_verse_No).set("Remove_verse_No", Remove_verse_No).set("Prev_adhyay", Prev_adhyay);
    s.set("so3", so3 ? rt::Json(true) : rt::Json());
    s.set("fav_count", fav_count);
    rt::Json chapters = rt::Json::array(), vs = rt::Json::array(), keys = rt::Json::array();
    for (double a : Adhyay_array) chapters.push(a);
    for (int v : verse_array) vs.push(v);
    for (const auto& k : dd_check_fav_array) keys.push(k);
    s.set("Adhyay_array", std::move(chapters)).set("verse_array", std::move(vs)).set("dd_check_fav_array", std::move(keys));
    s.set("favBolean", favBolean).set("edit_on", edit_on).set("del_btn_visible", del_btn_visible);
    s.set("targetID_NaN", targetID_NaN).set("fav_Mc_array", static_cast<int>(fav_Mc_array.size()));
    s.set("dd_check_fav", dd_check_fav).set("dd_check_fav_Boolean", dd_check_fav_Boolean);
    s.set("current_delete_fav", current_delete_fav).set("fav_add_remove", fav_add_remove);
    return s;
}

}  // namespace shell
