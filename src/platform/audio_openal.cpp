// The OpenAL Soft backend: one source per channel. Sounds are decoded whole into one buffer;
// streams are decoded a few buffers ahead while they play, and update() refills them. A
// channel's gain is its volume times the master volume times its fade-in.
//
// A sound repeated n times is the same buffer queued again as each copy is heard, and a stream
// that loops seeks back to its start, so neither leaves a gap. A channel is free again only
// when update() sees its source has stopped with nothing left to queue.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>

#include "platform/audio.h"
#include "platform/audio_channels.h"

namespace brimble::platform {

namespace {

using namespace audio_detail;

constexpr int kStreamBuffers = 4;
constexpr int kStreamFrames = 8192;  // per buffer: 0.19 s at 44.1 kHz, 0.74 s queued ahead
constexpr int kRepeatsQueued = 3;    // copies of a repeated sound queued ahead
constexpr int kMostQueued = std::max(kStreamBuffers, kRepeatsQueued);

struct Loaded {
    std::string file;
    bool stream = false;
    ALuint buffer = 0;  // sounds only; streams are opened anew by each play
};

enum class Mode { Idle, Loop, Repeat, Stream };

// What a channel's source is doing.
struct Voice {
    ALuint source = 0;
    Mode mode = Mode::Idle;
    ALuint buffer = 0;  // Repeat: the sound's buffer
    int playsLeft = 0;  // Repeat: copies still to queue
    // Stream state. The buffers are made the first time a stream plays on the channel.
    SNDFILE* file = nullptr;
    ALenum format = AL_FORMAT_MONO16;
    int channels = 1;
    int sampleRate = 0;
    int restartsLeft = 0;  // -1: forever
    bool ended = false;    // the file has given its last sample
    std::vector<ALuint> streamBuffers;
    std::vector<ALuint> freeBuffers;
};

ALenum formatFor(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

class OpenAlAudio final : public Audio {
  public:
    OpenAlAudio(std::filesystem::path assetDir, ALCdevice* device, ALCcontext* context,
                const std::array<ALuint, kChannels>& sources)
        : assetDir_(std::move(assetDir)), device_(device), context_(context) {
        for (int ch = 1; ch <= kChannels; ++ch) voices_[ch].source = sources[ch - 1];
        scratch_.resize(static_cast<size_t>(kStreamFrames) * 2);
    }

    ~OpenAlAudio() override {
        bind();
        // No completions run here: what they would touch may already be gone.
        for (int ch = 1; ch <= kChannels; ++ch) {
            Voice& v = voices_[ch];
            silence(v);
            alDeleteSources(1, &v.source);
            if (!v.streamBuffers.empty())
                alDeleteBuffers(static_cast<ALsizei>(v.streamBuffers.size()),
                                v.streamBuffers.data());
        }
        for (auto& s : sounds_)
            if (s.buffer) alDeleteBuffers(1, &s.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    Sound loadSound(const std::string& file) override {
        bind();
        std::string why;
        ALuint buffer = decodeWhole(assetDir_ / file, why);
        if (!buffer) {
            failures_.report(file, why);
            return {};
        }
        sounds_.push_back({.file = file, .stream = false, .buffer = buffer});
        return {static_cast<int>(sounds_.size())};
    }

    Sound loadStream(const std::string& file) override {
        std::string why;
        if (!probeSoundFile(assetDir_ / file, why)) {
            failures_.report(file, why);
            return {};
        }
        sounds_.push_back({.file = file, .stream = true});
        return {static_cast<int>(sounds_.size())};
    }

    int play(Sound sound, const PlayOptions& options) override {
        if (sound.id < 1 || sound.id > static_cast<int>(sounds_.size())) return 0;
        const Loaded& loaded = sounds_[sound.id - 1];
        int ch = book_.pick(options.channel);
        if (ch == 0) return 0;
        bind();
        SF_INFO info;
        SNDFILE* file = nullptr;
        if (loaded.stream) {
            // Opened before the channel is touched: a stream gone since loading plays nothing
            // and leaves what plays there alone.
            std::string why;
            file = openSoundFile(assetDir_ / loaded.file, info, why);
            if (!file) {
                failures_.report(loaded.file, why);
                return 0;
            }
        }
        std::vector<Owed> owed;
        Voice& v = voices_[ch];
        silence(v);
        book_.start(ch, sound.id, options, owed);
        int loops = book_.loops(ch);
        if (loaded.stream) {
            startStream(v, file, info, loops);
        } else if (loops < 0) {
            v.mode = Mode::Loop;
            alSourcei(v.source, AL_BUFFER, static_cast<ALint>(loaded.buffer));
            alSourcei(v.source, AL_LOOPING, AL_TRUE);
        } else {
            v.mode = Mode::Repeat;
            v.buffer = loaded.buffer;
            v.playsLeft = loops + 1;
            alSourcei(v.source, AL_LOOPING, AL_FALSE);
            queueMore(v);
        }
        alSourcef(v.source, AL_PITCH, 1.0f);
        alSourcef(v.source, AL_GAIN, static_cast<ALfloat>(book_.gain(ch)));
        alSourcePlay(v.source);
        pay(owed);
        return ch;
    }

    void stop(int channel) override {
        assert((channel == 0 || ChannelBook::valid(channel)) &&
               "stop: channel must be 0 (every channel) or 1..32");
        if (channel != 0 && !ChannelBook::valid(channel)) return;
        bind();
        std::vector<Owed> owed;
        for (int ch = 1; ch <= kChannels; ++ch) {
            if (channel != 0 && ch != channel) continue;
            if (!book_.busy(ch)) continue;
            silence(voices_[ch]);
            book_.end(ch, false, owed);
        }
        pay(owed);
    }

    void setVolume(double volume, int channel) override {
        assert((channel == 0 || ChannelBook::valid(channel)) &&
               "setVolume: channel must be 0 (master) or 1..32");
        if ((channel != 0 && !ChannelBook::valid(channel)) || !volumeArgOk(volume)) return;
        bind();
        book_.setVolume(channel, clampVolume(volume));
        for (int ch = 1; ch <= kChannels; ++ch)
            if (channel == 0 || ch == channel)
                alSourcef(voices_[ch].source, AL_GAIN, static_cast<ALfloat>(book_.gain(ch)));
    }

    double volume(int channel) const override {
        assert((channel == 0 || ChannelBook::valid(channel)) &&
               "volume: channel must be 0 (master) or 1..32");
        if (channel != 0 && !ChannelBook::valid(channel)) return 0;
        return book_.volume(channel);
    }

    int findFreeChannel() const override { return book_.lowestFree(); }

    bool isPlaying(int channel) const override { return book_.busy(channel); }

    void setPitch(int channel, double pitch) override {
        assert(ChannelBook::valid(channel) && "setPitch: channel must be 1..32");
        if (!ChannelBook::valid(channel) || !pitchArgOk(pitch)) return;
        bind();
        book_.setPitch(channel, pitch);
        alSourcef(voices_[channel].source, AL_PITCH, static_cast<ALfloat>(pitch));
    }

    void dropOwner(Owner owner) override { book_.dropOwner(owner); }

    void update(double frameMs) override {
        bind();
        book_.advance(frameArg(frameMs));
        std::vector<Owed> owed;
        for (int ch = 1; ch <= kChannels; ++ch) {
            if (!book_.busy(ch)) continue;
            Voice& v = voices_[ch];
            if (service(v)) {
                silence(v);
                book_.end(ch, true, owed);
            } else {
                alSourcef(v.source, AL_GAIN, static_cast<ALfloat>(book_.gain(ch)));
            }
        }
        pay(owed);
    }

  private:
    // Every AL call goes to the current context; more than one audio object may exist.
    void bind() const {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    ALuint decodeWhole(const std::filesystem::path& path, std::string& why) {
        SF_INFO info;
        SNDFILE* file = openSoundFile(path, info, why);
        if (!file) return 0;
        std::vector<short> samples;
        sf_count_t frames = 0;
        // Read until the decoder runs dry: an MP3's frame count is the header's estimate.
        for (;;) {
            samples.resize(static_cast<size_t>((frames + kStreamFrames) * info.channels));
            sf_count_t got =
                sf_readf_short(file, samples.data() + frames * info.channels, kStreamFrames);
            if (got <= 0) break;
            frames += got;
        }
        sf_close(file);
        if (frames == 0) {
            why = "no sound in it";
            return 0;
        }
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, formatFor(info.channels), samples.data(),
                     static_cast<ALsizei>(frames * info.channels * sizeof(short)), info.samplerate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            why = "OpenAL refused its samples";
            return 0;
        }
        return buffer;
    }

    void startStream(Voice& v, SNDFILE* file, const SF_INFO& info, int loops) {
        if (v.streamBuffers.empty()) {
            v.streamBuffers.resize(kStreamBuffers);
            alGenBuffers(kStreamBuffers, v.streamBuffers.data());
        }
        v.mode = Mode::Stream;
        v.file = file;
        v.channels = info.channels;
        v.format = formatFor(info.channels);
        v.sampleRate = info.samplerate;
        v.restartsLeft = loops;
        v.ended = false;
        v.freeBuffers = v.streamBuffers;
        alSourcei(v.source, AL_LOOPING, AL_FALSE);
        queueMore(v);
    }

    // Fills the scratch buffer with the stream's next samples, going back to the start of the
    // file while loops remain; returns the frames read.
    sf_count_t decodeNext(Voice& v) {
        sf_count_t done = 0;
        bool justRestarted = false;
        while (done < kStreamFrames) {
            sf_count_t got =
                sf_readf_short(v.file, scratch_.data() + done * v.channels, kStreamFrames - done);
            if (got > 0) {
                done += got;
                justRestarted = false;
                continue;
            }
            // Nothing right after a restart: the file went empty, looping it would spin.
            if (v.restartsLeft == 0 || justRestarted || sf_seek(v.file, 0, SEEK_SET) < 0) {
                v.ended = true;
                break;
            }
            if (v.restartsLeft > 0) --v.restartsLeft;
            justRestarted = true;
        }
        return done;
    }

    void queueMore(Voice& v) {
        if (v.mode == Mode::Repeat) {
            ALint queued = 0;
            alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
            for (; queued < kRepeatsQueued && v.playsLeft > 0; ++queued, --v.playsLeft)
                alSourceQueueBuffers(v.source, 1, &v.buffer);
        } else if (v.mode == Mode::Stream) {
            while (!v.ended && !v.freeBuffers.empty()) {
                sf_count_t frames = decodeNext(v);
                if (frames == 0) break;
                ALuint id = v.freeBuffers.back();
                v.freeBuffers.pop_back();
                alBufferData(id, v.format, scratch_.data(),
                             static_cast<ALsizei>(frames * v.channels * sizeof(short)),
                             v.sampleRate);
                alSourceQueueBuffers(v.source, 1, &id);
            }
        }
    }

    // Takes back what the source has played, queues what follows, restarts a source that ran
    // dry between two updates. True when the channel's sound has ended.
    bool service(Voice& v) {
        if (v.mode == Mode::Loop) return false;
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        while (processed > 0) {
            std::array<ALuint, kMostQueued> ids;
            ALsizei n = std::min<ALsizei>(processed, kMostQueued);
            alSourceUnqueueBuffers(v.source, n, ids.data());
            if (v.mode == Mode::Stream)
                v.freeBuffers.insert(v.freeBuffers.end(), ids.begin(), ids.begin() + n);
            processed -= n;
        }
        queueMore(v);
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return false;
        ALint queued = 0;
        alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
        if (queued == 0) return true;
        alSourcePlay(v.source);
        return false;
    }

    void silence(Voice& v) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        if (v.file) sf_close(v.file);
        v.file = nullptr;
        v.mode = Mode::Idle;
        v.buffer = 0;
        v.playsLeft = 0;
        v.freeBuffers = v.streamBuffers;
    }

    std::filesystem::path assetDir_;
    ALCdevice* device_;
    ALCcontext* context_;
    std::vector<Loaded> sounds_;               // Sound id n is sounds_[n - 1]
    std::array<Voice, kChannels + 1> voices_;  // [0] unused: channels count from 1
    std::vector<short> scratch_;
    ChannelBook book_;
    LoadFailures failures_;
};

std::unique_ptr<Audio> silentInstead(const std::filesystem::path& assetDir, const char* why) {
    std::fprintf(stderr, "audio: %s; the game plays without sound\n", why);
    return std::make_unique<SilentAudio>(assetDir);
}

}  // namespace

std::unique_ptr<Audio> makeOpenAlAudio(const std::filesystem::path& assetDir) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return silentInstead(assetDir, "no sound device could be opened");
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return silentInstead(assetDir, "the sound device refused a context");
    }
    std::array<ALuint, kChannels> sources{};
    alGetError();
    alGenSources(kChannels, sources.data());
    if (alGetError() != AL_NO_ERROR) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        return silentInstead(assetDir, "the sound device has too few voices");
    }
    return std::make_unique<OpenAlAudio>(assetDir, device, context, sources);
}

}  // namespace brimble::platform
