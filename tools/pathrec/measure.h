// The recorded drives as the race replays them, and the three things every drive set is held
// to: no computer kart's box ever reaches into a wall or a bridge rail, the difficulty ladder
// of lap times, and how seldom the three computer karts of a race are drawn on top of one
// another.
//
// Drives are replayed by the real race scene (a single race, the player's kart parked on slot
// 1 behind the ghost switch), three karts at a time, so their positions are the ones the race's
// replay integrates, frame by frame, finish coast included. A computer kart's replay never
// depends on the other karts, so eight races a track give every kart on every slot, and every
// triple the loader can draw is measured from those traces.
//
// Header only: the drive recorder and the tests of the committed drives share it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "race/game.h"
#include "shell/helpers.h"
#include "trackdata/shapes.h"

namespace brimble::pathrec {

constexpr int kLaps = 7;  // the longest race: every drive covers it
constexpr int kFps = 30;
constexpr int kSlots = 3;  // grid slots 2 to 4
constexpr int kKarts = 8;
// The whole-kart box the race gives a computer kart, about its centre at rotation 0.
constexpr double kKartHalfWidth = 12, kKartHalfLength = 22;
// What a track's drives must keep to: the three computer karts overlap in under 1% of race
// frames, and never for longer than a second at a time.
constexpr double kMaxOverlapShare = 0.01;
constexpr int kMaxOverlapFrames = kFps;

// Drive texts of one track by slot 2..4 and kart 1..8 ([slot - 2][kart - 1]); a missing one
// is left out of every measure.
using TrackDrives = std::array<std::array<std::optional<std::string>, kKarts>, kSlots>;

struct Pose {
    double x = 0, y = 0, rotation = 270;
};

// One drive as the race replayed it.
struct Trace {
    std::vector<Pose> poses;  // one a race frame from the lights until it stands after its finish
    int finishFrame = 0;      // race frame of its last line crossing; 0 when it never finished
    int wallFrames = 0;       // race frames in which its box reached into a wall or bridge rail
    double lapSeconds() const { return finishFrame / double(kFps) / kLaps; }
    const Pose& at(size_t frame) const { return poses[std::min(frame, poses.size() - 1)]; }
};
using TrackTraces = std::array<std::array<std::optional<Trace>, kKarts>, kSlots>;

// ---- Geometry: convex polygons as x, y lists, tested by separating axes.

using Polygon = std::vector<double>;

inline Polygon kartBox(const Pose& p) {
    double r = p.rotation * 3.14159265358979323846 / 180, cs = std::cos(r), sn = std::sin(r);
    Polygon box;
    for (auto [x, y] : {std::pair{-kKartHalfWidth, -kKartHalfLength},
                        {kKartHalfWidth, -kKartHalfLength},
                        {kKartHalfWidth, kKartHalfLength},
                        {-kKartHalfWidth, kKartHalfLength}}) {
        box.push_back(p.x + x * cs - y * sn);
        box.push_back(p.y + x * sn + y * cs);
    }
    return box;
}

// Whether two convex polygons share some area (touching edges do not count).
inline bool overlap(const Polygon& a, const Polygon& b) {
    for (const Polygon* p : {&a, &b}) {
        size_t n = p->size() / 2;
        for (size_t i = 0; i < n; ++i) {
            size_t j = (i + 1) % n;
            double nx = (*p)[2 * j + 1] - (*p)[2 * i + 1], ny = (*p)[2 * i] - (*p)[2 * j];
            auto span = [&](const Polygon& q) {
                double lo = 1e300, hi = -1e300;
                for (size_t k = 0; k < q.size(); k += 2) {
                    double d = q[k] * nx + q[k + 1] * ny;
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
                return std::pair{lo, hi};
            };
            auto [alo, ahi] = span(a);
            auto [blo, bhi] = span(b);
            if (ahi <= blo + 1e-9 || bhi <= alo + 1e-9) return false;
        }
    }
    return true;
}

struct Bounds {
    double x0, y0, x1, y1;
};
inline Bounds boundsOf(const Polygon& p) {
    Bounds b{1e300, 1e300, -1e300, -1e300};
    for (size_t i = 0; i < p.size(); i += 2) {
        b.x0 = std::min(b.x0, p[i]);
        b.x1 = std::max(b.x1, p[i]);
        b.y0 = std::min(b.y0, p[i + 1]);
        b.y1 = std::max(b.y1, p[i + 1]);
    }
    return b;
}

// The walls and bridge rails of a race, in world units, with their bounds for a quick reject.
struct Obstacles {
    std::vector<Polygon> shapes;
    std::vector<Bounds> bounds;
    void add(Polygon p) {
        bounds.push_back(boundsOf(p));
        shapes.push_back(std::move(p));
    }
    bool hit(const Polygon& box) const {
        Bounds k = boundsOf(box);
        for (size_t i = 0; i < shapes.size(); ++i) {
            const Bounds& b = bounds[i];
            if (b.x1 < k.x0 || k.x1 < b.x0 || b.y1 < k.y0 || k.y1 < b.y0) continue;
            if (overlap(shapes[i], box)) return true;
        }
        return false;
    }
};

inline Obstacles obstaclesOf(const race::RaceScene& race) {
    Obstacles o;
    // The wall carrier is centred on world (1000, 1000) and never moves.
    const trackdata::ShapeSet walls = trackdata::trackHit(race.track).physicsDatahit(1);
    for (const auto& w : walls.get("track1hit")) {
        Polygon p = w.shape;
        for (double& v : p) v += 1000;
        o.add(std::move(p));
    }
    const trackdata::ShapeSet bridge = trackdata::bridge.physicsDataBridge(1);
    const auto& rails = bridge.get("bridge");
    for (const platform::Obj& b : race.bridges) {
        double r = b->rotation * 3.14159265358979323846 / 180, cs = std::cos(r), sn = std::sin(r);
        for (const auto& rail : rails) {
            Polygon p;
            for (size_t i = 0; i < rail.shape.size(); i += 2) {
                double x = rail.shape[i], y = rail.shape[i + 1];
                p.push_back(b->x + x * cs - y * sn);
                p.push_back(b->y + x * sn + y * cs);
            }
            o.add(std::move(p));
        }
    }
    return o;
}

// ---- Replay.

// A started headless game with every scene registered and a data folder of its own; the
// replay asks for a fresh one for each race.
class RaceHost {
  public:
    virtual ~RaceHost() = default;
    virtual platform::Platform& platform() = 0;
    virtual shell::Game& game() = 0;
};
using RaceHosts = std::function<std::unique_ptr<RaceHost>()>;

// Replays the drives of one track in the real race.
inline TrackTraces replayTrack(int track, const TrackDrives& drives, const RaceHosts& hosts) {
    constexpr int kMaxFrames = kFps * 600;
    TrackTraces traces;
    // Race r puts kart r + 1 on slot 2, r + 2 on slot 3 and r + 3 on slot 4 (counted round).
    for (int r = 0; r < kKarts; ++r) {
        std::array<int, kSlots> kart{};
        bool any = false;
        for (int s = 0; s < kSlots; ++s) {
            kart[s] = (r + s) % kKarts + 1;
            any = any || drives[s][kart[s] - 1].has_value();
        }
        if (!any) continue;
        std::unique_ptr<RaceHost> host = hosts();
        platform::Platform& pf = host->platform();
        shell::Game& game = host->game();
        auto& p = game.profile();
        p.set("CurrentTrack", track);
        p.set("CurrentKart", 9);
        p.set("NumLaps", kLaps);
        p.set("Session", 1);
        p.set("GhostMode", true);
        p.set("SoundOn", false);
        p.set("VibeOn", false);
        auto& g = game.g;
        int* opKart[kSlots] = {&g.OpKart2, &g.OpKart3, &g.OpKart4};
        std::vector<std::string>* lists[kSlots] = {&g.OpGame2, &g.OpGame3, &g.OpGame4};
        for (int s = 0; s < kSlots; ++s) {
            *opKart[s] = kart[s];
            const auto& text = drives[s][kart[s] - 1];
            *lists[s] = text ? shell::splitFields(*text, ',') : std::vector<std::string>{};
        }
        game.gotoScene("game");
        pf.frame();
        auto* race = static_cast<race::RaceScene*>(pf.scenes.currentScene());
        for (int f = 0; f < kMaxFrames && !race->started; ++f) pf.frame();
        // The player's kart stays on the grid, out of everyone's way.
        race->drv.M = 0;
        race->drv.a = 0;
        Obstacles obstacles = obstaclesOf(*race);

        std::array<Trace*, kSlots> out{};
        for (int s = 0; s < kSlots; ++s)
            if (drives[s][kart[s] - 1]) out[s] = &traces[s][kart[s] - 1].emplace();
        for (int f = 1; f <= kMaxFrames; ++f) {
            pf.frame();
            bool going = false;
            for (int s = 0; s < kSlots; ++s) {
                Trace* t = out[s];
                const race::ReplayKart& k = race->replay->kart(static_cast<size_t>(s));
                if (!t || (t->finishFrame && k.coast == 0)) continue;
                going = true;
                Pose pose{k.kart->x, k.kart->y, k.kart->rotation};
                t->poses.push_back(pose);
                if (obstacles.hit(kartBox(pose))) ++t->wallFrames;
                if (k.finished && !t->finishFrame) t->finishFrame = f;
            }
            if (!going) break;
        }
    }
    return traces;
}

// ---- Overlap.

struct TripleFigures {
    std::array<int, kSlots> karts{};  // on slots 2, 3 and 4
    int frames = 0, overlapFrames = 0, longest = 0;
    // The slots (bit 0 for slot 2) whose karts overlapped at some time in the longest overlap.
    unsigned longestSlots = 0;
    double share() const { return frames ? double(overlapFrames) / frames : 0; }
};

struct OverlapFigures {
    int triples = 0;
    long frames = 0, overlapFrames = 0;
    int longest = 0;  // frames
    // Over every triple, the frames by which its overlaps ran past kMaxOverlapFrames.
    long excessFrames = 0;
    TripleFigures worstShare, worstLongest;
    double share() const { return frames ? double(overlapFrames) / double(frames) : 0; }
    bool holds() const { return share() < kMaxOverlapShare && longest <= kMaxOverlapFrames; }
};

// Over every ordered triple of distinct karts on slots 2, 3 and 4 (as the loader draws them),
// the race frames from the lights to the last of the three finishes in which any two of the
// three karts' boxes overlap.
inline OverlapFigures measureOverlap(const TrackTraces& traces) {
    size_t frames = 0;
    for (const auto& slot : traces)
        for (const auto& t : slot)
            if (t) frames = std::max(frames, t->poses.size());
    // Per slot pair and kart pair, the frames in which their boxes overlap.
    using Bits = std::vector<char>;
    auto pairBits = [&](const Trace& a, const Trace& b) {
        Bits bits(frames, 0);
        for (size_t f = 0; f < frames; ++f) {
            const Pose &p = a.at(f), &q = b.at(f);
            if (std::hypot(p.x - q.x, p.y - q.y) > 2 * std::hypot(kKartHalfWidth, kKartHalfLength))
                continue;
            bits[f] = overlap(kartBox(p), kartBox(q));
        }
        return bits;
    };
    constexpr std::pair<int, int> kPairs[3] = {{0, 1}, {0, 2}, {1, 2}};
    std::array<std::array<std::array<Bits, kKarts>, kKarts>, 3> bits;
    for (int pr = 0; pr < 3; ++pr) {
        auto [sa, sb] = kPairs[pr];
        for (int i = 0; i < kKarts; ++i)
            for (int j = 0; j < kKarts; ++j)
                if (i != j && traces[sa][i] && traces[sb][j])
                    bits[pr][i][j] = pairBits(*traces[sa][i], *traces[sb][j]);
    }
    OverlapFigures all;
    for (int a = 0; a < kKarts; ++a)
        for (int b = 0; b < kKarts; ++b)
            for (int c = 0; c < kKarts; ++c) {
                if (a == b || a == c || b == c) continue;
                const auto &ta = traces[0][a], &tb = traces[1][b], &tc = traces[2][c];
                if (!ta || !tb || !tc) continue;
                TripleFigures t{.karts = {a + 1, b + 1, c + 1}};
                t.frames = std::max({ta->finishFrame, tb->finishFrame, tc->finishFrame});
                int run = 0;
                unsigned slots = 0;
                // One past the last frame closes a run that lasts to the end.
                for (size_t f = 0; f <= static_cast<size_t>(t.frames) && f <= frames; ++f) {
                    bool inRace = f < static_cast<size_t>(t.frames) && f < frames;
                    bool ab = inRace && bits[0][a][b][f], ac = inRace && bits[1][a][c][f],
                         bc = inRace && bits[2][b][c][f];
                    if (ab || ac || bc) {
                        ++run;
                        ++t.overlapFrames;
                        slots |= (ab || ac ? 1u : 0u) | (ab || bc ? 2u : 0u) | (ac || bc ? 4u : 0u);
                        continue;
                    }
                    if (run > kMaxOverlapFrames) all.excessFrames += run - kMaxOverlapFrames;
                    if (run > t.longest) {
                        t.longest = run;
                        t.longestSlots = slots;
                    }
                    run = 0;
                    slots = 0;
                }
                ++all.triples;
                all.frames += t.frames;
                all.overlapFrames += t.overlapFrames;
                all.longest = std::max(all.longest, t.longest);
                if (t.share() > all.worstShare.share() || !all.worstShare.frames)
                    all.worstShare = t;
                if (t.longest > all.worstLongest.longest || !all.worstLongest.frames)
                    all.worstLongest = t;
            }
    return all;
}

// ---- The ladder.

// Average lap in seconds of each kart 1..8, the mean over the slots it was replayed from.
inline std::array<std::optional<double>, kKarts> meanLaps(const TrackTraces& traces) {
    std::array<std::optional<double>, kKarts> laps;
    for (int k = 0; k < kKarts; ++k) {
        double sum = 0;
        int n = 0;
        for (int s = 0; s < kSlots; ++s)
            if (traces[s][k] && traces[s][k]->finishFrame) sum += traces[s][k]->lapSeconds(), ++n;
        if (n) laps[k] = sum / n;
    }
    return laps;
}

// Empty when the karts present keep the ladder (karts 1 and 2 the gentlest pair, and from
// kart 3 on every kart faster than every kart before it); else what breaks it.
inline std::string ladderFault(const std::array<std::optional<double>, kKarts>& laps) {
    char why[160];
    for (int k = 3; k <= kKarts; ++k) {
        if (!laps[k - 1]) continue;
        for (int j = 1; j < k; ++j) {
            if (!laps[j - 1] || *laps[j - 1] > *laps[k - 1]) continue;
            std::snprintf(why, sizeof why,
                          "kart %d (%.2f s a lap) is not faster than kart %d (%.2f s)", k,
                          *laps[k - 1], j, *laps[j - 1]);
            return why;
        }
    }
    return {};
}

}  // namespace brimble::pathrec
