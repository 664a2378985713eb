// pathrec: records the computer karts' drives. For every track, grid slot 2 to 4 and kart 1
// to 8, the real race is run headless with that kart alone on that slot, driven by the
// computer driver through the player's own inputs on the slot's own line, and recorded by the
// race's own recorder. Same inputs, same bytes.
//
// A track's drives are written to data/paths/track<N>/slot<S>_kart<K>.txt only when all of
// them hold what the race needs (measure.h): every drive finishes without touching a wall,
// the karts keep the ladder, and the three computer karts of a race seldom overlap, never for
// longer than a second (a kart of an overlap that lasts longer is recorded again with its
// launch a few frames off; see recordTrack). A track that falls short is refused with the
// reason and its old drives are left as they were.
//
// --overlap measures the drives already written; --evaluate drives the yardstick laps.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ladder.h"
#include "measure.h"
#include "platform/platform.h"
#include "race/autopilot.h"
#include "race/computerplayer.h"
#include "race/game.h"
#include "registry.h"
#include "shell/startup.h"
#include "trackdata/shapes.h"

namespace fs = std::filesystem;
using namespace brimble;
using pathrec::kKarts;
using pathrec::kLaps;
using pathrec::kSlots;

namespace {

constexpr int kMaxFrames = 30 * 400;

struct Upgrades {
    int engine, tyres, nitros;
};

struct Drive {
    bool finished = false;
    int wallHits = 0;  // times the front strip ran onto a wall or a bridge rail
    double bestLap = 0, finalTime = 0;
    std::string text;
};

Drive record(int track, int slot, int kart, Upgrades u, race::DriverSkill skill,
             const fs::path& work) {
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
    p.set("Engine", u.engine);
    p.set("Tyres", u.tyres);
    p.set("Nitro", std::max(u.nitros, 1));
    p.set("SoundOn", false);
    p.set("VibeOn", false);
    game.gotoScene("game");
    pf.frame();

    race::ComputerPlayer pilot(track, skill);
    Drive out;
    bool wasFree = true;
    for (int f = 0; f < kMaxFrames && pf.scenes.current() == "game"; ++f) {
        auto& race = *static_cast<race::RaceScene*>(pf.scenes.currentScene());
        pilot.press(pf.input, race, u.nitros);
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

// A game for one replayed race, in a scratch folder emptied before and removed after.
class Host : public pathrec::RaceHost {
  public:
    explicit Host(const fs::path& work) : work_(fresh(work)), pf_(config(work)), game_(pf_, {}) {
        registerScenes(game_);
        shell::startUp(game_);
    }
    ~Host() override {
        pf_.scenes.shutdown();
        fs::remove_all(work_);
    }
    platform::Platform& platform() override { return pf_; }
    shell::Game& game() override { return game_; }

  private:
    static fs::path fresh(const fs::path& work) {
        fs::remove_all(work);
        fs::create_directories(work);
        return work;
    }
    static platform::PlatformConfig config(const fs::path& work) {
        return {.headless = true, .dataDir = work, .assetDir = work, .seed = 1};
    }
    fs::path work_;
    platform::Platform pf_;
    shell::Game game_;
};

pathrec::RaceHosts hostsIn(const fs::path& work) {
    return [work] { return std::make_unique<Host>(work); };
}

fs::path drivePath(const fs::path& folder, int track, int slot, int kart) {
    return folder / ("track" + std::to_string(track)) /
           ("slot" + std::to_string(slot) + "_kart" + std::to_string(kart) + ".txt");
}

fs::path scratch(const char* what) {
    return fs::temp_directory_path() /
           ("pathrec-" + std::string(what) + "-" + std::to_string(::getpid()));
}

std::string seconds(int frames) {
    char s[32];
    std::snprintf(s, sizeof s, "%.2f s", frames / double(pathrec::kFps));
    return s;
}

std::string triple(const pathrec::TripleFigures& t) {
    char s[96];
    std::snprintf(s, sizeof s, "karts %d, %d, %d: %.2f%%, %s", t.karts[0], t.karts[1], t.karts[2],
                  100 * t.share(), seconds(t.longest).c_str());
    return s;
}

// Everything that keeps a track's drives from being used, one line each; empty when none.
std::vector<std::string> faults(const pathrec::TrackTraces& traces,
                                const std::optional<pathrec::OverlapFigures>& overlap) {
    std::vector<std::string> out;
    char why[200];
    for (int s = 0; s < kSlots; ++s)
        for (int k = 0; k < kKarts; ++k) {
            const auto& t = traces[size_t(s)][size_t(k)];
            if (!t) continue;
            if (!t->finishFrame)
                std::snprintf(why, sizeof why, "slot %d kart %d does not finish its %d laps", s + 2,
                              k + 1, kLaps);
            else if (t->wallFrames)
                std::snprintf(why, sizeof why,
                              "slot %d kart %d reaches into a wall or a bridge rail in %d frames "
                              "of its replay",
                              s + 2, k + 1, t->wallFrames);
            else
                continue;
            out.push_back(why);
        }
    if (std::string ladder = pathrec::ladderFault(pathrec::meanLaps(traces)); !ladder.empty())
        out.push_back("the ladder breaks: " + ladder);
    if (overlap && !overlap->holds()) {
        std::snprintf(why, sizeof why,
                      "the computer karts overlap in %.2f%% of race frames, for up to %s (under "
                      "%.0f%% and at most %s); longest in %s",
                      100 * overlap->share(), seconds(overlap->longest).c_str(),
                      100 * pathrec::kMaxOverlapShare, seconds(pathrec::kMaxOverlapFrames).c_str(),
                      triple(overlap->worstLongest).c_str());
        out.push_back(why);
    }
    return out;
}

// The overlap measure needs every slot and at least three karts.
bool overlapMeasurable(const std::vector<int>& slots, const std::vector<int>& karts) {
    return slots.size() == 3 && karts.size() >= 3;
}

std::string overlapRow(int track, const pathrec::OverlapFigures& o) {
    char row[256];
    std::snprintf(row, sizeof row, "| %d | %.2f%% | %s | %s | %s |\n", track, 100 * o.share(),
                  seconds(o.longest).c_str(), triple(o.worstShare).c_str(),
                  triple(o.worstLongest).c_str());
    return row;
}

std::string lapRow(int track, const pathrec::TrackTraces& traces) {
    std::string row = "| " + std::to_string(track) + " |";
    for (const auto& lap : pathrec::meanLaps(traces)) {
        char cell[32];
        std::snprintf(cell, sizeof cell, lap ? " %.1f |" : " - |", lap.value_or(0));
        row += cell;
    }
    return row + "\n";
}

// --overlap: the drives of `folder` replayed and measured.
int measure(const std::vector<int>& tracks, const fs::path& folder) {
    std::string overlapTable =
                    "| track | overlap share | longest overlap | most overlapped triple | triple "
                    "with the longest overlap |\n|---|---|---|---|---|\n",
                lapTable =
                    "| track | kart 1 | kart 2 | kart 3 | kart 4 | kart 5 | kart 6 | kart 7 "
                    "| kart 8 |\n|---|---|---|---|---|---|---|---|---|\n";
    int bad = 0;
    for (int t : tracks) {
        pathrec::TrackDrives drives;
        for (int s = 0; s < kSlots; ++s)
            for (int k = 0; k < kKarts; ++k) {
                std::ifstream in(drivePath(folder, t, s + 2, k + 1), std::ios::binary);
                if (!in) {
                    std::fprintf(stderr, "pathrec: track %d: no drive %s\n", t,
                                 drivePath(folder, t, s + 2, k + 1).c_str());
                    ++bad;
                    continue;
                }
                std::stringstream text;
                text << in.rdbuf();
                drives[size_t(s)][size_t(k)] = text.str();
            }
        auto traces = pathrec::replayTrack(t, drives, hostsIn(scratch("overlap")));
        auto overlap = pathrec::measureOverlap(traces);
        overlapTable += overlapRow(t, overlap);
        lapTable += lapRow(t, traces);
        for (const std::string& f : faults(traces, overlap)) {
            std::fprintf(stderr, "pathrec: track %d: %s\n", t, f.c_str());
            ++bad;
        }
    }
    std::printf(
        "Overlap of the three computer karts over every triple of distinct karts on slots 2, "
        "3 and 4:\n\n%s\n",
        overlapTable.c_str());
    std::printf("Average lap in seconds, replayed (the mean of the three slots):\n\n%s",
                lapTable.c_str());
    return bad ? 1 : 0;
}

// One drive recorded for a track's set: its text when it can be used, else why not, and its
// row of the report.
struct Recorded {
    std::optional<std::string> text;
    std::string problem, row;
};

Recorded recordDrive(int track, int slot, int kart, int nudge, const fs::path& work) {
    const pathrec::Rung& r = pathrec::rung(kart);
    race::DriverSkill skill = pathrec::driverFor(kart, slot);
    skill.launchFrames += nudge;
    Drive d = record(track, slot, kart, {r.engine, r.tyres, r.nitros}, skill, work);
    Recorded out;
    char row[160];
    std::snprintf(row, sizeof row, "| %d | %d | %d | %.1f | %.1f | %zu | %d |\n", track, slot, kart,
                  d.bestLap, d.finalTime / kLaps, d.text.size(), d.wallHits);
    out.row = row;
    std::string who = "slot " + std::to_string(slot) + " kart " + std::to_string(kart);
    if (!d.finished)
        out.problem = who + " did not finish when recorded";
    else if (d.wallHits)
        out.problem =
            who + " ran onto a wall " + std::to_string(d.wallHits) + " times when recorded";
    else
        out.text = std::move(d.text);
    return out;
}

struct TrackRecording {
    pathrec::TrackDrives drives;
    std::array<std::array<std::string, kKarts>, kSlots> rows;
    std::vector<std::string> problems;  // empty when the set can be written
};

// Two karts that meet a tight bend abreast at the same pace can share it for a moment longer
// than the overlap rule allows, whatever lines they keep. Where that happens, a kart of that
// overlap is recorded again with its launch off the grid a frame or a few shorter or longer,
// which moves it a little against the other along the whole race; a new drive is kept only
// when it shortens the overlaps past the limit and keeps every other rule. The search is
// deterministic, so the same inputs still give the same bytes.
constexpr int kNudges[] = {-1, 1, -2, 2, -3, 3};
constexpr int kMaxNudge = 6;          // frames off the launch every drive has
constexpr int kNudgeRecordings = 60;  // per track

TrackRecording recordTrack(int t, const std::vector<int>& slots, const std::vector<int>& karts,
                           const fs::path& work) {
    TrackRecording rec;
    for (int s : slots)
        for (int k : karts) {
            Recorded d = recordDrive(t, s, k, 0, work);
            std::fputs(d.row.c_str(), stdout);
            rec.rows[size_t(s - 2)][size_t(k - 1)] = d.row;
            if (d.text)
                rec.drives[size_t(s - 2)][size_t(k - 1)] = std::move(d.text);
            else
                rec.problems.push_back(d.problem);
        }
    auto traces = pathrec::replayTrack(t, rec.drives, hostsIn(work));
    std::optional<pathrec::OverlapFigures> overlap;
    if (overlapMeasurable(slots, karts)) overlap = pathrec::measureOverlap(traces);
    std::array<std::array<int, kKarts>, kSlots> nudge{};
    int budget = kNudgeRecordings;
    bool othersHold = rec.problems.empty() && faults(traces, std::nullopt).empty();
    while (othersHold && overlap && overlap->longest > pathrec::kMaxOverlapFrames && budget > 0) {
        bool better = false;
        const pathrec::TripleFigures worst = overlap->worstLongest;  // overlap changes below
        for (int s = 0; s < kSlots && !better; ++s) {
            if (!(worst.longestSlots & (1u << s))) continue;
            const int k = worst.karts[size_t(s)] - 1;
            for (int n : kNudges) {
                const int tryNudge = nudge[size_t(s)][size_t(k)] + n;
                if (std::abs(tryNudge) > kMaxNudge || budget-- <= 0) continue;
                Recorded d = recordDrive(t, s + 2, k + 1, tryNudge, work);
                if (!d.text) continue;
                pathrec::TrackDrives trial = rec.drives;
                trial[size_t(s)][size_t(k)] = d.text;
                auto trialTraces = pathrec::replayTrack(t, trial, hostsIn(work));
                auto o = pathrec::measureOverlap(trialTraces);
                if (o.excessFrames >= overlap->excessFrames ||
                    o.share() >= pathrec::kMaxOverlapShare ||
                    !faults(trialTraces, std::nullopt).empty())
                    continue;
                std::printf(
                    "track %d: slot %d kart %d recorded again with its launch %d "
                    "frame(s) %s: overlaps past %s now %ld frames over all triples, "
                    "down from %ld\n",
                    t, s + 2, k + 1, std::abs(tryNudge), tryNudge < 0 ? "shorter" : "longer",
                    seconds(pathrec::kMaxOverlapFrames).c_str(), o.excessFrames,
                    overlap->excessFrames);
                nudge[size_t(s)][size_t(k)] = tryNudge;
                rec.drives = std::move(trial);
                rec.rows[size_t(s)][size_t(k)] = d.row;
                traces = std::move(trialTraces);
                overlap = o;
                better = true;
                break;
            }
        }
        if (!better) break;
    }
    if (overlap)
        std::fprintf(
            stdout, "track %d: the computer karts overlap in %.2f%% of race frames, for up to %s\n",
            t, 100 * overlap->share(), seconds(overlap->longest).c_str());
    for (std::string& f : faults(traces, overlap)) rec.problems.push_back(std::move(f));
    return rec;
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
    bool evaluate = false, overlapOnly = false;
    app.add_flag("--evaluate", evaluate,
                 "Instead of recording: lap times of a player who drives well, on kart 1 as "
                 "bought and on kart 6 with every upgrade, beside the recorded karts");
    app.add_flag("--overlap", overlapOnly,
                 "Instead of recording: replay the drives in --out and print how often the "
                 "three computer karts of a race overlap, per track over every triple, and "
                 "their lap times; fails when a drive set breaks a rule");
    CLI11_PARSE(app, argc, argv);
    for (auto* list : {&tracks, &slots, &karts}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }

    if (overlapOnly) return measure(tracks, out);

    if (evaluate) {
        // The yardstick: the computer driver at its best, as a skilled player would drive.
        const Upgrades stock{1, 1, 1}, upgraded{5, 5, 5};
        fs::path work = scratch("eval");
        for (int t : tracks) {
            Drive a = record(t, 2, 1, stock, {}, work), b = record(t, 2, 6, upgraded, {}, work);
            std::printf("| %d | %.1f | %.1f |\n", t, a.finalTime / kLaps, b.finalTime / kLaps);
        }
        fs::remove_all(work);
        return 0;
    }

    fs::path work = scratch("record");
    std::ostringstream table;
    table << "| track | slot | kart | best lap | average lap | bytes | wall hits "
             "|\n|---|---|---|---|---|---|---|\n";
    int refused = 0, unwritten = 0;
    for (int t : tracks) {
        TrackRecording rec = recordTrack(t, slots, karts, work);
        for (int s : slots)
            for (int k : karts) table << rec.rows[size_t(s - 2)][size_t(k - 1)];
        if (!rec.problems.empty()) {
            for (const std::string& p : rec.problems)
                std::fprintf(stderr, "pathrec: track %d not written: %s\n", t, p.c_str());
            ++refused;
            continue;
        }
        for (int s : slots)
            for (int k : karts) {
                fs::path file = drivePath(out, t, s, k);
                std::error_code ec;
                fs::create_directories(file.parent_path(), ec);
                std::ofstream to(file, std::ios::binary);
                to << *rec.drives[size_t(s - 2)][size_t(k - 1)];
                if (!to.flush()) {
                    std::fprintf(stderr, "pathrec: cannot write %s\n", file.c_str());
                    ++unwritten;
                }
            }
    }
    fs::remove_all(work);
    if (!report.empty()) std::ofstream(report) << table.str();
    if (refused)
        std::fprintf(stderr, "pathrec: %d track(s) refused; their drives were left as they were\n",
                     refused);
    return refused || unwritten ? 1 : 0;
}
