// Music: an MP3 file loaded and decoded whole, played on channels that report their end.
//
// Outputs. The window host plays through SDL_mixer; the device is opened on the first load, falling back
// to SDL's "dummy" driver when there is no sound card, and to a silent output when even that fails. The
// headless host has no device: its output is virtual and a sound ends on the frame clock after its
// decoded length, so ends and loops happen on the same tick in every run. The silent fallback of the
// window host keeps the same virtual timing.
//
// Gain runs from 0 (silent) to 1.5; 1 is the file's own level. Gains above 1 amplify: SDL_mixer's
// channel volume stops at full level, so the part above 1 is applied to the samples by an effect on the
// channel, clipping at full scale. (The virtual output only reports the gain.)
//
// Everything here is for the main thread. The end of a sound on the device is noticed on the audio
// thread and handed to the frame loop, which delivers ev::Complete in the completion step of a tick.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/events/Event.h"

struct Mix_Chunk;

namespace rt {

class PendingWork;
class SoundChannel;

namespace detail {
void channelReachedEnd(const std::weak_ptr<SoundChannel>& channel, uint64_t token);
}

class Sound : public std::enable_shared_from_this<Sound> {
public:
    // Reads and decodes appPath(relativePath) on a worker thread; `loaded` runs on the main thread in
    // the completion step of a tick, no earlier than the loop's load latency. A missing or damaged file
    // never completes (one line on standard error).
    static void load(const std::string& relativePath, std::function<void(std::shared_ptr<Sound>)> loaded);

    // Starts the sound from its beginning on a new channel. The channel keeps itself alive while it
    // plays; it ends by itself (ev::Complete) or by stop().
    std::shared_ptr<SoundChannel> play(double gain);

    double lengthSeconds() const { return lengthSeconds_; }
    std::string path() const { return path_; }

    // How many times any sound has been started in this process.
    static uint64_t playsStarted();
    // Where sounds go now: "virtual" (headless), "device" (SDL_mixer), "silent" (no device to be had)
    // or "unopened" (the window host before the first load).
    static const char* output();

    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

private:
    struct Decoded;
    Sound() = default;
    std::string path_;
    double lengthSeconds_ = 0;
    std::vector<uint8_t> pcm_;  // in the device's format, when there is a device
    Mix_Chunk* chunk_ = nullptr;
};

class SoundChannel : public EventDispatcher, public std::enable_shared_from_this<SoundChannel> {
public:
    // A silent channel, playing nothing, on which stop() and setGain() do nothing.
    static std::shared_ptr<SoundChannel> idle();

    // Stops at once; no Complete follows.
    void stop();
    // Clamped to 0..1.5.
    void setGain(double gain);
    double gain() const { return gain_; }
    bool playing() const { return playing_; }
    // The sound on this channel; null for the idle channel.
    const Sound* sound() const { return sound_.get(); }

    // The channel started last, while it plays; else null.
    static std::shared_ptr<SoundChannel> current();
    // Stops every channel that plays (tests, and leaving a screen whatever it started).
    static void stopAll();

    ~SoundChannel() override;

private:
    friend class Sound;
    friend void detail::channelReachedEnd(const std::weak_ptr<SoundChannel>&, uint64_t);
    SoundChannel() = default;
    void reachedEnd(uint64_t token);
    void release();
    void applyGain();

    std::shared_ptr<Sound> sound_;
    double gain_ = 0;
    bool playing_ = false;
    bool idle_ = false;
    int mixChannel_ = -1;  // the SDL_mixer channel, or -1 on the virtual output
    uint64_t token_ = 0;   // tells this play apart from later ones on the same SDL_mixer channel
};

}  // namespace rt
