/*
 * Turns finished track shapes and figures into two texts, the JSON data of one track and the
 * Markdown page about the tracks; the caller writes them to disk. Both functions only build
 * strings, so nothing here can fail on a file. Number formatting, polygon lists and quoting go
 * through small helpers that the JSON writer strings together by hand, key by key. Polygons are
 * moved to the stored coordinates on the way out, while centre line samples stay in world
 * coordinates.
 */
#include "output.h"

#include <cmath>
#include <cstdio>

namespace trackgen {

namespace {

// Samples of the centre line written for the art and the computer driver.
constexpr double kCentreSpacing = 10;

// Formats a number in its shortest useful form, so equal values give equal text. Whole numbers
// below 1e15 go through an integer, which drops the decimal point and also turns a negative zero
// into plain 0.
std::string num(double v) {
    char buf[40];
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    else
        std::snprintf(buf, sizeof buf, "%.15g", v);
    // Fifteen significant digits hide the binary rounding of a decimal: 1370.4 prints as 1370.4,
    // where seventeen digits could show a tail of noise.
    return buf;
}

// Writes each ring as one flat array x0, y0, x1, y1 and so on, keeping the order of rings and
// vertices, so a polygon's index in the file is its index in the vector. An empty list still gives
// a valid empty array.
std::string polygons(const std::vector<Ring>& rs, double scale) {
    std::string s = "[\n";
    for (size_t i = 0; i < rs.size(); ++i) {
        s += "    [";
        for (size_t k = 0; k < rs[i].size(); ++k) {
            if (k) s += ", ";
            // World to stored coordinates: the origin moves to (1000, 1000), then the scale
            // divides. World x 1370 becomes 92.5 at the road's scale of 4 and 370 at the scale of
            // 1 used for walls and gates.
            s += num((rs[i][k].x - 1000) / scale) + ", " + num((rs[i][k].y - 1000) / scale);
        }
        // JSON allows no comma after the last element, so only the rings before it get one.
        s += i + 1 < rs.size() ? "],\n" : "]\n";
    }
    return s + "  ]";
}

// Escapes just the quote and the backslash; other bytes pass through as they are. The text must
// therefore hold no line breaks or other control characters, which JSON does not accept inside a
// string.
std::string quote(const std::string& t) {
    std::string s = "\"";
    for (char c : t) {
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s + "\"";
}

}  // namespace

// The keys come out in a fixed order, and the scales given to the polygon writer are part of the
// file format: changing one here means changing whatever reads the file.
std::string trackJson(const Layout& layout, const Centreline& line, const TrackShapes& shapes) {
    std::string s = "{\n";
    s += "  \"track\": " + num(layout.track) + ",\n";
    s += "  \"theme\": " + quote(layout.theme) + ",\n";
    s += "  \"road\": " + polygons(shapes.road, 4) + ",\n";
    s += "  \"walls\": " + polygons(shapes.walls, 1) + ",\n";
    s += "  \"gates\": " + polygons(shapes.gates, 1) + ",\n";
    // World coordinates and the road's width, from the start line in driving order.
    s += "  \"centerline\": [\n";
    // Rounding the count up keeps samples at most 10 apart while they still divide the lap evenly:
    // a lap of 4003 gives 401 samples about 9.98 apart.
    const int n = static_cast<int>(std::ceil(line.length() / kCentreSpacing));
    // Dividing after rounding gives the double closest to the decimal, so the number prints with
    // at most one digit after the point.
    auto tenth = [](double v) { return std::round(v * 10) / 10; };
    for (int i = 0; i < n; ++i) {
        // Each position is worked out from the index instead of adding up steps, so no error
        // builds up round the lap. The last sample lies one step before the start line; the start
        // is not repeated, and a reader has to join last to first.
        double at = line.length() * i / n;
        Vec p = line.point(at);
        s += "    [" + num(tenth(p.x)) + ", " + num(tenth(p.y)) + ", " +
             num(tenth(line.width(at))) + (i + 1 < n ? "],\n" : "]\n");
    }
    s += "  ]\n}\n";
    return s;
}

// Builds the page from a fixed introduction, one table row per track, fixed prose and then one
// picture section per track, both lists in the order given.
std::string figuresMarkdown(const std::vector<TrackSummary>& tracks) {
    std::string s =
        "# The eight tracks\n\n"
        "Each track is designed in `data/tracks/layouts/track<N>.json` (centre line corners with "
        "radii and widths, off-road margin, gates, bridges, theme) and generated into "
        "`data/tracks/track<N>.json` by `trackgen`, which also draws the pictures below and this "
        "table. Regenerate everything with\n\n"
        "    build/tools/trackgen/trackgen --layouts data/tracks/layouts --out data/tracks "
        "--docs docs/tracks\n\n"
        "The pictures show the road (grey), the off-road ground (the track's ground colour), the "
        "walls (dark), the gates numbered in driving order, the start line with its sensor, the "
        "four grid slots and the bridges with their rails (red). Lap length is measured along the "
        "centre line; road width square to it, on the polygons themselves.\n\n"
        "| track | theme | character | road polygons (vertices) | wall polygons (vertices) | "
        "lap | narrowest road | road at the grid |\n"
        "|---|---|---|---|---|---|---|---|\n";
    // Shared by the table rows and the picture headings. Text beyond 399 characters is cut,
    // newline included, so a layout's theme and character must stay short.
    char buf[400];
    for (const TrackSummary& t : tracks) {
        const Figures& f = t.figures;
        // The arguments follow the column order of the table header above. Theme and character go
        // in unescaped, so a vertical bar in either would split its cell. Lengths are rounded to
        // whole units here: a narrowest road of 79.6 shows as 80.
        std::snprintf(
            buf, sizeof buf, "| %d | %s | %s | %zu (%zu) | %zu (%zu) | %.0f | %.0f | %.0f |\n",
            t.layout.track, t.layout.theme.c_str(), t.layout.character.c_str(), f.roadPolygons,
            f.roadVertices, f.wallPolygons, f.wallVertices, f.lap, f.narrowest, f.atGrid);
        s += buf;
    }
    // The raw string starts with a line break, which leaves the blank line that ends the table.
    // Its numbers are typed in, not computed: the 7 of the disc and the 12 along the gate repeat
    // kBoxReachPastStrip and kGateEndInWalls, so a change to those constants needs a change here
    // too.
    s += R"(
Track 1 keeps the shapes the race and its tiles were made for: its nine gates, road polygon 2
(under the grid) and wall polygon 3 (the margin south of the bottom straight) exactly, and the
stored extents of road and walls. Its road count is close to the reference figure for this
track (29 road polygons of 129 vertices); its walls, 36 polygons of 135 vertices there, have
grown the teeth that close in on its gates (below), which the decomposition pays for in extra
polygons.

## Layouts

A layout (`data/tracks/layouts/track<N>.json`) holds, in world coordinates:

| key | meaning |
|---|---|
| `centre_line` | the circuit as a tangent polygon in driving order: `[x, y, radius, width?]` per corner; each corner is rounded by an arc of its radius; the first corner is the start point on the start line (radius 0) and the lap runs west from it |
| `width` | the road width at corners that give none; widths blend linearly along the straights |
| `margin`, `wall_tolerance` | off-road ground between road and walls, and how far the simplified wall outline may stray from it |
| `arc_step`, `outer_step` | degrees of a corner per road polygon, and between vertices on the outside of a corner |
| `road_grid`, `road_grid_offset` | road vertices snap to `offset + k * grid` world units (stored multiples of one half) |
| `gate_first`, `gate_last` or `gate_at` | the nine gates: evenly spaced from `gate_first` after the start line to `gate_last` before it, or at the listed distances; each reaches at least `gate_overhang` past the road's edge and on into the walls, `gate_thickness` thick |
| `gates`, `road_pins`, `wall_pins`, `bounds` | shapes kept exactly, in stored coordinates (a pin names its index; a road pin also its entry and exit chords), and the area the walls fill (world coordinates; the whole tile area when missing) |
| `bridges` | `[x, y, rotation]` of each bridge picture, for the checks and the pictures |
| `theme`, `character`, `ground`, `start_sensor_height` | for the art and the pictures; the start-line sensor's height H |

How the polygons come about: the road is cut into cross-sections along the centre line (at
every straight's ends and every `arc_step` round a corner, with extra points on the outside of
the corner), snapped to the grid, and neighbouring sections are merged into convex polygons of
at most eight vertices, so road polygons share their edges exactly. The walls are the bounds
minus the road grown by the margin (Clipper), opened by a vertical cut, triangulated and merged
back into convex polygons of at most eight vertices. `trackgen` refuses to write a track that
breaks any rule the race places on track data; the same rules are tested in `tests/trackdata`.

No gate can be driven round. The race stops a kart whose front strip (16 wide, 7 deep, at the
kart's nose) meets a wall and counts a gate when the kart's box (24 by 44) meets it. The middle
of the strip's back edge therefore never enters a wall, and the box holds a disc of 7 about
that point: a gate is passed for sure when the walls and the gate grown by 7 leave that point
no way from the road before the gate to the road after it. `trackgen` checks exactly that on a
raster of the tile area (one unit a cell, a cell blocked only when all of it is, so the check
errs towards open ground), with all nine gates in place. By design the gates' ends reach well
into the walls (12 along the gate): a generated gate is made long enough where the walls are
that deep, and where a gate cannot be (track 1's, which are given, and a few ends against thin
walls on tracks 3 and 7) the walls close in on the end in a tooth along the gate's line, never
nearer than 40 to the road, the least off-road ground (so the tooth at track 1's gate 6 inner
end stops at the gate's corner).

)";
    // The picture links are relative, so the page has to lie in the same folder as the
    // track<N>.png files, and the layout's track number must match the number in the picture's
    // name.
    for (const TrackSummary& t : tracks) {
        std::snprintf(buf, sizeof buf, "## Track %d: %s\n\n![track %d](track%d.png)\n\n",
                      t.layout.track, t.layout.character.c_str(), t.layout.track, t.layout.track);
        s += buf;
    }
    return s;
}

}  // namespace trackgen
