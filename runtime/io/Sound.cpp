#include "runtime/io/Sound.h"
#include "runtime/util/Report.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "runtime/host/FrameLoop.h"
#include "runtime/host/Host.h"
#include "runtime/io/TextLoader.h"
#include "runtime/util/Json.h"
#include "runtime/util/Paths.h"

namespace rt {

namespace detail {
void channelReachedEnd(const std::weak_ptr<SoundChannel>& channel, uint64_t token) {
    if (auto c = channel.lock()) c->reachedEnd(token);
}
}  // namespace detail

namespace {

constexpr double kMaxGain = 1.5;
constexpr int kMixChannels = 16;

// --- The device (main thread) ---

struct DeviceSpec {
    int freq = 0;
    Uint16 format = 0;
    int channels = 0;
};

enum class Device { Unopened, Open, Silent };
Device g_device = Device::Unopened;
DeviceSpec g_spec;

// The end of a sound on an SDL_mixer channel, noticed on the audio thread.
struct Slot {
    bool busy = false;  // main thread only
    uint64_t token = 0;
    std::shared_ptr<PendingWork> pending;  // taken by whichever comes first: the end or a stop
    std::weak_ptr<SoundChannel> channel;
};
std::mutex g_slotMutex;
std::array<Slot, kMixChannels> g_slots;
std::array<std::atomic<float>, kMixChannels> g_amplify;  // the part of the gain above 1

void channelFinished(int ch) {  // audio thread, or inside Mix_HaltChannel
    if (ch < 0 || ch >= kMixChannels) return;
    std::shared_ptr<PendingWork> pending;
    std::weak_ptr<SoundChannel> channel;
    uint64_t token = 0;
    {
        std::lock_guard<std::mutex> lock(g_slotMutex);
        pending = std::move(g_slots[ch].pending);
        channel = g_slots[ch].channel;
        token = g_slots[ch].token;
    }
    if (!pending) return;
    // Only a weak reference crosses threads: nothing of the app can be destroyed here.
    pending->finish([channel, token] { detail::channelReachedEnd(channel, token); });
}

void amplify(int ch, void* stream, int len, void*) {  // audio thread
    if (ch < 0 || ch >= kMixChannels) return;
    const float g = g_amplify[ch].load(std::memory_order_relaxed);
    if (g <= 1.0f) return;
    auto* s = static_cast<Sint16*>(stream);
    for (int i = 0, n = len / 2; i < n; ++i) {
        float v = s[i] * g;
        s[i] = static_cast<Sint16>(std::clamp(v, -32768.0f, 32767.0f));
    }
}

bool tryOpenMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // Exactly this format: the gain effect works on signed 16-bit samples, and SDL converts for the card.
    if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 2048, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void openDevice() {
    if (g_device != Device::Unopened || FrameLoop::instance().headless) return;
    bool open = tryOpenMixer();
    if (!open) {
        // Without a sound card SDL does not pick its dummy driver by itself.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        open = tryOpenMixer();
    }
    if (!open) {
        std::fprintf(stderr, "pelumara: no sound output (%s); music plays silently\n", SDL_GetError());
        g_device = Device::Silent;
        return;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&g_spec.freq, &format, &g_spec.channels);
    g_spec.format = format;
    Mix_AllocateChannels(kMixChannels);
    Mix_ChannelFinished(channelFinished);
    g_device = Device::Open;
}

bool useDevice() { return g_device == Device::Open && !FrameLoop::instance().headless; }

// --- Decoding (worker thread) ---

struct DecodeResult {
    std::vector<uint8_t> pcm;  // converted to the device's format when a device format was given
    double seconds = 0;
};

bool decodeMp3(const std::string& bytes, const DeviceSpec* device, DecodeResult& out, std::string& error) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        error = mpg123_plain_strerror(err);
        return false;
    }
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t nRates = 0;
    mpg123_rates(&rates, &nRates);
    for (size_t i = 0; i < nRates; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    long rate = 0;
    int channels = 0, encoding = 0;
    std::vector<uint8_t> pcm;
    bool ok = mpg123_open_feed(mh) == MPG123_OK &&
              mpg123_feed(mh, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == MPG123_OK;
    std::vector<unsigned char> buf(1 << 16);
    while (ok) {
        size_t got = 0;
        int r = mpg123_read(mh, buf.data(), buf.size(), &got);
        pcm.insert(pcm.end(), buf.data(), buf.data() + got);
        if (r == MPG123_NEW_FORMAT) {
            mpg123_getformat(mh, &rate, &channels, &encoding);
        } else if (r == MPG123_NEED_MORE || r == MPG123_DONE) {
            break;  // the whole file is in: the end
        } else if (r != MPG123_OK) {
            ok = false;
        }
    }
    if (!ok) error = mpg123_strerror(mh);
    mpg123_delete(mh);
    if (!ok) return false;
    if (rate <= 0 || channels <= 0 || pcm.empty()) {
        error = "no MPEG audio in it";
        return false;
    }
    const size_t frameBytes = 2 * static_cast<size_t>(channels);
    out.seconds = static_cast<double>(pcm.size() / frameBytes) / static_cast<double>(rate);
    if (!device) return true;  // the virtual output needs the length only

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(rate), device->format,
                          static_cast<Uint8>(device->channels), device->freq) < 0) {
        error = SDL_GetError();
        return false;
    }
    if (cvt.needed) {
        cvt.len = static_cast<int>(pcm.size());
        pcm.resize(pcm.size() * static_cast<size_t>(cvt.len_mult));
        cvt.buf = pcm.data();
        if (SDL_ConvertAudio(&cvt) != 0) {
            error = SDL_GetError();
            return false;
        }
        pcm.resize(static_cast<size_t>(cvt.len_cvt));
    }
    out.pcm = std::move(pcm);
    return true;
}

