// trackgen: designs the eight tracks from their layouts. For each layout it builds the centre
// line, the road, wall and gate polygons, checks every rule the race places on track data,
// and writes data/tracks/track<N>.json; with --docs it also draws each track and writes the
// figures page. A track that breaks a rule is reported and not written (unless --force), so a
// bad layout never reaches the game. Output is deterministic: regenerating gives equal bytes.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "centreline.h"
#include "checks.h"
#include "gates.h"
#include "layout.h"
#include "output.h"
#include "render.h"
#include "road.h"
#include "walls.h"

namespace fs = std::filesystem;
using namespace trackgen;

namespace {

bool writeFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Designs Brimble's tracks from their layouts and writes the track data"};
    std::string layouts = "data/tracks/layouts", out = "data/tracks", docs;
    std::vector<int> only;
    bool force = false;
    app.add_option("--layouts", layouts, "folder of track<N>.json layouts");
    app.add_option("--out", out, "folder the track data files go to");
    app.add_option("--docs", docs, "also draw the tracks and write their figures page here");
    app.add_option("--track", only, "only these tracks (1 to 8)");
    app.add_flag("--force", force, "write tracks even when they break a rule");
    CLI11_PARSE(app, argc, argv);

    int failures = 0;
    std::vector<TrackSummary> summaries;
    for (int n = 1; n <= 8; ++n) {
        if (!only.empty() && std::find(only.begin(), only.end(), n) == only.end()) continue;
        std::string error;
        auto layout = readLayout(
            (fs::path(layouts) / ("track" + std::to_string(n) + ".json")).string(), error);
        std::optional<Centreline> line;
        std::optional<std::vector<Ring>> road, walls;
        std::vector<Ring> gates;
        if (layout) line = Centreline::build(layout->corners, error);
        if (line) road = buildRoad(*layout, *line, error);
        // The gates reach into the walls round the road; where one cannot, the walls close in.
        if (road) walls = buildWalls(*layout, *road, {}, error);
        if (walls) gates = buildGates(*layout, *line, WallArea(*walls));
        if (walls) walls = buildWalls(*layout, *road, gates, error);
        if (!walls) {
            std::fprintf(stderr, "track %d: %s\n", n, error.c_str());
            ++failures;
            continue;
        }
        TrackShapes shapes{.road = *road, .walls = *walls, .gates = gates};
        Checked checked = checkTrack(*layout, *line, shapes);
        const Figures& f = checked.figures;
        std::printf(
            "track %d: road %zu polygons (%zu vertices), walls %zu (%zu), lap %.0f, narrowest "
            "%.1f, "
            "at the grid %.1f%s\n",
            n, f.roadPolygons, f.roadVertices, f.wallPolygons, f.wallVertices, f.lap, f.narrowest,
            f.atGrid, checked.problems.empty() ? "" : ": BREAKS RULES");
        for (const std::string& p : checked.problems) std::printf("  - %s\n", p.c_str());
        if (!checked.problems.empty()) ++failures;
        if (checked.problems.empty() || force) {
            fs::path file = fs::path(out) / ("track" + std::to_string(n) + ".json");
            if (!writeFile(file, trackJson(*layout, *line, shapes))) {
                std::fprintf(stderr, "track %d: cannot write %s\n", n, file.c_str());
                ++failures;
            }
            if (!docs.empty()) {
                fs::path png = fs::path(docs) / ("track" + std::to_string(n) + ".png");
                if (!renderTrack(*layout, *line, shapes, f, png.string())) {
                    std::fprintf(stderr, "track %d: cannot write %s\n", n, png.c_str());
                    ++failures;
                }
            }
        }
        summaries.push_back({*layout, f});
    }
    if (!docs.empty() && only.empty() && failures == 0 &&
        !writeFile(fs::path(docs) / "README.md", figuresMarkdown(summaries))) {
        std::fprintf(stderr, "cannot write %s/README.md\n", docs.c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
