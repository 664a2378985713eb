// The channel book both backends keep, the sound-file helpers, and the silent backend: it
// plays nothing and opens no device, but keeps each channel busy for its sound's length (read
// from the file's header) on the clock that update() advances, so headless runs behave like
// the real thing, deterministically.
#include "platform/audio.h"

#include <sndfile.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/audio_channels.h"

namespace brimble::platform {

namespace audio_detail {

void pay(std::vector<Owed>& owed) {
    // Moved out first: a completion may call back into the audio and owe more.
    std::vector<Owed> due = std::move(owed);
    // A moved-from vector may hold anything, so it is emptied before completions run.
    owed.clear();
    for (auto& o : due)
        if (o.fn) o.fn(o.completed);
}

// A valid channel is returned even when busy; start() then ends what plays there. In release
// builds a bad number becomes 0, which play() treats as nothing to play.
int ChannelBook::pick(int requested) const {
    if (requested == 0) return lowestFree();
    assert(valid(requested) && "play: channel must be 0 (any free) or 1..32");
    return valid(requested) ? requested : 0;
}

int ChannelBook::lowestFree() const {
    for (int ch = 1; ch <= kChannels; ++ch)
        if (!slots_[ch].busy) return ch;
    return 0;
}

void ChannelBook::start(int channel, int sound, const PlayOptions& options,
                        std::vector<Owed>& owed) {
    // Must come first: it moves the old completion into owed before the new one overwrites it. The
    // channel's volume is left alone, so it carries over to the next sound.
    end(channel, false, owed);
    Slot& s = slots_[channel];
    s.busy = true;
    s.sound = sound;
    s.loops = options.loops < 0 ? -1 : options.loops;
    // A NaN or infinite fade counts as none, so volume() divides only by a finite time above 0.
    s.fadeInMs = std::isfinite(options.fadeInMs) ? std::max(0.0, options.fadeInMs) : 0.0;
    s.elapsedMs = 0;
    // A channel's pitch belongs to what plays there: the engine's pitch must not carry over to
    // the next sound that lands on its channel.
    s.pitch = 1;
    s.onComplete = options.onComplete;
    s.owner = options.owner;
}

// Owner 0 means no owner, so passing it clears nothing. The slot stays busy, and when its sound
// ends pay() skips the empty completion.
void ChannelBook::dropOwner(Owner owner) {
    for (Slot& s : slots_)
        if (owner != 0 && s.owner == owner) s.onComplete = nullptr;
}

// An idle channel owes nothing, so ending it twice cannot run a completion twice. Volume and pitch
// stay; start() resets the pitch.
void ChannelBook::end(int channel, bool completed, std::vector<Owed>& owed) {
    Slot& s = slots_[channel];
    if (!s.busy) return;
    owed.push_back({std::move(s.onComplete), completed});
    s.onComplete = nullptr;
    s.busy = false;
    s.sound = 0;
    s.loops = 0;
    s.fadeInMs = 0;
    s.elapsedMs = 0;
}

void ChannelBook::advance(double frameMs) {
    for (int ch = 1; ch <= kChannels; ++ch)
        if (slots_[ch].busy) slots_[ch].elapsedMs += frameMs;
}

void ChannelBook::setVolume(int channel, double volume) {
    slots_[channel].volume = volume;
}

double ChannelBook::volume(int channel) const {
    const Slot& s = slots_[channel];
    if (channel == 0 || !s.busy || s.fadeInMs <= 0) return s.volume;
    // With volume 0.8 and a fade of 2000 ms, 500 ms in gives 0.8 * 0.25 = 0.2; past 2000 ms the
    // factor stays at 1.
    return s.volume * std::min(1.0, s.elapsedMs / s.fadeInMs);
}

bool volumeArgOk(double volume) {
    return !std::isnan(volume);
}
// NaN must be turned away by volumeArgOk() first, since it compares false with both bounds.
// Infinities pass that test and end up at 0 or 1 here.
double clampVolume(double volume) {
    return std::clamp(volume, 0.0, 1.0);
}
bool pitchArgOk(double pitch) {
    return std::isfinite(pitch) && pitch > 0;
}
// A negative or non-finite frame time counts as 0, so a channel's clock never runs backwards.
double frameArg(double frameMs) {
    return std::isfinite(frameMs) ? std::max(0.0, frameMs) : 0.0;
}

// On success the caller owns the handle and must close it with sf_close.
SNDFILE* openSoundFile(const std::filesystem::path& path, SF_INFO& info, std::string& why) {
    // libsndfile wants the format field zero when a file is opened for reading.
    info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // There is no handle after a failed open, so the reason is asked for with null.
        why = sf_strerror(nullptr);
        return nullptr;
    }
    // Refusing a sample rate of 0 also keeps lengthMs() from dividing by it.
    if (info.frames <= 0 || info.samplerate <= 0) {
        why = "no sound in it";
    } else if (info.channels < 1 || info.channels > 2) {
        why = "only mono and stereo sounds are played";
    } else {
        // Decoded MP3 and float WAV can overshoot full scale; wrapped samples would crackle.
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        return file;
    }
    sf_close(file);
    return nullptr;
}

std::optional<SoundFileInfo> probeSoundFile(const std::filesystem::path& path, std::string& why) {
    SF_INFO info;
    SNDFILE* file = openSoundFile(path, info, why);
    if (!file) return std::nullopt;
    sf_close(file);
    return SoundFileInfo{
        .frames = info.frames, .sampleRate = info.samplerate, .channels = info.channels};
}

void LoadFailures::report([[maybe_unused]] const std::string& file,
                          [[maybe_unused]] const std::string& why) {
#ifndef NDEBUG
    if (reported_.insert(file).second)
        std::fprintf(stderr, "audio: sound \"%s\" not loaded: %s\n", file.c_str(), why.c_str());
#endif
}

}  // namespace audio_detail

