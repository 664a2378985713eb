// Audio: numbered channels 1 to 32 with their own volume, sounds played once or looping with
// an optional fade-in, "any free channel", the pitch of a playing source, and one streamed
// music source. Two backends: OpenAL Soft for play, and a silent one that records its recent
// calls (and keeps channels busy for the length of their sound) for tests and headless runs.
// A sound file that is missing or unreadable gives a null Sound, and playing it does nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/timeline.h"

namespace brimble::platform {

constexpr int kChannels = 32;

struct Sound {
    int id = 0;  // 0: not loaded
    explicit operator bool() const { return id != 0; }
};

struct PlayOptions {
    int channel = 0;      // 0: the lowest free channel
    int loops = 0;        // 0: play once; -1: forever; n: n extra repeats
    double fadeInMs = 0;  // volume rises from 0 to the channel's volume over this time
    std::function<void(bool completed)> onComplete;  // true at the natural end, false when stopped
    // The scene the completion belongs to: once that scene is discarded it is never called.
    Owner owner = 0;
};

class Audio {
  public:
    virtual ~Audio() = default;
    // Paths are relative to the asset folder ("engine.wav").
    virtual Sound loadSound(const std::string& file) = 0;   // decoded whole
    virtual Sound loadStream(const std::string& file) = 0;  // read while it plays
    // Returns the channel used, 0 when nothing plays (null sound, no free channel). Playing on
    // a busy channel stops what was there first.
    virtual int play(Sound sound, const PlayOptions& options) = 0;
    virtual void stop(int channel) = 0;                      // 0: every channel
    virtual void setVolume(double volume, int channel) = 0;  // 0..1; channel 0: master
    virtual double volume(int channel) const = 0;  // as heard now: a running fade-in lowers it
    virtual int findFreeChannel() const = 0;       // 0 when all 32 are busy
    virtual bool isPlaying(int channel) const = 0;
    // On the source playing there; every play starts at pitch 1.
    virtual void setPitch(int channel, double pitch) = 0;
    // Once a frame: refills streams, ends finished channels and runs their completions.
    virtual void update(double frameMs) = 0;
    // Forgets the completions of a discarded scene; its sounds play on.
    virtual void dropOwner(Owner owner) = 0;
};

// What the silent backend saw, one record per call that reached a channel or a file.
struct AudioCall {
    std::string op;    // "load", "loadStream", "play", "stop", "volume", "pitch"
    std::string file;  // for load and play
    int channel = 0;
    int loops = 0;
    double value = 0;  // volume, pitch or fade-in time
};

class SilentAudio : public Audio {
  public:
    explicit SilentAudio(std::filesystem::path assetDir);
    ~SilentAudio() override;
    Sound loadSound(const std::string& file) override;
    Sound loadStream(const std::string& file) override;
    int play(Sound sound, const PlayOptions& options) override;
    void stop(int channel) override;
    void setVolume(double volume, int channel) override;
    double volume(int channel) const override;
    int findFreeChannel() const override;
    bool isPlaying(int channel) const override;
    void setPitch(int channel, double pitch) override;
    void update(double frameMs) override;
    void dropOwner(Owner owner) override;

    // The most recent calls, oldest first: at least the last kLogKept of them. A race sets the
    // engine's pitch every frame, so a log of every call would grow for as long as the run.
    static constexpr size_t kLogKept = 10000;
    const std::vector<AudioCall>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    double pitch(int channel) const;

  private:
    void record(AudioCall call);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<AudioCall> log_;
};

// Falls back to the silent backend (with one line on stderr) when no device opens.
std::unique_ptr<Audio> makeOpenAlAudio(const std::filesystem::path& assetDir);

}  // namespace brimble::platform
