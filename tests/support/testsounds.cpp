/*
 * Writes one and the same half-second mono sine tone under every listed name, stopping with an
 * exception at the first file that cannot be opened.
 */
#include "support/testsounds.h"

#include <sndfile.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace brimble::test {

void writeTestSounds(const std::filesystem::path& dir) {
    constexpr int kRate = 22050;
    for (const char* name : {"engine.wav", "enginestart.mp3", "music.wav", "skid.mp3", "crash.mp3",
                             "highbeep.mp3", "lowbeep.mp3", "beep.mp3", "caching.mp3"}) {
        // WAV content whatever the name: the decoder goes by the content.
        SF_INFO info{.frames = 0,
                     .samplerate = kRate,
                     .channels = 1,
                     .format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                     .sections = 0,
                     .seekable = 0};
        SNDFILE* f = sf_open((dir / name).c_str(), SFM_WRITE, &info);
        if (!f) throw std::runtime_error("cannot write " + (dir / name).string());
        std::vector<short> tone(kRate / 2);
        // 0.05 radians a sample at 22050 samples a second is about 175 Hz; the peak of 8000 is
        // about a quarter of the 16-bit range.
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<short>(8000 * std::sin(static_cast<double>(i) * 0.05));
        sf_write_short(f, tone.data(), static_cast<sf_count_t>(tone.size()));
        // Closing also completes the WAV header with the final length.
        sf_close(f);
    }
}

}  // namespace brimble::test