// --- Channels that play (main thread) ---

// Strong references, so that a channel nobody holds plays on to its end; reachable from here until then.
std::vector<std::shared_ptr<SoundChannel>>& playingChannels() {
    static auto* v = new std::vector<std::shared_ptr<SoundChannel>>;
    return *v;
}
std::weak_ptr<SoundChannel> g_current;
uint64_t g_plays = 0;
uint64_t g_nextToken = 1;

// The scenario driver's `music`: the channel started last while it plays, with its gain, and whether
// something listens for its end (the app loops a track by playing it again then); nothing playing
// reports a null track with gain 0. "plays" counts every start, replays of a loop included.
void installReporter() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    HostReports::instance().music = [] {
        Json m = Json::object();
        auto c = SoundChannel::current();
        if (c) m.set("track", c->sound()->path());
        else m.set("track", nullptr);
        m.set("gain", c ? c->gain() : 0.0);
        m.set("loops", c ? c->hasEventListener(ev::Complete) : false);
        m.set("plays", static_cast<double>(Sound::playsStarted()));
        return m;
    };
}

// Linked in with the first use of sound: the scenario driver's report is there from the start.
const bool g_reporterAtStart = (installReporter(), true);

double clampGain(double g) { return std::isnan(g) ? 0.0 : std::clamp(g, 0.0, kMaxGain); }

}  // namespace

void Sound::load(const std::string& relativePath, std::function<void(std::shared_ptr<Sound>)> loaded) {
    installReporter();
    openDevice();
    struct Job {
        std::shared_ptr<PendingWork> work;
        std::string relative, path;
        bool forDevice;
        DeviceSpec spec;
        std::function<void(std::shared_ptr<Sound>)> loaded;
    };
    auto job = std::make_shared<Job>(Job{FrameLoop::instance().startWork(), relativePath, appPath(relativePath),
                                         useDevice(), g_spec, std::move(loaded)});
    auto run = [job] {
        std::string bytes, error;
        auto decoded = std::make_shared<DecodeResult>();
        bool ok = readWholeFile(job->path, bytes, error) &&
                  decodeMp3(bytes, job->forDevice ? &job->spec : nullptr, *decoded, error);
        if (!ok) {
            reportOnce(job->path, "cannot load " + job->path + ": " + error);
            // Never completes; the callback is let go on the main thread, where its captures live.
            job->work->finish([loaded = std::move(job->loaded)] {});
            return;
        }
        job->work->finish([decoded, relative = job->relative, loaded = std::move(job->loaded)] {
            auto s = std::shared_ptr<Sound>(new Sound);
            s->path_ = relative;
            s->lengthSeconds_ = decoded->seconds;
            s->pcm_ = std::move(decoded->pcm);
            if (!s->pcm_.empty() && useDevice())
                s->chunk_ = Mix_QuickLoad_RAW(s->pcm_.data(), static_cast<Uint32>(s->pcm_.size()));
            if (loaded) loaded(s);
        });
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        run();  // no thread to be had: decode here
    }
}

Sound::~Sound() {
    if (chunk_ && SDL_WasInit(SDL_INIT_AUDIO)) Mix_FreeChunk(chunk_);
}

uint64_t Sound::playsStarted() { return g_plays; }

const char* Sound::output() {
    if (FrameLoop::instance().headless) return "virtual";
    return g_device == Device::Open ? "device" : g_device == Device::Silent ? "silent" : "unopened";
}

