// Replacing the verse clip: stop and remove the old one, create the new one by class name, fade the glow
// patch in, then add and play the new clip. Around it: next, previous, automatic advance,
// the loop counter and the heading.
#include "runtime/anim/Easing.h"
#include "runtime/anim/Tween.h"
#include "runtime/display/Shape.h"
#include "runtime/util/Report.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

namespace shell {

// The count moves up before the swap, so the outgoing clip's zero-based slot is currentGalleryItem
// - 2: going from verse 3 to 4 removes slot 2. A tap is ignored while playback is paused or a load
// is under way, and at the last verse.
void RootClip::nextmc(rt::Event&) {
    if (!stopBolean || allow_Mc_to_Add) return;
    if (currentGalleryItem >= kVerses) return;
    allow_Mc_to_Add = true;
    ++currentGalleryItem;
    removeEventListener(rt::ev::EnterFrame, "call_frame");
    Movie_clip_property(currentGalleryItem, currentGalleryItem - 2, adhyay);
}

void RootClip::prevmc(rt::Event&) {
    if (!stopBolean || allow_Mc_to_Add) return;
    if (currentGalleryItem <= 1) return;
    allow_Mc_to_Add = true;
    --currentGalleryItem;
    removeEventListener(rt::ev::EnterFrame, "call_frame");
    // Here the count has already gone down, so the new verse number is itself the outgoing clip's
    // slot: from verse 4 to 3, slot 3.
    Movie_clip_property(currentGalleryItem, currentGalleryItem, adhyay);
}

void RootClip::Movie_clip_property(int32_t verse, int32_t oldIndex, int32_t chapter) {
    if (!stopBolean) return;
    // A segment pause left running would tick after the swap, and timerHandler_pause would then
    // resume whichever clip is current by that time.
    endSegmentPause();
    Loop_count = 0;
    setLoopText("");
    Back_fav1();
    if (verse > kVerses) return;
    removeMcfromstage(oldIndex);
    addMovieFromLibrary("a" + std::to_string(chapter) + "v" + std::to_string(verse));
    // dd_mc was set by the call above, although the clip enters the holder only when the fade
    // ends. call_frame measures the end of the verse against this number.
    timeline_totalFrame = dd_mc ? dd_mc->frameCount() : 0;
    labelcount = 0;
    start_xml_load();
    fav_add_remove = true;
    dd_check_fav_Boolean = false;
    bookmark_visible(true, false);
}

void RootClip::addMovieFromLibrary(const std::string& className) {
    // Set for the length of the fade: nextmc, prevmc, getverseNO2 and the advance in call_frame
    // all refuse meanwhile, and a running label watcher detaches itself on its next frame.
    allow_Mc_to_Add = true;
    if (auto* bg = obj<rt::Container>("bg_mc"); bg && bg->numChildren() == 0) {
        if (auto bitmap = rt::ClassLibrary::instance().create("im" + std::to_string(adhyay))) bg->addChild(bitmap);
    }
    removeEventListener(rt::ev::EnterFrame, "call_frame");
    Heading_function(adhyay, currentGalleryItem);
    const bool hindi = slelected_btn == "hindi_btn";
    // The Hindi clips are separate classes with an "h" at the end: a1v3 becomes a1v3h.
    VerseClipPtr clip = VerseClip::createVerseClip(hindi ? className + "h" : className);
    if (!clip) {
        const std::string name = hindi ? className + "h" : className;
        rt::reportOnce("class " + name, "no verse clip " + name);
    }
    // Slot verse - 1 is where callforLabel and removeMcfromstage look the clip up. A failed
    // creation stores null, replacing an earlier clip in that slot.
    if (currentGalleryItem >= 1 && currentGalleryItem <= kVerses) mcList[static_cast<size_t>(currentGalleryItem - 1)] = clip;
    dd_mc = clip;
    if (auto* holder = obj("Main_Mc")) holder->scaleX = holder->scaleY = hindi ? 2 : 1.6;
    hindi ? translation_hindi_eng(true, false) : translation_hindi_eng(false, true);
    auto* glowRaw = obj("glow_patch");
    if (!glowRaw) return;
    auto fade = rt::Fade::start(glowRaw->shared_from_this(), kFadeSeconds, rt::ease::strongOut);
    fade->addEventListener(rt::ev::Complete, "fadeEnd", guarded<rt::Event&>([this](rt::Event&) { onFadeEnd(); }));
}

void RootClip::onFadeEnd() {
    if (auto* holder = obj<rt::Container>("Main_Mc"); holder && dd_mc) dd_mc->addToHolder(*holder);
    // Must be cleared by the next frame, or the label watcher attached just below would detach
    // itself at its first step.
    allow_Mc_to_Add = false;
    callforLabel(currentGalleryItem - 1);
    if (VerseClipPtr clip = currentClip()) clip->playFrom(3);
    dd_check_fav = "A" + std::to_string(adhyay) + "V" + std::to_string(currentGalleryItem);
    addEventListener(rt::ev::EnterFrame, "call_frame", [this](rt::Event& e) { call_frame(e); });
    // Runs through the whole list without stopping at a match, so with duplicates
    // current_delete_fav ends as the last index.
    for (size_t i = 0; i < dd_check_fav_array.size(); ++i) {
        if (dd_check_fav_array[i] == dd_check_fav) {
            dd_check_fav_Boolean = true;
            current_delete_fav = static_cast<int32_t>(i);
            bookmark_visible(false, true);
        }
    }
}

// Slots out of range or empty are skipped, but the holder is emptied in every case. The clip stays
// referenced by mcList after leaving the holder, hence the explicit stop.
void RootClip::removeMcfromstage(int32_t index) {
    if (index >= 0 && index < static_cast<int32_t>(mcList.size()) && mcList[static_cast<size_t>(index)])
        mcList[static_cast<size_t>(index)]->stopAt(1);
    if (auto* holder = obj<rt::Container>("Main_Mc")) VerseClip::removeFromHolder(*holder);
}

void RootClip::call_frame(rt::Event&) {
    VerseClipPtr clip = currentClip();
    // Acts one short of the frame count, at frame 119 for a count of 120; every other frame passes
    // through.
    if (!stopBolean || !clip || clip->playheadFrame() != timeline_totalFrame - 1) return;
    // 5 is the endless setting, shown as ∞ by loop: the count is left alone and the verse replays.
    if (Loop_count == 5) {
        clip->playFrom(3);
    } else if (Loop_count == 0 || Loop_count == 1) {
        // At the last verse nothing happens here: no wrap to the first.
        if (currentGalleryItem < kVerses && !allow_Mc_to_Add) {
            allow_Mc_to_Add = true;
            ++currentGalleryItem;
            Movie_clip_property(currentGalleryItem, currentGalleryItem - 2, adhyay);
        }
    } else {
        // The count includes the play now ending. With 3, the first end leaves 2 and replays, the
        // second leaves 1 and replays, and the third advances.
        --Loop_count;
        setLoopText(std::to_string(Loop_count));
        clip->playFrom(3);
        callforLabel(currentGalleryItem - 1);
    }
}

void RootClip::loop(rt::Event&) {
    if (!stopBolean) return;
    // Taps run 1, 2, 3, 4, ∞ and back to 1; the count returns to 0 only through
    // Movie_clip_property.
    ++Loop_count;
    if (Loop_count == 5) {
        setLoopText("∞");
    } else if (Loop_count > 5) {
        Loop_count = 1;
        setLoopText("1");
    } else {
        setLoopText(std::to_string(Loop_count));
    }
}

void RootClip::setLoopText(const std::string& text) {
    if (auto* b = obj<Loop_btn_MC_50>("Loop_btn")) b->setCount(text);
}

void RootClip::Heading_function(int32_t, int32_t verse) {
    if (auto* h = obj<rt::RichText>("Heading_box")) h->setText("Pelumara:" + std::to_string(verse));
}

}  // namespace shell
