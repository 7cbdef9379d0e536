// Play and pause under an owner, the segment pause slider, and the label watcher that halts the verse at
// each of its labels for the slider's value x 3 seconds.
#include <algorithm>

#include "runtime/anim/Easing.h"
#include "runtime/anim/Tween.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

namespace shell {

namespace {
constexpr int kSlideFrames = 30;
}  // namespace

void RootClip::give_order_forpalaypause(const VerseClipPtr& clip, const std::string& owner) {
    auto* face = obj<rt::Clip>("pauseplay");
    if (!order_to_play) {
        stopBolean = false;
        if (clip) clip->halt();
        if (face) face->gotoAndStop(owner == "BG_vol_bar" ? 4 : 3);
        order_to_play = true;
        movie_clip_name = owner;
        allow_Mc_to_Add = true;
    } else if (owner == movie_clip_name) {
        stopBolean = true;
        // The resume ends a segment pause under way, and with it its timer: its tick would set the verse
        // playing again wherever it has come to rest meanwhile.
        endSegmentPause();
        if (clip) clip->resume();
        callforLabel(currentGalleryItem - 1);
        if (face) face->gotoAndStop(1);
        order_to_play = false;
        // While a load's fade runs the new clip is not in the holder yet; the fade's end accepts verse
        // changes again, so that none starts while the holder is empty.
        auto* holder = obj<rt::Container>("Main_Mc");
        const bool loading = clip && holder && clip->parent() != holder;
        if (!loading) allow_Mc_to_Add = false;
    }
}

void RootClip::slidePanel(rt::DisplayObject* panel, double from, double to, bool hideAtEnd) {
    if (!panel) return;
    // A panel opened again while it slides out must not be hidden when that slide would have ended.
    std::erase_if(panelSlides_, [](const auto& entry) { return entry.second.expired(); });
    if (auto running = panelSlides_[panel].lock()) running->stop();
    auto tween = rt::Tween::start(panel->shared_from_this(), "y", rt::ease::elasticInOut, from, to, kSlideFrames);
    panelSlides_[panel] = tween;
    if (hideAtEnd) {
        std::weak_ptr<rt::DisplayObject> weak = panel->shared_from_this();
        tween->addEventListener(rt::ev::Complete, "hide", [weak](rt::Event&) {
            if (auto p = weak.lock()) p->visible = false;
        });
    }
}

void RootClip::pause_bar_visible(rt::Event&) {
    auto* bar = obj("pause_bar");
    if (!pause_Boolean && stopBolean) {
        stopBolean = false;
        pause_Boolean = true;
        if (bar) bar->visible = true;
        if (auto* slider = obj<SliderPanel>("pause_bar")) slider->showFill(pause_in_sec);
        slidePanel(bar, kPanelHiddenY, kPanelShownY, false);
    } else if (pause_Boolean && !stopBolean) {
        // A pause taken while the slider was open (a full tap) still holds when a press released off the
        // button closes it: playback stays off until its owner resumes.
        stopBolean = !order_to_play;
        pause_Boolean = false;
        if (bar && bar->visible) slidePanel(bar, kPanelShownY, kPanelHiddenY, true);
    }
}

void RootClip::pauseplay_function(rt::Event&) { give_order_forpalaypause(currentClip(), "FF"); }

const RootClip::SliderDrag RootClip::kPauseDrag{"pause_bar", "pause_bar_On_MOVE", &RootClip::pause_in_sec,
                                                &RootClip::pause_bar_On_MOVE};

void RootClip::startSliderDrag(const SliderDrag& slider) {
    if (rt::Stage* st = stage())
        st->addEventListener(rt::ev::MouseMove, slider.moveKey,
                             guarded<rt::Event&>([this, onMove = slider.onMove](rt::Event& e) { (this->*onMove)(e); }));
}

bool RootClip::moveSliderHand(const SliderDrag& slider, rt::Event& e) {
    auto* bar = obj<SliderPanel>(slider.panel);
    if (!bar) return false;
    this->*slider.value = bar->dragHandTo({e.stageX, e.stageY});
    bar->showFill(this->*slider.value);
    return true;
}

void RootClip::stopSliderDrag(const SliderDrag& slider) {
    if (rt::Stage* st = stage()) st->removeEventListener(rt::ev::MouseMove, slider.moveKey);
}

void RootClip::pause_bar_start_drag(rt::Event&) { startSliderDrag(kPauseDrag); }
void RootClip::pause_bar_On_MOVE(rt::Event& e) { moveSliderHand(kPauseDrag, e); }
void RootClip::stop_drag_pause_bar(rt::Event&) { stopSliderDrag(kPauseDrag); }

void RootClip::callforLabel(int32_t index) {
    VerseClipPtr clip = index >= 0 && index < static_cast<int32_t>(mcList.size()) ? mcList[static_cast<size_t>(index)]
                                                                                    : nullptr;
    watchedClip_ = clip;
    watchedLabels_ = clip ? clip->segmentLabels() : std::vector<rt::FrameLabel>{};
    labelcount = clip ? clip->playheadLabelNumber() : 0;
    // Only one watcher runs: attaching under the same key replaces the one running.
    removeEventListener(rt::ev::EnterFrame, "callforLabel");
    addEventListener(rt::ev::EnterFrame, "callforLabel", [this](rt::Event&) {
        if (allow_Mc_to_Add) {
            removeEventListener(rt::ev::EnterFrame, "callforLabel");
            return;
        }
        const size_t next = static_cast<size_t>(labelcount + 1);
        if (labelcount + 1 < 0 || next >= watchedLabels_.size() || !watchedClip_) {
            removeEventListener(rt::ev::EnterFrame, "callforLabel");
            return;
        }
        if (watchedClip_->playheadFrame() == watchedLabels_[next].frame && pause_in_sec > 0) {
            // One segment pause at a time: the tick of an earlier one (a halt cut short by a replay of the
            // verse) would cut this one short.
            endSegmentPause();
            timelinePause = std::make_shared<rt::Timer>(pause_in_sec * 3 * 1000);
            timelinePause->addEventListener(rt::ev::Timer, "timerHandler_pause",
                                            guarded<rt::Event&>([this](rt::Event& e) { timerHandler_pause(e); }));
            timelinePause->start();
            watchedClip_->halt();
            labelcount = watchedClip_->playheadLabelNumber();
        }
    });
}

void RootClip::endSegmentPause() {
    if (timelinePause) timelinePause->stop();
}

void RootClip::timerHandler_pause(rt::Event&) {
    VerseClipPtr clip = currentClip();
    if (!clip) return;
    auto* face = obj<rt::Clip>("pauseplay");
    if (!order_to_play && face && face->currentFrame() == 1) clip->resume();
}

}  // namespace shell
