// What both audio backends share: the channel book (which channel is busy with what, its volume,
// fade-in and pitch, and the completion owed to the game) and the sound-file helpers. Internal
// to the platform layer; the game sees only audio.h.
//
// Rules: channel numbers outside 1..32 are a programming error (asserted, then ignored); a
// completion is never run while the book is half-changed: every call gathers what it owes and
// pays after the audio state is settled, so a completion may safely play or stop anything.
#pragma once

#include <sndfile.h>

#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace brimble::platform::audio_detail {

using Completion = std::function<void(bool completed)>;

struct Owed {
    Completion fn;
    bool completed = false;
};
void pay(std::vector<Owed>& owed);

// Frame times are multiples of 1000/30 ms; a sound due to end "at" a frame must not miss it
// by a rounding error.
constexpr double kSlackMs = 1e-6;

class ChannelBook {
  public:
    static bool valid(int channel) { return channel >= 1 && channel <= kChannels; }

    // The requested channel, or the lowest free one for 0; 0 when there is none.
    int pick(int requested) const;
    int lowestFree() const;
    bool busy(int channel) const { return valid(channel) && slots_[channel].busy; }
    int sound(int channel) const { return slots_[channel].sound; }
    int loops(int channel) const { return slots_[channel].loops; }
    double elapsedMs(int channel) const { return slots_[channel].elapsedMs; }

    // Takes the channel for a new sound; what played there is owed a "stopped".
    void start(int channel, int sound, const PlayOptions& options, std::vector<Owed>& owed);
    void end(int channel, bool completed, std::vector<Owed>& owed);
    void advance(double frameMs);
    void dropOwner(Owner owner);

    void setVolume(int channel, double volume);  // channel 0: master
    // What the channel plays at now: its volume times a running fade-in (master for 0).
    double volume(int channel) const;
    double gain(int channel) const { return volume(channel) * slots_[0].volume; }
    void setPitch(int channel, double pitch) { slots_[channel].pitch = pitch; }
    double pitch(int channel) const { return slots_[channel].pitch; }

  private:
    struct Slot {
        bool busy = false;
        int sound = 0;
        int loops = 0;
        double fadeInMs = 0;
        double elapsedMs = 0;
        double volume = 1;
        double pitch = 1;
        Completion onComplete;
        Owner owner = 0;
    };
    std::array<Slot, kChannels + 1> slots_;  // [0] holds the master volume only
};

// Argument clean-up shared by both backends, so they agree on odd input.
bool volumeArgOk(double volume);  // NaN is ignored; the rest is clamped to 0..1
double clampVolume(double volume);
bool pitchArgOk(double pitch);  // only a finite pitch above 0 can be played
double frameArg(double frameMs);

struct SoundFileInfo {
    long long frames = 0;
    int sampleRate = 0;
    int channels = 0;
    double lengthMs() const { return 1000.0 * static_cast<double>(frames) / sampleRate; }
};

// Opens a sound file for decoding (samples clipped, not wrapped, when read as short); null
// (with the reason) when it is missing, not a sound libsndfile decodes, empty, or of more than
// two channels.
SNDFILE* openSoundFile(const std::filesystem::path& path, SF_INFO& info, std::string& why);
std::optional<SoundFileInfo> probeSoundFile(const std::filesystem::path& path, std::string& why);

// Debug builds say once per file that it could not be loaded; release builds stay quiet.
class LoadFailures {
  public:
    void report(const std::string& file, const std::string& why);

  private:
    std::set<std::string> reported_;
};

}  // namespace brimble::platform::audio_detail
