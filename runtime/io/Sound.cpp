#include "runtime/io/Sound.h"

#include <SDL.h>
#include <dlfcn.h>
#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "runtime/Runtime.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/io/LoadWorker.h"
#include "runtime/util/Files.h"
#include "runtime/util/Report.h"

namespace rt {

namespace {

constexpr double kMaxGain = 1.5;
constexpr int kDeviceFrames = 2048;  // one buffer of the device: about 46 ms
constexpr size_t kDecodeFrames = 1152;  // decoded at a time: one MPEG frame

double clampGain(double g) { return std::isnan(g) ? 0.0 : std::clamp(g, 0.0, kMaxGain); }

// --- Decoding an MP3 held in memory ---

struct MemoryFile {
    std::shared_ptr<const std::string> bytes;
    size_t pos = 0;
};

mpg123_ssize_t readMemory(void* handle, void* buf, size_t n) {
    auto* f = static_cast<MemoryFile*>(handle);
    const size_t k = std::min(n, f->bytes->size() - f->pos);
    std::memcpy(buf, f->bytes->data() + f->pos, k);
    f->pos += k;
    return static_cast<mpg123_ssize_t>(k);
}

off_t seekMemory(void* handle, off_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(handle);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(f->pos)
                                                                   : static_cast<off_t>(f->bytes->size());
    const off_t to = base + offset;
    if (to < 0 || to > static_cast<off_t>(f->bytes->size())) return -1;
    f->pos = static_cast<size_t>(to);
    return to;
}

// A decoder that gives the output's format whatever the file's: stereo at the output's rate, without the
// encoder's delay and padding, so that a track's decoded samples are exactly the samples it was made of.
mpg123_handle* openDecoder(MemoryFile& file, std::string& error) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        error = mpg123_plain_strerror(err);
        return nullptr;
    }
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_STEREO, 0);
    mpg123_param(mh, MPG123_FORCE_RATE, SoundOutput::kRate, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, SoundOutput::kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    file.pos = 0;
    if (mpg123_replace_reader_handle(mh, readMemory, seekMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &file) != MPG123_OK) {
        error = mpg123_strerror(mh);
        mpg123_delete(mh);
        return nullptr;
    }
    return mh;
}

// On a worker thread: the decoded length, and whether the file decodes at all. Only the frame headers are
// read for the length; the first second is decoded to tell an MP3 from other bytes.
bool probe(const std::shared_ptr<const std::string>& bytes, double& seconds, std::string& error) {
    MemoryFile file{bytes};
    mpg123_handle* mh = openDecoder(file, error);
    if (!mh) return false;
    bool ok = mpg123_scan(mh) == MPG123_OK;
    const off_t frames = ok ? mpg123_length(mh) : 0;
    std::vector<int16_t> pcm(kDecodeFrames * SoundOutput::kChannels);
    size_t decoded = 0;
    while (ok && decoded < static_cast<size_t>(SoundOutput::kRate)) {
        size_t got = 0;
        const int r = mpg123_read(mh, pcm.data(), pcm.size() * sizeof(int16_t), &got);
        decoded += got / (SoundOutput::kChannels * sizeof(int16_t));
        if (r == MPG123_DONE) break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) ok = false;
    }
    if (!ok) error = mpg123_strerror(mh);
    mpg123_delete(mh);
    if (ok && (frames <= 0 || decoded == 0)) {
        error = "no MPEG audio in it";
        ok = false;
    }
    if (ok) seconds = static_cast<double>(frames) / SoundOutput::kRate;
    return ok;
}

}  // namespace

// --- One play's decoder, mixed on the device's thread ---

struct SoundStream {
    SoundStream() = default;
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;
    ~SoundStream() {
        if (mh) mpg123_delete(mh);
    }

    // Adds the next `frames` frames to `sum`, going on from the start at the end; true when the end was
    // passed. A decoder that fails falls silent for good.
    bool mixInto(float* sum, size_t frames);
    // Heads for `to` over `frames` frames from the gain reached so far; 0 frames: over the next buffer.
    void rampTo(float to, size_t frames);
    // Fallen silent after a stop: the mixing drops it.
    bool gone() const { return leaving && ramp == 0 && applied == 0; }

