// pathrec: records the computer karts' drives. For every track, grid slot 2 to 4 and kart 1
// to 8, the real race is run headless with that kart alone on that slot, driven by the
// computer driver through the player's own inputs, and recorded by the race's own recorder
// into data/paths/track<N>/slot<S>_kart<K>.txt. Same inputs, same bytes.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ladder.h"
#include "platform/platform.h"
#include "race/computerplayer.h"
#include "race/game.h"
#include "registry.h"
#include "shell/startup.h"
#include "trackdata/paths.h"
#include "trackdata/shapes.h"

namespace fs = std::filesystem;
using namespace brimble;

namespace {

constexpr int kLaps = 7;  // the longest race: every shorter one finds its laps in the drive
constexpr int kMaxFrames = 30 * 400;

struct Drive {
    bool finished = false;
    int wallHits = 0;
    double bestLap = 0, finalTime = 0;
    std::string text;
};

Drive record(int track, int slot, int kart, const pathrec::Rung& r, const fs::path& work) {
    fs::remove_all(work);
    fs::create_directories(work);
    platform::Platform pf({.headless = true, .dataDir = work, .assetDir = work, .seed = 1});
    shell::Game game(pf, {});
    registerScenes(game);
    pf.scenes.add("game", [&game, slot] {
        return std::make_unique<race::RaceScene>(game, race::RaceKind::Single, slot);
    });
    shell::startUp(game);
    auto& p = game.profile();
    p.set("CurrentTrack", track);
    p.set("CurrentKart", kart);
    p.set("NumLaps", kLaps);
    p.set("Session", 2);  // practice: recorded, and the grid's other karts are ghosts
    p.set("Engine", r.engine);
    p.set("Tyres", r.tyres);
    p.set("Nitro", std::max(r.nitros, 1));
    p.set("SoundOn", false);
    p.set("VibeOn", false);
    game.gotoScene("game");
    pf.frame();

    race::ComputerPlayer player(track, r.skill);
    Drive out;
    bool wasFree = true;
    for (int f = 0; f < kMaxFrames && pf.scenes.current() == "game"; ++f) {
        auto& race = *static_cast<race::RaceScene*>(pf.scenes.currentScene());
        player.press(pf.input, race, r.nitros);
        if (race.started && !race.drv.finished) {
            if (wasFree && !race.drv.F) ++out.wallHits;
            wasFree = race.drv.F;
        }
        pf.frame();
    }
    out.finished = pf.scenes.current() != "game";
    out.bestLap = game.g.BestLap;
    out.finalTime = game.g.FinalTime;
    std::ifstream in(work / "data.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    out.text = text.str();
    pf.scenes.shutdown();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"pathrec: records the computer karts' drives"};
    std::vector<int> tracks{1, 2, 3, 4, 5, 6, 7, 8}, slots{2, 3, 4}, karts{1, 2, 3, 4, 5, 6, 7, 8};
    std::string out = trackdata::dataDir() + "/paths", report;
    app.add_option("--tracks", tracks, "Tracks to record")->check(CLI::Range(1, 8));
    app.add_option("--slots", slots, "Grid slots")->check(CLI::Range(2, 4));
    app.add_option("--karts", karts, "Karts")->check(CLI::Range(1, 8));
    app.add_option("--out", out, "Folder of the drives (track<N>/slot<S>_kart<K>.txt)");
    app.add_option("--report", report, "Write a table of lap times to this file");
    bool evaluate = false;
    app.add_flag("--evaluate", evaluate,
                 "Instead of recording: lap times of a player who drives well, on kart 1 as "
                 "bought and on kart 6 with every upgrade, beside the recorded karts");
    CLI11_PARSE(app, argc, argv);

    if (evaluate) {
        // The yardstick: the computer driver at its best, as a skilled player would drive.
        const pathrec::Rung stock{1, 1, 1, {}}, upgraded{5, 5, 5, {}};
        fs::path work = fs::temp_directory_path() / ("pathrec-eval-" + std::to_string(::getpid()));
        for (int t : tracks) {
            Drive a = record(t, 2, 1, stock, work), b = record(t, 2, 6, upgraded, work);
            std::printf("| %d | %.1f | %.1f |\n", t, a.finalTime / kLaps, b.finalTime / kLaps);
        }
        fs::remove_all(work);
        return 0;
    }

    fs::path work = fs::temp_directory_path() / ("pathrec-" + std::to_string(::getpid()));
    std::ostringstream table;
    table << "| track | slot | kart | best lap | average lap | bytes | wall hits "
             "|\n|---|---|---|---|---|---|---|\n";
    int failures = 0;
    for (int t : tracks)
        for (int s : slots)
            for (int k : karts) {
                Drive d = record(t, s, k, pathrec::rung(k), work);
                if (!d.finished) {
                    std::fprintf(stderr, "pathrec: track %d slot %d kart %d did not finish\n", t, s,
                                 k);
                    ++failures;
                    continue;
                }
                fs::path file = fs::path(out) / ("track" + std::to_string(t)) /
                                ("slot" + std::to_string(s) + "_kart" + std::to_string(k) + ".txt");
                fs::create_directories(file.parent_path());
                std::ofstream(file, std::ios::binary) << d.text;
                char row[160];
                std::snprintf(row, sizeof row, "| %d | %d | %d | %.1f | %.1f | %zu | %d |\n", t, s,
                              k, d.bestLap, d.finalTime / kLaps, d.text.size(), d.wallHits);
                table << row;
                std::fputs(row, stdout);
            }
    fs::remove_all(work);
    if (!report.empty()) std::ofstream(report) << table.str();
    return failures ? 1 : 0;
}
