// Shape sets: what the track's shape modules hand the race. A loader takes a scale (1 when
// missing) and returns a fresh ShapeSet naming one physics body and its convex polygon
// fixtures, every coordinate multiplied by the scale. Nothing is shared between calls, so
// scaling one set never changes another.
//
// Modules: track<N>mask (road, body "track1", loaded at scale 4), track<N>hit (walls, body
// "track1hit"), track<N>cp (gates 1 to 9, body "trackCP1" each), and bridge (the two rails of
// the bridge picture, body "bridge"). The body names are the same on every track.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics.h"

namespace brimble::trackdata {

// One convex polygon of a body, in the form the physics body call takes.
using ShapeFixture = platform::FixtureDef;

struct ShapeSet {
    std::map<std::string, std::vector<ShapeFixture>> data;
    // The fixtures of body `name`, in list order; empty for a body the set does not hold.
    const std::vector<ShapeFixture>& get(const std::string& name) const;
};

constexpr int kTracks = 8;

// The folder of the game's committed data (track data, recorded drives): BRIMBLE_DATA_DIR from
// the environment when set, else the installed <prefix>/share/brimble, else (a program in the
// build tree) the source tree's data/.
std::string dataDir();
constexpr int kGates = 9;

struct MaskModule {
    int track;
    ShapeSet physicsData(std::optional<double> scale = std::nullopt) const;
};

struct HitModule {
    int track;
    ShapeSet physicsDatahit(std::optional<double> scale = std::nullopt) const;
};

struct CpModule {
    int track;
    // physicsData1 .. physicsData9: gate k alone.
    ShapeSet gate(int k, std::optional<double> scale = std::nullopt) const;
    ShapeSet physicsData1(std::optional<double> s = std::nullopt) const { return gate(1, s); }
    ShapeSet physicsData2(std::optional<double> s = std::nullopt) const { return gate(2, s); }
    ShapeSet physicsData3(std::optional<double> s = std::nullopt) const { return gate(3, s); }
    ShapeSet physicsData4(std::optional<double> s = std::nullopt) const { return gate(4, s); }
    ShapeSet physicsData5(std::optional<double> s = std::nullopt) const { return gate(5, s); }
    ShapeSet physicsData6(std::optional<double> s = std::nullopt) const { return gate(6, s); }
    ShapeSet physicsData7(std::optional<double> s = std::nullopt) const { return gate(7, s); }
    ShapeSet physicsData8(std::optional<double> s = std::nullopt) const { return gate(8, s); }
    ShapeSet physicsData9(std::optional<double> s = std::nullopt) const { return gate(9, s); }
};

struct BridgeModule {
    ShapeSet physicsDataBridge(std::optional<double> scale = std::nullopt) const;
};

// A point of a track's centre line: world coordinates and the road's width there.
struct CentrePoint {
    double x = 0, y = 0, width = 0;
};

// The numbers of one track data file (scale 1, as stored). A file that cannot be read or is
// malformed gives an empty TrackData and one line on stderr.
struct TrackData {
    std::vector<std::vector<double>> road, walls, gates;
    std::vector<CentrePoint> centreline;
};
TrackData readTrackData(const std::string& path);

// The centre line of track 1 to 8, evenly spaced, from the start line in driving order; empty
// for a track whose data cannot be read.
const std::vector<CentrePoint>& trackCentreline(int track);

// The modules by track number 1 to 8 (the race picks them by CurrentTrack). A track outside
// 1 to 8, or one whose data cannot be read, loads empty sets.
MaskModule trackMask(int track);
HitModule trackHit(int track);
CpModule trackCp(int track);
inline constexpr BridgeModule bridge{};

inline constexpr MaskModule track1mask{1}, track2mask{2}, track3mask{3}, track4mask{4},
    track5mask{5}, track6mask{6}, track7mask{7}, track8mask{8};
inline constexpr HitModule track1hit{1}, track2hit{2}, track3hit{3}, track4hit{4}, track5hit{5},
    track6hit{6}, track7hit{7}, track8hit{8};
inline constexpr CpModule track1cp{1}, track2cp{2}, track3cp{3}, track4cp{4}, track5cp{5},
    track6cp{6}, track7cp{7}, track8cp{8};

}  // namespace brimble::trackdata