    const Sound* sound = nullptr;  // which sound it plays: a replay of it from the end's Complete takes it over
    MemoryFile file;
    mpg123_handle* mh = nullptr;
    std::vector<int16_t> pcm;
    float gain = 0;     // wanted
    float applied = 0;  // reached at the last frame mixed
    // The glide from `from` to `gain`: `ramp` frames long (0: none under way), `rampDone` of them mixed.
    float from = 0;
    size_t ramp = 0, rampDone = 0;
    bool leaving = false;  // stopped: falling to silence
    bool failed = false;
    // The report of the next end, taken by whichever comes first: the end or a stop.
    std::shared_ptr<PendingWork> end;
    std::weak_ptr<SoundChannel> channel;
    uint64_t token = 0;
};

void SoundStream::rampTo(float to, size_t frames) {
    from = applied;
    gain = to;
    ramp = frames;
    rampDone = 0;
}

bool SoundStream::mixInto(float* sum, size_t frames) {
    constexpr size_t kFrameBytes = SoundOutput::kChannels * sizeof(int16_t);
    // A change of gain without a length of its own glides over this buffer.
    if (ramp == 0 && applied != gain) rampTo(gain, frames);
    // Once silent after a stop, nothing more of it is decoded.
    if (leaving) frames = std::min(frames, ramp - rampDone);
    bool ended = false;
    int emptyReads = 0;
    size_t done = 0;
    while (done < frames && !failed) {
        size_t bytes = 0;
        const size_t want = std::min(frames - done, kDecodeFrames);
        const int r = mpg123_read(mh, pcm.data(), want * kFrameBytes, &bytes);
        const size_t got = bytes / kFrameBytes;
        for (size_t i = 0; i < got; ++i) {
            if (ramp > 0) {
                ++rampDone;
                applied = rampDone == ramp ? gain
                                           : from + (gain - from) * static_cast<float>(rampDone) / static_cast<float>(ramp);
                if (rampDone == ramp) ramp = rampDone = 0;
            }
            for (int c = 0; c < SoundOutput::kChannels; ++c)
                sum[(done + i) * SoundOutput::kChannels + c] += applied * pcm[i * SoundOutput::kChannels + c];
        }
        done += got;
        emptyReads = got ? 0 : emptyReads + 1;
        if (r == MPG123_DONE) {
            // Straight on from the start: a fresh open gives the very samples of the first time round.
            ended = true;
            mpg123_close(mh);
            file.pos = 0;
            if (mpg123_open_handle(mh, &file) != MPG123_OK) failed = true;
        } else if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
            failed = true;
        }
        if (emptyReads > 4) failed = true;  // nothing comes out however often it is asked
    }
    if (failed && leaving) ramp = rampDone = 0, applied = 0;  // nothing more to fall from
    return ended;
}

// --- The output ---

SoundOutput::~SoundOutput() { shutDown(); }

// "plays" counts every start, replays of a loop included; "loops" says whether something listens for the
// channel's end (the app loops a track by playing it again then).
Json SoundOutput::report() const {
    Json m = Json::object();
    auto c = current_.lock();
    if (c && !c->playing()) c.reset();
    if (c) m.set("track", c->sound()->path());
    else m.set("track", nullptr);
    m.set("gain", c ? c->gain() : 0.0);
    m.set("loops", c ? c->hasEventListener(ev::Complete) : false);
    m.set("plays", static_cast<double>(plays_));
    return m;
}

namespace {

// The class-level calls the app makes with no runtime at hand.
SoundOutput& currentOutput() { return Runtime::current().sound(); }

void deviceWantsMore(void* self, Uint8* stream, int len) {  // the device's thread
    static_cast<SoundOutput*>(self)->mix(reinterpret_cast<int16_t*>(stream),
                                         static_cast<size_t>(len) / (SoundOutput::kChannels * sizeof(int16_t)));
}

// ALSA, tried by SDL where no sound server runs, writes a dozen lines of its own to standard error when
// there is no sound card. The one line the user gets says that music is off: ALSA's are silenced, in the very
// library SDL loads (same name, so the same copy), before SDL loads it.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
#if defined(__linux__) && !defined(__ANDROID__)
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);  // kept for the process: SDL holds it too
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(quietAlsa);
#endif
}

uint32_t tryOpenDevice(void* self) {
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec want{};
    want.freq = SoundOutput::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = SoundOutput::kChannels;
    want.samples = kDeviceFrames;
    want.callback = deviceWantsMore;
    want.userdata = self;
    // No changes allowed: SDL converts to what the card takes, and the mix stays in one format.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (dev == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    SDL_PauseAudioDevice(dev, 0);
    return dev;
}
}  // namespace