using namespace audio_detail;

struct SilentAudio::Impl {
    struct Loaded {
        std::string file;
        double lengthMs = 0;
    };
    std::filesystem::path assetDir;
    std::vector<Loaded> sounds;  // Sound id n is sounds[n - 1]
    ChannelBook book;
    LoadFailures failures;

    // The pointer goes into sounds, so it holds only until the next load grows the vector.
    const Loaded* find(Sound sound) const {
        if (sound.id < 1 || sound.id > static_cast<int>(sounds.size())) return nullptr;
        return &sounds[sound.id - 1];
    }

    // A failed load adds no entry and uses up no id; loading the same file twice gives two ids.
    Sound load(const std::string& file) {
        std::string why;
        auto info = probeSoundFile(assetDir / file, why);
        if (!info) {
            failures.report(file, why);
            return {};
        }
        sounds.push_back({file, info->lengthMs()});
        return {static_cast<int>(sounds.size())};
    }

    // Total time a play keeps its channel busy; a sound looping forever never frees it.
    double playMs(int channel) const {
        int loops = book.loops(channel);
        if (loops < 0) return std::numeric_limits<double>::infinity();
        // Call this only for a busy channel: end() sets the sound to 0, which would index before
        // the first entry. A 1500 ms sound with loops 2 lasts 1500 * 3 = 4500 ms.
        return sounds[book.sound(channel) - 1].lengthMs * (loops + 1);
    }
};

SilentAudio::SilentAudio(std::filesystem::path assetDir) : impl_(std::make_unique<Impl>()) {
    impl_->assetDir = std::move(assetDir);
}

SilentAudio::~SilentAudio() = default;

// When the log holds 20000 calls the oldest 10000 go, and the new one makes 10001.
void SilentAudio::record(AudioCall call) {
    // Dropped a half at a time, so a call costs no more than a push on average.
    if (log_.size() >= 2 * kLogKept)
        log_.erase(log_.begin(), log_.end() - static_cast<std::ptrdiff_t>(kLogKept));
    log_.push_back(std::move(call));
}

