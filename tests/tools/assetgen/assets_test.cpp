// The build's asset folder holds every picture and sound of the game's asset list, at the size
// the list gives, and the sounds are real files of the right length that loop where they must.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shell/assets.h"

namespace {

namespace fs = std::filesystem;
using brimble::shell::gameImages;
using brimble::shell::gameSounds;

const fs::path kAssets = BRIMBLE_ASSET_DIR;

TEST(GeneratedAssets, EveryPictureTheGameLoadsExistsAtItsListedSize) {
    ASSERT_FALSE(gameImages().empty());
    for (const auto& a : gameImages()) {
        SCOPED_TRACE(a.name);
        fs::path p = kAssets / a.name;
        ASSERT_TRUE(fs::exists(p)) << "missing; rebuild the assets target";
        int w = 0, h = 0, channels = 0;
        ASSERT_TRUE(stbi_info(p.c_str(), &w, &h, &channels)) << "not a readable picture";
        EXPECT_EQ(w, a.pixelWidth());
        EXPECT_EQ(h, a.pixelHeight());
        bool jpeg = p.extension() == ".jpg";
        EXPECT_TRUE(jpeg || p.extension() == ".png");
        if (a.isSheet()) {
            // The race cuts frames by the frame size in file pixels, row by row.
            ASSERT_GT(a.frameWidth, 0);
            ASSERT_GT(a.frameHeight, 0);
            EXPECT_EQ(w % a.frameWidth, 0);
            EXPECT_EQ(h % a.frameHeight, 0);
            EXPECT_EQ((w / a.frameWidth) * (h / a.frameHeight), a.frames);
        }
    }
}

TEST(GeneratedAssets, TilesCoverTheTrackWorldInRowsOfFour) {
    for (int track = 1; track <= brimble::shell::kAssetTracks; ++track)
        for (int tile = 1; tile <= brimble::shell::kTrackTiles; ++tile) {
            const auto* a = brimble::shell::findImage(brimble::shell::trackTileName(track, tile));
            ASSERT_NE(a, nullptr) << track << " " << tile;
            EXPECT_EQ(a->width, brimble::shell::kTileSize);
            EXPECT_GE(a->pixelWidth(), brimble::shell::kTileSize);
        }
    EXPECT_EQ(brimble::shell::trackTileName(3, 7), "images/track3/images/track_07.jpg");
}

struct Decoded {
    int format = 0, channels = 0, rate = 0;
    std::vector<float> mono;  // channels averaged
    double seconds() const { return rate ? static_cast<double>(mono.size()) / rate : 0; }
};

Decoded decode(const fs::path& p) {
    Decoded d;
    SF_INFO info{};
    SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
    if (!f) return d;
    d.format = info.format & SF_FORMAT_TYPEMASK;
    d.channels = info.channels;
    d.rate = info.samplerate;
    std::vector<float> frames(static_cast<size_t>(info.frames) * info.channels);
    sf_count_t got = sf_readf_float(f, frames.data(), info.frames);
    sf_close(f);
    d.mono.resize(static_cast<size_t>(got));
    for (size_t i = 0; i < d.mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c) sum += frames[i * info.channels + c];
        d.mono[i] = sum / static_cast<float>(info.channels);
    }
    return d;
}

double rms(const std::vector<float>& x, size_t from, size_t count) {
    double s = 0;
    for (size_t i = from; i < from + count; ++i) s += static_cast<double>(x[i]) * x[i];
    return std::sqrt(s / static_cast<double>(count));
}

// How long each sound may run, by what the game does with it.
struct LengthClass {
    double minSeconds, maxSeconds;
};
const std::map<std::string, LengthClass> kLengths = {
    {"engine.wav", {0.5, 4}},       // a loop the race pitches up to 2.1 times
    {"enginestart.mp3", {1.5, 6}},  // the countdown runs it before the loop starts at 6.9 s
    {"music.wav", {60, 300}},       // the menu tune, at least a minute
    {"skid.mp3", {0.2, 1.5}},      {"crash.mp3", {0.2, 1.5}}, {"highbeep.mp3", {0.2, 1.2}},
    {"lowbeep.mp3", {0.1, 0.8}},   {"beep.mp3", {2.5, 8}},  // runs until the count-up stops it
    {"caching.mp3", {0.4, 2.5}},
};

TEST(GeneratedAssets, EverySoundDecodesAsItsFormatWithItsLengthClass) {
    for (const auto& s : gameSounds()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(kLengths.count(s.name)) << "give the new sound a length class here";
        Decoded d = decode(kAssets / s.name);
        ASSERT_GT(d.mono.size(), 0u) << "missing or undecodable; rebuild the assets target";
        std::string name = s.name;
        bool mp3 = name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0;
        EXPECT_EQ(d.format, mp3 ? SF_FORMAT_MPEG : SF_FORMAT_WAV);
        EXPECT_GE(d.seconds(), kLengths.at(s.name).minSeconds);
        EXPECT_LE(d.seconds(), kLengths.at(s.name).maxSeconds);
        float peak = 0;
        for (float v : d.mono) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.1f) << "silent";
        EXPECT_LE(peak, 1.0f) << "clipped";
    }
}

TEST(GeneratedAssets, LoopingSoundsRunFromTheirEndIntoTheirStartWithoutAClick) {
    for (const auto& s : gameSounds()) {
        if (!s.loops) continue;
        SCOPED_TRACE(s.name);
        Decoded d = decode(kAssets / s.name);
        ASSERT_GT(d.mono.size(), 4410u);
        // The step from the last sample to the first is as small as the sound's own steps.
        std::vector<float> steps;
        for (size_t i = 1; i < d.mono.size(); ++i)
            steps.push_back(std::fabs(d.mono[i] - d.mono[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        float p99 = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::fabs(d.mono.front() - d.mono.back()), p99);
        // The end sounds as loud as the start: no fade-out or fade-in at the seam.
        size_t window = static_cast<size_t>(d.rate / 4);
        double head = rms(d.mono, 0, window), tail = rms(d.mono, d.mono.size() - window, window);
        EXPECT_GT(head, 0.01);
        EXPECT_LT(std::max(head, tail) / std::min(head, tail), 2.0);
    }
}

TEST(GeneratedAssets, ReviewSheetAndListenListSitBesideTheAssets) {
    int w = 0, h = 0, c = 0;
    EXPECT_TRUE(stbi_info((kAssets / "contact-sheet.png").c_str(), &w, &h, &c));
    EXPECT_TRUE(fs::exists(kAssets / "sounds.txt"));
}

}  // namespace