bool SoundOutput::headless() const { return loop_.headless; }

void SoundOutput::openDevice() {
    if (mode_ != Mode::Unopened || headless()) return;
    device_ = tryOpenDevice(this);
    if (!device_) {
        // Without a sound card SDL does not pick its dummy driver by itself: the music keeps its time there.
        reportOnce("sound device", std::string("no sound device (") + SDL_GetError() + "); music is off");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        device_ = tryOpenDevice(this);
    }
    if (!device_) {
        mode_ = Mode::Silent;
        return;
    }
    mode_ = Mode::Device;
}

void SoundOutput::pullByHand() {
    shutDown();
    mode_ = Mode::Pulled;
}

void SoundOutput::stopPlaying() {
    auto all = playing_;  // each stop takes its channel out of the list
    for (auto& c : all) c->stop();
}

void SoundOutput::shutDown() {
    stopPlaying();
    answering_.reset();
    if (device_) {
        SDL_CloseAudioDevice(device_);  // waits for a buffer being mixed
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = 0;
    }
    {
        std::lock_guard<std::mutex> lock(mixMutex_);
        streams_.clear();
    }
    mode_ = Mode::Unopened;
}

const char* SoundOutput::name() const {
    if (headless()) return "virtual";
    switch (mode_) {
        case Mode::Device: return "device";
        case Mode::Silent: return "silent";
        case Mode::Pulled: return "pulled";
        case Mode::Unopened: break;
    }
    return "unopened";
}

bool SoundOutput::streaming() const {
    return !headless() && (mode_ == Mode::Device || mode_ == Mode::Pulled);
}

void SoundOutput::mix(int16_t* out, size_t frames) {
    const size_t n = frames * kChannels;
    std::lock_guard<std::mutex> lock(mixMutex_);
    if (sum_.size() < n) sum_.resize(n);
    std::fill_n(sum_.begin(), n, 0.0f);
    // The streams that have fallen silent are dropped once this buffer is mixed.
    std::vector<std::shared_ptr<SoundStream>> gone;
    for (auto& s : streams_) {
        const bool ended = s->mixInto(sum_.data(), frames);
        if (s->gone()) gone.push_back(s);
        if (!ended || !s->end) continue;
        // Only a weak reference crosses threads: nothing of the app can be destroyed here.
        auto end = std::move(s->end);
        end->finish([channel = s->channel, token = s->token] {
            if (auto c = channel.lock()) c->reachedEnd(token);
        });
    }
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::clamp(std::lrint(sum_[i]), -32768L, 32767L));
    for (auto& s : gone) std::erase(streams_, s);
}

void SoundOutput::addStream(const std::shared_ptr<SoundStream>& s) {
    std::lock_guard<std::mutex> lock(mixMutex_);
    streams_.push_back(s);
}

void SoundOutput::removeStream(const std::shared_ptr<SoundStream>& s) {
    std::shared_ptr<PendingWork> end;
    {
        std::lock_guard<std::mutex> lock(mixMutex_);
        end = std::move(s->end);
        s->leaving = true;
        s->rampTo(0, kRampFrames);
    }
    if (end) end->abandon();
}

void SoundOutput::setGain(SoundStream& s, double gain) {
    std::lock_guard<std::mutex> lock(mixMutex_);
    s.rampTo(static_cast<float>(gain), 0);
}

// --- Sounds ---

void Sound::load(const std::string& relativePath, std::function<void(std::shared_ptr<Sound>)> loaded) {
    load(Runtime::current(), relativePath, std::move(loaded));
}

void Sound::load(Runtime& rt, const std::string& relativePath, std::function<void(std::shared_ptr<Sound>)> loaded) {
    SoundOutput& out = rt.sound();
    out.openDevice();
    rt.loader().submit(rt.loop().startWork(), [&out, relativePath, path = rt.appPath(relativePath),
                                               loaded = std::move(loaded)]() mutable -> std::function<void()> {
        auto bytes = std::make_shared<std::string>();
        std::string error;
        double seconds = 0;
        if (!readWholeFile(path, *bytes, error) || !probe(bytes, seconds, error)) {
            reportOnce(path, "cannot load " + path + ": " + error);
            return {};
        }
        return [&out, bytes, seconds, relativePath, loaded = std::move(loaded)] {
            auto s = std::shared_ptr<Sound>(new Sound(out));
            s->path_ = relativePath;
            s->lengthSeconds_ = seconds;
            s->mp3_ = bytes;
            if (loaded) loaded(s);
        };
    });
}

