// Race recordings: the text form of a drive (four comma-terminated values a sample: dx, dy,
// drawn rotation, speed; a race file ends with "/"), the recorder that writes the player's
// drive to "data.txt" sample by sample while the race runs, and the replay that moves the
// opponents from their sample lists.
//
// Samples 1 to 51 cover one race frame each; from then on a sample covers three frames and
// is written on frames 54, 57, 60, ... Values are cut toward minus infinity (two decimals;
// the speed to a whole number) and written as plain decimals with every digit kept.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/display.h"

namespace brimble::race {

constexpr int kOneFrameSamples = 51;

double cutTwo(double v);    // floor(v * 100) / 100
double cutWhole(double v);  // floor(v)
// Plain decimal text: no exponent, no trailing zeros, no point for a whole value.
std::string recordValue(double v);
// How many samples a race of `frames` race frames writes.
int samplesFor(int frames);

// Writes "data.txt". The race goes to a temp file beside it, which becomes "data.txt" only when
// the recording ends, so "data.txt" always holds the last complete race: a race that is left
// without its end (the scene discarded, the game killed) leaves the file before it untouched.
// A file that cannot be opened leaves the race unrecorded.
class RaceRecorder {
  public:
    // A recording still open is dropped, temp file and all.
    ~RaceRecorder();
    // Creates the temp file and takes the world group's position as the reference.
    bool open(const std::filesystem::path& file, double worldX, double worldY);
    bool recording() const { return out_ != nullptr; }
    // The end of race frame n (from 1): writes a sample when one is due.
    void frame(int n, double worldX, double worldY, double rotation, double speed);
    // Writes "/", closes and moves the race into place; only the first call acts. True when
    // this call ended the file and it now holds this race.
    bool end();
    int samplesWritten() const { return samples_; }

  private:
    std::filesystem::path file_, temp_;
    std::FILE* out_ = nullptr;
    double refX_ = 0, refY_ = 0;
    int samples_ = 0;
};

// One opponent the replay moves.
struct ReplayKart {
    platform::Obj kart;  // a sprite with the sequences "driving", "turnleft", "turnright"
    platform::Obj dot;   // its minimap dot
    const std::vector<std::string>* list = nullptr;
    // Held values of the sample being replayed.
    double dx = 0, dy = 0, rotation = 270, speed = 0;
    bool finished = false;
    double coast = 0;
};

class Replay {
  public:
    explicit Replay(platform::Display& display) : display_(display) {}
    size_t add(platform::Obj kart, platform::Obj dot, const std::vector<std::string>* list);
    ReplayKart& kart(size_t k) { return karts_[k]; }
    size_t size() const { return karts_.size(); }
    // Counted finished: it coasts out from its held dx.
    void finish(size_t k);
    // One race frame.
    void step();

  private:
    void moveKart(ReplayKart& k, double dx, double dy);
    void show(ReplayKart& k, const char* sequence);

    platform::Display& display_;
    std::vector<ReplayKart> karts_;
    size_t index_ = 0;  // 0-based position of the next sample's first value
    int frame_ = 0;
    int triple_ = 3;
};

}  // namespace brimble::race
