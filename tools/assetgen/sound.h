// The game's sounds, synthesised: the engine loop, the engine start, skid, crash, the start
// beeps, the count-up tick, the purchase chime and the menu music.
//
// Rules: every sound is computed from fixed seeds, so each run gives the same samples. The
// looping sounds (engine, music) are rendered circularly: whatever rings past the loop's end is
// added back at its start, so the last sample flows into the first with no click.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace brimble::assetgen {

struct SoundFile {
    std::vector<float> samples;  // interleaved, -1..1
    int channels = 1;
    int rate = 44100;
    std::string description;

    struct Summary {
        double seconds = 0;
        int channels = 1;
        std::string description;
    };
    Summary summary() const {
        return {static_cast<double>(samples.size()) / channels / rate, channels, description};
    }
};

struct SoundJob {
    std::string name;
    std::function<SoundFile()> make;
};

// One job per sound of the game's list, by the names the game loads.
std::vector<SoundJob> gameSoundJobs();

}  // namespace brimble::assetgen
