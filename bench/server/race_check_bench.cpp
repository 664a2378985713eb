// What the upload check costs in the request: a whole seven-lap race (the longest drive the
// game's computer karts recorded) replayed against its track, and the upload's decoding and
// race-file reading before it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "race_check.h"
#include "race_file.h"

namespace {

using namespace brimble::server;
namespace fs = std::filesystem;

constexpr std::int64_t kLongest = 3000;

struct Longest {
    std::string file;
    int track = 0, slot = 0;
};

// The largest committed drive: the most samples a race of seven laps holds.
const Longest& longest() {
    static const Longest drive = [] {
        Longest best;
        const fs::path paths = fs::path(BRIMBLE_TRACKS_DIR).parent_path() / "paths";
        for (int track = 1; track <= 8; ++track) {
            for (int slot = 2; slot <= 4; ++slot) {
                for (int kart = 1; kart <= 8; ++kart) {
                    std::ifstream in(paths / ("track" + std::to_string(track)) /
                                         ("slot" + std::to_string(slot) + "_kart" +
                                          std::to_string(kart) + ".txt"),
                                     std::ios::binary);
                    std::stringstream text;
                    text << in.rdbuf();
                    if (text.str().size() > best.file.size()) best = {text.str(), track, slot};
                }
            }
        }
        return best;
    }();
    return drive;
}

const RaceCheck& check() {
    static const std::unique_ptr<RaceCheck> loaded = [] {
        std::string why;
        auto c = RaceCheck::load(BRIMBLE_TRACKS_DIR, why);
        if (!c) std::fprintf(stderr, "race_check_bench: %s\n", why.c_str());
        return c;
    }();
    return *loaded;
}

std::string base64(const std::string& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 |
                               static_cast<unsigned char>(bytes[i + 1]) << 8 |
                               static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[group >> shift & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[group >> 18 & 63];
        out += kAlphabet[group >> 12 & 63];
        out += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// The check alone. The time claimed is the longest an upload may have, 300 s, so the whole race
// is replayed and only the last comparison refuses it: the cost of a race that passes.
void RaceCheckSevenLaps(benchmark::State& state) {
    const Longest& drive = longest();
    const RaceClaim claim{
        .track = drive.track, .laps = 7, .startSide = drive.slot, .timeTenths = kLongest};
    for (auto _ : state) benchmark::DoNotOptimize(check().problem(drive.file, claim));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(drive.file.size()));
    state.SetLabel("track " + std::to_string(drive.track) + ", " +
                   std::to_string(drive.file.size()) + " bytes");
}
BENCHMARK(RaceCheckSevenLaps)->Unit(benchmark::kMicrosecond);

// All the upload's race work in the request: Base64, the race file's form, the check.
void UploadedRaceSevenLaps(benchmark::State& state) {
    const Longest& drive = longest();
    const std::string encoded = base64(drive.file);
    const RaceClaim claim{
        .track = drive.track, .laps = 7, .startSide = drive.slot, .timeTenths = kLongest};
    for (auto _ : state) {
        const auto file = decodeBase64(encoded, kMaxRaceFileBytes);
        benchmark::DoNotOptimize(raceFileProblem(*file));
        benchmark::DoNotOptimize(check().problem(*file, claim));
    }
}
BENCHMARK(UploadedRaceSevenLaps)->Unit(benchmark::kMicrosecond);

}  // namespace
