// Background music: one of the tracks in an endless loop, the music button that steps through them, and
// the volume bar, which holds a pause of the verse while it is open.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "runtime/anim/Easing.h"
#include "runtime/anim/Tween.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

namespace shell {

std::string RootClip::trackFile(int32_t track) {
    return "mp3/m" + std::string(track < 10 ? "0" : "") + std::to_string(track) + ".mp3";
}

void RootClip::soundcontrol(int32_t track) {
    const uint64_t request = ++musicRequest_;
    const std::string number = std::to_string(track);
    if (auto* b = obj<Bg_music_btn_53>("Bg_music_btn")) {
        if (auto* t = b->Soundbox1()) t->setText(number);
        if (auto* t = b->Soundbox2()) t->setText(number);
    }
    rt::Sound::load(trackFile(track), guarded<std::shared_ptr<rt::Sound>>([this, request](std::shared_ptr<rt::Sound> sound) {
        if (request != musicRequest_) return;  // a newer track was asked for, or the music was stopped
        // Play from the start, apply the volume, and again at every end; loopTrack_ owns the loop.
        auto playAgain = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = playAgain;
        *playAgain = [this, sound, request, self] {
            if (request != musicRequest_) return;
            soundControl = sound->play(dd_vol);
            volupdown(dd_vol);
            soundControl->addEventListener(rt::ev::Complete, "loopTrack", [self](rt::Event&) {
                if (auto f = self.lock()) (*f)();
            });
        };
        pendingTrack_ = sound;
        loopTrack_ = playAgain;
        (*playAgain)();
    }));
}

void RootClip::chang_sound(rt::Event&) {
    int shown = 0;
    if (auto* b = obj<Bg_music_btn_53>("Bg_music_btn"))
        if (auto* t = b->Soundbox1()) shown = std::atoi(t->text().c_str());
    sound_No = shown + 1;
    if (sound_No > kTracks || sound_No < 1) sound_No = 1;
    stopMusic();
    if (auto* hand = obj("vol_bar.hand")) dd_vol = SliderPanel::valueAt(hand->x);
    soundcontrol(sound_No);
}

void RootClip::volupdown(double volume) {
    volumeControl.volume = volume;
    if (soundControl) soundControl->setGain(volume);
}

// The request number and the loop go before the channel stops, so an end event caused by the stop
// could not start the track again.
void RootClip::stopMusic() {
    ++musicRequest_;
    loopTrack_.reset();
    if (soundControl) soundControl->stop();
}

// Opens only while the verse plays and closes only while it is held. Both calls name the same
// owner, so the second releases the pause the first took.
void RootClip::vol_bar_visible(rt::Event&) {
    auto* bar = obj("vol_bar");
    if (!vol_Boolean && stopBolean) {
        give_order_forpalaypause(currentClip(), "BG_vol_bar");
        vol_Boolean = true;
        if (bar) bar->visible = true;
        if (auto* slider = obj<SliderPanel>("vol_bar")) slider->showFill(dd_vol);
        slidePanel(bar, kPanelHiddenY, kPanelShownY, false);
    } else if (vol_Boolean && !stopBolean) {
        give_order_forpalaypause(currentClip(), "BG_vol_bar");
        vol_Boolean = false;
        slidePanel(bar, kPanelShownY, kPanelHiddenY, true);
    }
}

const RootClip::SliderDrag RootClip::kVolumeDrag{"vol_bar", "vol_bar_On_MOVE", &RootClip::dd_vol, &RootClip::vol_bar_On_MOVE};

void RootClip::vol_bar_start_drag(rt::Event&) { startSliderDrag(kVolumeDrag); }
// The playing track takes the new volume at once.
void RootClip::vol_bar_On_MOVE(rt::Event& e) {
    if (moveSliderHand(kVolumeDrag, e)) volupdown(dd_vol);
}
void RootClip::stop_drag_vol_bar(rt::Event&) { stopSliderDrag(kVolumeDrag); }

}  // namespace shell