std::shared_ptr<SoundChannel> Sound::play(double gain) {
    installReporter();
    auto c = std::shared_ptr<SoundChannel>(new SoundChannel);
    c->sound_ = shared_from_this();
    c->gain_ = clampGain(gain);
    c->playing_ = true;
    c->token_ = g_nextToken++;
    ++g_plays;
    auto& loop = FrameLoop::instance();

    if (chunk_ && useDevice()) {
        int ch = -1;
        for (int i = 0; i < kMixChannels && ch < 0; ++i) {
            if (!g_slots[i].busy && !Mix_Playing(i)) ch = i;
        }
        if (ch >= 0) {
            g_amplify[ch].store(1.0f);
            {
                std::lock_guard<std::mutex> lock(g_slotMutex);
                Slot& s = g_slots[ch];
                s.busy = true;
                s.token = c->token_;
                s.pending = loop.startWork(0);
                s.channel = c;
            }
            c->mixChannel_ = ch;
            c->applyGain();
            Mix_UnregisterAllEffects(ch);  // channels drop their effects at every end; never stack two
            Mix_RegisterEffect(ch, amplify, nullptr, nullptr);
            if (Mix_PlayChannel(ch, chunk_, 0) < 0) {
                std::fprintf(stderr, "pelumara: cannot play %s: %s\n", path_.c_str(), Mix_GetError());
                std::shared_ptr<PendingWork> pending;
                {
                    std::lock_guard<std::mutex> lock(g_slotMutex);
                    pending = std::move(g_slots[ch].pending);
                    g_slots[ch].busy = false;
                }
                if (pending) pending->abandon();
                c->mixChannel_ = -1;
            }
        }
    }
    if (c->mixChannel_ < 0) {
        // The virtual output: the sound ends on the clock, after its length, rounded up to whole ticks.
        int64_t ticks = static_cast<int64_t>(std::ceil(lengthSeconds_ * kFrameRate - 1e-9));
        std::weak_ptr<SoundChannel> weak = c;
        uint64_t token = c->token_;
        loop.completeAt(loop.tickCount() + std::max<int64_t>(1, ticks),
                        [weak, token] { detail::channelReachedEnd(weak, token); });
    }
    playingChannels().push_back(c);
    g_current = c;
    return c;
}

std::shared_ptr<SoundChannel> SoundChannel::idle() {
    installReporter();
    auto c = std::shared_ptr<SoundChannel>(new SoundChannel);
    c->idle_ = true;
    return c;
}

std::shared_ptr<SoundChannel> SoundChannel::current() {
    auto c = g_current.lock();
    return c && c->playing_ ? c : nullptr;
}

void SoundChannel::stopAll() {
    auto all = playingChannels();
    for (auto& c : all) c->stop();
}

SoundChannel::~SoundChannel() = default;

void SoundChannel::setGain(double gain) {
    if (idle_) return;
    gain_ = clampGain(gain);
    if (playing_) applyGain();
}

void SoundChannel::applyGain() {
    if (mixChannel_ < 0) return;
    g_amplify[mixChannel_].store(static_cast<float>(std::max(1.0, gain_)));
    Mix_Volume(mixChannel_, static_cast<int>(std::lround(std::min(1.0, gain_) * MIX_MAX_VOLUME)));
}

void SoundChannel::stop() {
    if (idle_ || !playing_) return;
    auto keep = shared_from_this();
    playing_ = false;
    if (mixChannel_ >= 0) {
        std::shared_ptr<PendingWork> pending;
        {
            std::lock_guard<std::mutex> lock(g_slotMutex);
            pending = std::move(g_slots[mixChannel_].pending);
        }
        // With the pending end taken, the finish callback that halting runs finds nothing to report.
        if (pending) Mix_HaltChannel(mixChannel_);
        if (pending) pending->abandon();
    }
    release();
}

void SoundChannel::reachedEnd(uint64_t token) {
    if (!playing_ || token != token_) return;
    auto keep = shared_from_this();
    playing_ = false;
    release();
    Event e(ev::Complete);
    dispatchEvent(e);
}

void SoundChannel::release() {
    if (mixChannel_ >= 0) {
        std::lock_guard<std::mutex> lock(g_slotMutex);
        g_slots[mixChannel_].busy = false;
        g_slots[mixChannel_].pending.reset();
        mixChannel_ = -1;
    }
    auto& v = playingChannels();
    std::erase_if(v, [this](const std::shared_ptr<SoundChannel>& c) { return c.get() == this; });
}

}  // namespace rt