Sound SilentAudio::loadSound(const std::string& file) {
    // Recorded before the attempt, so files that fail to load are in the log too.
    record({.op = "load", .file = file});
    return impl_->load(file);
}

Sound SilentAudio::loadStream(const std::string& file) {
    record({.op = "loadStream", .file = file});
    return impl_->load(file);
}

int SilentAudio::play(Sound sound, const PlayOptions& options) {
    const Impl::Loaded* loaded = impl_->find(sound);
    if (!loaded) return 0;
    int ch = impl_->book.pick(options.channel);
    if (ch == 0) return 0;
    std::vector<Owed> owed;
    impl_->book.start(ch, sound.id, options, owed);
    record({.op = "play",
            .file = loaded->file,
            .channel = ch,
            .loops = impl_->book.loops(ch),
            .value = options.fadeInMs});
    // Paid last: a completion may load a sound, which could leave loaded dangling, or play on this
    // very channel.
    pay(owed);
    return ch;
}

void SilentAudio::stop(int channel) {
    assert((channel == 0 || ChannelBook::valid(channel)) &&
           "stop: channel must be 0 (every channel) or 1..32");
    if (channel != 0 && !ChannelBook::valid(channel)) return;
    // One record per call, even for channel 0 or a channel that is already idle.
    record({.op = "stop", .channel = channel});
    std::vector<Owed> owed;
    for (int ch = 1; ch <= kChannels; ++ch)
        if (channel == 0 || ch == channel) impl_->book.end(ch, false, owed);
    pay(owed);
}

void SilentAudio::setVolume(double volume, int channel) {
    assert((channel == 0 || ChannelBook::valid(channel)) &&
           "setVolume: channel must be 0 (master) or 1..32");
    if ((channel != 0 && !ChannelBook::valid(channel)) || !volumeArgOk(volume)) return;
    volume = clampVolume(volume);
    impl_->book.setVolume(channel, volume);
    record({.op = "volume", .channel = channel, .value = volume});
}

double SilentAudio::volume(int channel) const {
    assert((channel == 0 || ChannelBook::valid(channel)) &&
           "volume: channel must be 0 (master) or 1..32");
    if (channel != 0 && !ChannelBook::valid(channel)) return 0;
    // The master volume is not multiplied in; ask for channel 0 to get it.
    return impl_->book.volume(channel);
}

int SilentAudio::findFreeChannel() const {
    return impl_->book.lowestFree();
}

bool SilentAudio::isPlaying(int channel) const {
    return impl_->book.busy(channel);
}

// Pitch does not change how long the channel stays busy, as playMs() ignores it. Set on an idle
// channel, it is lost when the next play resets it to 1.
void SilentAudio::setPitch(int channel, double pitch) {
    assert(ChannelBook::valid(channel) && "setPitch: channel must be 1..32");
    if (!ChannelBook::valid(channel) || !pitchArgOk(pitch)) return;
    impl_->book.setPitch(channel, pitch);
    record({.op = "pitch", .channel = channel, .value = pitch});
}

double SilentAudio::pitch(int channel) const {
    assert(ChannelBook::valid(channel) && "pitch: channel must be 1..32");
    return ChannelBook::valid(channel) ? impl_->book.pitch(channel) : 1.0;
}

// Time moves on before the check, so a 100 ms sound started between updates ends in the third one
// at 1000/30 ms a frame. Completions wait until every channel has been checked, so a sound they
// start gets no time from this frame.
void SilentAudio::update(double frameMs) {
    impl_->book.advance(frameArg(frameMs));
    std::vector<Owed> owed;
    for (int ch = 1; ch <= kChannels; ++ch)
        if (impl_->book.busy(ch) && impl_->book.elapsedMs(ch) + kSlackMs >= impl_->playMs(ch))
            impl_->book.end(ch, true, owed);
    pay(owed);
}

void SilentAudio::dropOwner(Owner owner) {
    impl_->book.dropOwner(owner);
}

}  // namespace brimble::platform
