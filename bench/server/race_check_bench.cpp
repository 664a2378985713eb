// What the upload check costs in the request: a whole seven-lap race (the longest drive the
// game's computer karts recorded) replayed against its track, and the upload's decoding and
// race-file reading before it.
#include <benchmark/benchmark.h>

#include <string>

#include "race_check.h"
#include "race_file.h"
#include "support/races.h"

namespace {

using namespace brimble::server;

constexpr std::int64_t kLongest = 3000;

struct Longest {
    std::string file;
    int track = 0, slot = 0;
};

// The largest committed drive: the most samples a race of seven laps holds.
const Longest& longest() {
    static const Longest drive = [] {
        Longest best;
        for (int track = 1; track <= 8; ++track) {
            for (int slot = 2; slot <= 4; ++slot) {
                for (int kart = 1; kart <= 8; ++kart) {
                    std::string file = brimble::test::committedDrive(track, slot, kart).file;
                    if (file.size() > best.file.size()) best = {std::move(file), track, slot};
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
    const std::string encoded = brimble::test::base64(drive.file);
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