uint64_t Sound::playsStarted() { return currentOutput().plays_; }

const char* Sound::output() { return currentOutput().name(); }

std::shared_ptr<SoundChannel> Sound::play(double gain) {
    SoundOutput& out = out_;
    FrameLoop& loop = out.loop_;
    auto c = std::shared_ptr<SoundChannel>(new SoundChannel);
    c->out_ = &out;
    c->sound_ = shared_from_this();
    c->gain_ = clampGain(gain);
    c->playing_ = true;
    c->token_ = out.nextToken_++;
    ++out.plays_;

    if (mp3_ && out.streaming()) {
        // The stream becomes this play's: its end is reported to this channel.
        auto takeFor = [&](SoundStream& s) {
            s.channel = c;
            s.token = c->token_;
            s.end = loop.startWork(0);
            s.rampTo(static_cast<float>(c->gain_), 0);
        };
        std::shared_ptr<SoundStream> s;
        if (out.answering_ && out.answering_->sound == this) s = std::move(out.answering_);
        if (s) {
            // The replay of a loop: the stream has already gone on from the start.
            std::lock_guard<std::mutex> lock(out.mixMutex_);
            if (s->failed) s.reset();
            else takeFor(*s);
        }
        if (!s) {
            s = std::make_shared<SoundStream>();
            s->sound = this;
            s->file.bytes = mp3_;
            std::string error;
            s->mh = openDecoder(s->file, error);
            if (s->mh) {
                s->pcm.resize(kDecodeFrames * SoundOutput::kChannels);
                takeFor(*s);
                s->rampTo(s->gain, SoundOutput::kRampFrames);  // in from silence
                out.addStream(s);
            } else {
                rt::report("cannot play " + path_ + ": " + error);
                s.reset();
            }
        }
        c->stream_ = std::move(s);
    }
    if (!c->stream_) {
        // The virtual output: the sound ends on the clock, after its length, rounded up to whole ticks.
        const int64_t ticks = static_cast<int64_t>(std::ceil(lengthSeconds_ * loop.frameRate() - 1e-9));
        std::weak_ptr<SoundChannel> weak = c;
        loop.completeAt(loop.tickCount() + std::max<int64_t>(1, ticks), [weak, token = c->token_] {
            if (auto ch = weak.lock()) ch->reachedEnd(token);
        });
    }
    out.playing_.push_back(c);
    out.current_ = c;
    return c;
}

// --- Channels ---

std::shared_ptr<SoundChannel> SoundChannel::idle() {
    auto c = std::shared_ptr<SoundChannel>(new SoundChannel);
    c->idle_ = true;
    return c;
}

std::shared_ptr<SoundChannel> SoundChannel::current() {
    auto c = currentOutput().current_.lock();
    return c && c->playing_ ? c : nullptr;
}

void SoundChannel::stopAll() { currentOutput().stopPlaying(); }

SoundChannel::~SoundChannel() = default;

void SoundChannel::setGain(double gain) {
    if (idle_) return;
    gain_ = clampGain(gain);
    if (playing_ && stream_) out_->setGain(*stream_, gain_);
}

void SoundChannel::stop() {
    if (idle_ || !playing_) return;
    auto keep = shared_from_this();
    playing_ = false;
    if (stream_) out_->removeStream(stream_);
    stream_.reset();
    release();
}

void SoundChannel::reachedEnd(uint64_t token) {
    if (!playing_ || token != token_) return;
    auto keep = shared_from_this();
    SoundOutput& out = *out_;
    playing_ = false;
    // While the end is dispatched, a replay of this sound takes over the stream that runs on.
    auto stream = std::move(stream_);
    out.answering_ = stream;
    release();
    Event e(ev::Complete);
    dispatchEvent(e);
    if (stream && out.answering_ == stream) {
        out.answering_.reset();
        out.removeStream(stream);  // nobody played it again: the run-on is cut
    }
}

void SoundChannel::release() {
    auto& v = out_->playing_;
    std::erase_if(v, [this](const std::shared_ptr<SoundChannel>& c) { return c.get() == this; });
}

}  // namespace rt
