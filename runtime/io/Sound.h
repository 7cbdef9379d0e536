// Music: MP3 files decoded as they play, mixed into one output, played on channels that report their end.
//
// A loaded sound holds its compressed bytes only; every play has its own decoder, which runs in the
// output's mixing as the samples are needed.
//
// Outputs. The window host plays through an SDL audio device (44.1 kHz stereo), opened on the first load,
// falling back to SDL's "dummy" driver when there is no sound card (one line says that music is off; the
// sound library's own complaints are silenced), and to a silent output when even that fails. The headless
// host has no device: its output is virtual and a sound ends on the frame clock after its decoded length,
// so ends and loops happen on the same tick in every run. The silent fallback of the window host keeps the
// same virtual timing.
//
// Ends and loops on the device. When a play's decoder reaches the end of its sound, the mixing goes on at
// once from the sound's start, so that not one sample is missing, and reports the end; the frame loop
// delivers it as ev::Complete in the completion step of a tick. A play of the same sound from inside that
// Complete takes over the stream that is already running on from the start: that is how a loop restarts
// with no gap. When no such play comes, the run-on is cut as soon as the Complete has been dispatched.
//
// Gain runs from 0 (silent) to 1.5; 1 is the file's own level; above 1 amplifies, clipping at full scale.
// A change of gain glides over one buffer of the device, so that it never clicks. A play comes in from
// silence, and a stop (or the cut of a run-on past the end) goes out to silence, each over
// SoundOutput::kRampFrames (5 ms): at once to the ear, and without the click of a wave cut mid-swing.
// (The virtual output only reports the gain.)
//
// Everything here is for the main thread, except SoundOutput::mix, which the device's thread calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/events/Event.h"
#include "runtime/util/Json.h"

namespace rt {

class FrameLoop;
class PendingWork;
class Runtime;
class SoundOutput;
class SoundChannel;
struct SoundStream;

class Sound : public std::enable_shared_from_this<Sound> {
public:
    // Reads appPath(relativePath) on the runtime's loader worker and checks that it decodes; `loaded` runs on the
    // main thread in the completion step of a tick, no earlier than the loop's load latency. A missing,
    // unreadable or damaged file, or one that is not a regular file, never completes (one line on
    // standard error). The sound plays on the output of the runtime that loaded it.
    static void load(Runtime& rt, const std::string& relativePath, std::function<void(std::shared_ptr<Sound>)> loaded);
    // The same, in the current runtime (the app's handlers have none at hand).
    static void load(const std::string& relativePath, std::function<void(std::shared_ptr<Sound>)> loaded);

    // Starts the sound from its beginning on a new channel. The channel keeps itself alive while it
    // plays; it ends by itself (ev::Complete) or by stop().
    std::shared_ptr<SoundChannel> play(double gain);

    double lengthSeconds() const { return lengthSeconds_; }
    std::string path() const { return path_; }

    // How many times any sound has been started in this runtime.
    static uint64_t playsStarted();
    // Where sounds go now: "virtual" (headless), "device" (an SDL audio device), "silent" (no device to
    // be had), "pulled" (mixed only when SoundOutput::mix is called by hand) or "unopened" (the window
    // host before the first load).
    static const char* output();

    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

private:
    explicit Sound(SoundOutput& out) : out_(out) {}
    SoundOutput& out_;
    std::string path_;
    double lengthSeconds_ = 0;
    std::shared_ptr<const std::string> mp3_;  // the file as it is; each play decodes it anew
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
    friend class SoundOutput;
    SoundChannel() = default;
    void reachedEnd(uint64_t token);
    void release();

    SoundOutput* out_ = nullptr;  // null for the idle channel
    std::shared_ptr<Sound> sound_;
    double gain_ = 0;
    bool playing_ = false;
    bool idle_ = false;
    std::shared_ptr<SoundStream> stream_;  // what the mixing decodes for this play; null on the virtual output
    uint64_t token_ = 0;                   // tells this play apart from the plays that took over its stream
};

// The sound output: the device, the streams that are mixed into it and the channels that play. One
// object holds all of it; the runtime keeps one, and shuts it down before it lets go of anything else.
class SoundOutput {
public:
    // On the clock of `loop`, which times the virtual output and says whether the run is headless; the
    // loop outlives the output.
    explicit SoundOutput(FrameLoop& loop) : loop_(loop) {}
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // The format of the mix: interleaved stereo frames of signed 16-bit samples.
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    // The frames over which a play rises from silence and a stopped one falls to it.
    static constexpr size_t kRampFrames = kRate / 200;

    // Mixes the next `frames` frames of everything that plays into `out` (kChannels samples a frame).
    // The device's thread calls it for every buffer; safe from any thread.
    void mix(int16_t* out, size_t frames);

    // No device: the output is mixed only when mix() is called, which stands for the device's thread
    // (tests of what the mixing gives, sample by sample).
    void pullByHand();
    // Stops every stream and closes the device; the next load opens one again. Once shut, a second call
    // does nothing (the window host shuts the output down before SDL goes, the runtime again at its end).
    void shutDown();

    const char* name() const;

    // The scenario driver's `music`: the channel started last while it plays, with its gain, and whether
    // something listens for its end; nothing playing reports a null track with gain 0.
    Json report() const;

private:
    friend class Sound;
    friend class SoundChannel;
    enum class Mode { Unopened, Device, Silent, Pulled };

    bool headless() const;
    void openDevice();
    void stopPlaying();
    bool streaming() const;
    void addStream(const std::shared_ptr<SoundStream>& s);
    // Takes the stream's end report away and lets it fall to silence; the mixing then drops it.
    void removeStream(const std::shared_ptr<SoundStream>& s);
    void setGain(SoundStream& s, double gain);

    FrameLoop& loop_;
    Mode mode_ = Mode::Unopened;
    uint32_t device_ = 0;  // the SDL audio device, 0 when none is open

    std::mutex mixMutex_;  // guards streams_ and the streams' state shared with the device's thread
    std::vector<std::shared_ptr<SoundStream>> streams_;
    std::vector<float> sum_;  // the mix before it is clipped to 16 bits

    // Main thread only.
    std::vector<std::shared_ptr<SoundChannel>> playing_;  // strong references: a channel nobody holds plays on
    std::weak_ptr<SoundChannel> current_;
    std::shared_ptr<SoundStream> answering_;  // a stream run on past its end, while its Complete is dispatched
    uint64_t plays_ = 0;
    uint64_t nextToken_ = 1;
};

}  // namespace rt
