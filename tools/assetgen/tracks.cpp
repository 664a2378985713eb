// Track art: the whole 2000 x 2000 world of a track is drawn once from its data (ground,
// tarmac with kerbs, solid scenery on the walls, the start line and grid, water under the
// bridges), then cut into the sixteen tiles, so the tiles meet without seams and everything the
// player sees as road, grass or wall is exactly where the race's sensors are. The minimap and
// the carousel icon are drawn from the same data.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "painters.h"
#include "track.h"

namespace brimble::assetgen {

namespace {

// Cutting and shrinking work in canvas pixels, while the painters work in world units. The canvas
// is 4000 pixels a side, so the four by four tiles cover it exactly when a tile is 1000 pixels
// wide; a change here has to go with the tiles' pixel size.
constexpr int kPx = 2;  // canvas pixels per world unit: the tiles' scale
constexpr int kCanvas = static_cast<int>(kWorld) * kPx;

void addPolygons(cairo_t* cr, const std::vector<Polygon>& polys) {
    // Starts a fresh path and gathers the polygons into it, so that one fill or clip treats them
    // as a single shape. Under the winding rule overlaps merge, and a ring wound the opposite way,
    // like the outer margin of the placeholder track, cuts a hole.
    cairo_new_path(cr);
    for (const auto& p : polys) polygon(cr, p);
}

// Coverage of a set of polygons (their union, winding rule) at canvas resolution.
struct Mask {
    // Coverage 0..255, row by row from the top, kCanvas bytes to a row with no padding.
    std::vector<uint8_t> a;
    uint8_t px(int x, int y) const {
        // Beyond the canvas counts as not covered, so callers may probe a few units past the
        // world's edge.
        if (x < 0 || y < 0 || x >= kCanvas || y >= kCanvas) return 0;
        return a[static_cast<size_t>(y) * kCanvas + x];
    }
    // Takes world units and answers from the pixel under the point; half coverage or more counts
    // as inside. For example wx 10.3 falls in pixel column 20.
    bool inside(double wx, double wy) const {
        return px(static_cast<int>(wx * kPx), static_cast<int>(wy * kPx)) >= 128;
    }
};

Mask rasterise(const std::vector<Polygon>& polys) {
    // A8 holds one byte of coverage per pixel, which is all a mask needs. The inner block ends the
    // context's life before the pixels are read.
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_A8, kCanvas, kCanvas));
    {
        Context c = newContext(s.get());
        cairo_scale(c.get(), kPx, kPx);
        addPolygons(c.get(), polys);
        cairo_set_fill_rule(c.get(), CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgba(c.get(), 0, 0, 0, 1);
        cairo_fill(c.get());
    }
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(s.get());
    Mask m;
    m.a.resize(static_cast<size_t>(kCanvas) * kCanvas);
    // Cairo may pad its rows, so they are copied one at a time by the stride into the unpadded
    // mask.
    int stride = cairo_image_surface_get_stride(s.get());
    const unsigned char* d = cairo_image_surface_get_data(s.get());
    for (int y = 0; y < kCanvas; ++y)
        std::copy(d + static_cast<ptrdiff_t>(y) * stride,
                  d + static_cast<ptrdiff_t>(y) * stride + kCanvas,
                  m.a.begin() + static_cast<ptrdiff_t>(y) * kCanvas);
    return m;
}

// A point on the outline of a polygon set, with the direction into the set.
struct EdgePoint {
    double x, y;
    double dx, dy;  // along the outline, unit
    double nx, ny;  // into the set, unit
};

// Samples every polygon edge and keeps the points where one side is in the set and the other
// is not: the outline of the union, whatever the polygons share among themselves.
std::vector<EdgePoint> outline(const std::vector<Polygon>& polys, const Mask& m, double step) {
    std::vector<EdgePoint> out;
    for (const auto& p : polys) {
        size_t n = p.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            double x0 = p[2 * i], y0 = p[2 * i + 1];
            double x1 = p[2 * ((i + 1) % n)], y1 = p[2 * ((i + 1) % n) + 1];
            double len = std::hypot(x1 - x0, y1 - y0);
            // A repeated point gives an edge without length, and dividing by it would spoil the
            // direction.
            if (len < 1e-6) continue;
            double dx = (x1 - x0) / len, dy = (y1 - y0) / len;
            // Samples sit in the middle of their steps, so a mark one step long centred on each
            // joins up with the next. An edge of 20 with step 8 is sampled at 4 and 12; an edge of
            // half a step or less yields no point.
            for (double s = step / 2; s < len; s += step) {
                double x = x0 + dx * s, y = y0 + dy * s;
                // Nothing is marked within 8 units of the world's border, so the outer side of a
                // margin wall, such as the placeholder's at 2 and 1998, gets no barrier.
                if (x < 8 || y < 8 || x > kWorld - 8 || y > kWorld - 8) continue;
                // Probes 3 units to either side of the edge. Both inside means a seam between
                // neighbouring polygons, both outside means no body to border; neither is outline.
                bool a = m.inside(x - dy * 3, y + dx * 3), b = m.inside(x + dy * 3, y - dx * 3);
                if (a == b) continue;
                // The normal points to whichever probe was inside. Going east (dx 1, dy 0), probe
                // a lies at y + 3; if that one is inside, the normal is (0, 1), down the screen.
                double nx = a ? -dy : dy, ny = a ? dx : -dx;
                out.push_back({x, y, dx, dy, nx, ny});
            }
        }
    }
    return out;
}

// What sets one scenery's walls apart from another's. lookOf fills the fields by position, so
// their order here matters. Where the barrier is striped, barrierA and barrierB alternate along
// it.
struct Look {
    Rgb wallFloor;
    double lakeThreshold;  // wall ground above this noise value is water (1: never)
    Rgb barrierA, barrierB;
    enum class Barrier { Tyres, Hedge, Concrete, Fence, Reeds, Hazard } barrier;
};

Look lookOf(Scenery s) {
    using B = Look::Barrier;
    switch (s) {
        case Scenery::Meadow:
            return {Rgb::hex(0x3f8f26), 0.70, ink::red, ink::white, B::Tyres};
        case Scenery::City:
            return {Rgb::hex(0x8c8f98), 1.0, Rgb::hex(0xd4d6dc), Rgb::hex(0x9a9ea8), B::Concrete};
        case Scenery::River:
            return {Rgb::hex(0x1f7d22), 0.66, Rgb::hex(0x2f8cf0), ink::white, B::Tyres};
        case Scenery::Pines:
            return {Rgb::hex(0x2c5f30), 0.62, Rgb::hex(0x9a6a3a), Rgb::hex(0x6e4622), B::Fence};
        case Scenery::Park:
            return {Rgb::hex(0x4f9c5a), 0.58, Rgb::hex(0x2f7a36), Rgb::hex(0x3f9a46), B::Hedge};
        case Scenery::Marsh:
            return {Rgb::hex(0x5a7d52), 0.46, Rgb::hex(0x8a9a3a), Rgb::hex(0x5f7a2a), B::Reeds};
        case Scenery::Quarry:
            return {Rgb::hex(0x7a756e), 1.0, ink::gold, Rgb::hex(0x2a2a2a), B::Hazard};
        case Scenery::Canyon:
            return {Rgb::hex(0xc0683c), 1.0, ink::red, ink::white, B::Tyres};
    }
    // Reached only by a value outside the enum, since the switch returns for each named scenery.
    return {};
}

// What the painters share for one track. It refers to the track data instead of copying it, so the
// data must outlive it. Each noise layer and random stream adds its own offset to seed, which
// keeps the patterns apart yet repeatable.
struct World {
    const TrackData& t;
    Look look;
    Mask road, walls;
    uint32_t seed;

    // One broad noise field decides where water lies in the walls. wallTexel colours by it and
    // scenery() plants by it, so both must go on reading the same field or trees would stand in
    // lakes.
    double lake(double x, double y) const { return fractalNoise(x / 260, y / 260, seed + 50, 3); }
    bool water(double x, double y) const { return lake(x, y) > look.lakeThreshold; }

    Rgb groundTexel(double x, double y) const {
        double n1 = fractalNoise(x / 90, y / 90, seed, 3);
        double grain = valueNoise(x * 0.8, y * 0.8, seed + 7) - 0.5;
        Rgb c = t.theme.ground;
        // The brightness factor joins broad patches (n1) with fine grain. A result above 1 is
        // harmless because paintTexels clamps when it packs the bytes.
        double k = 0.93 + 0.14 * n1 + 0.07 * grain;
        switch (t.theme.scenery) {
            case Scenery::City:
                // Paving joints every 50 units. Texels are sampled at .25 and .75 of a unit, so a
                // limit of 0.7 catches just the first and the joint is one pixel wide.
                if (std::fmod(x, 50) < 0.7 || std::fmod(y, 50) < 0.7) k *= 0.9;
                break;
            case Scenery::Quarry:
                k += 0.1 * grain;
                break;
            case Scenery::Canyon:
                // Slanted sand ripples; n1 inside the sine bends them so that they don't run as
                // ruled lines.
                k += 0.03 * std::sin((x * 0.35 + y * 0.9 + 40 * n1) / 2.5);
                break;
            default:
                break;
        }
        return {c.r * k, c.g * k, c.b * k};
    }

    Rgb roadTexel(double x, double y) const {
        double n1 = fractalNoise(x / 70, y / 70, seed + 3, 2);
        double grain = valueNoise(x * 1.3, y * 1.3, seed + 9) - 0.5;
        double k = 0.94 + 0.1 * n1 + 0.12 * grain;
        Rgb c = Rgb::hex(0x5a5d66);
        return {c.r * k, c.g * k, c.b * k};
    }

    // Depth is how far the lake noise lies above the threshold. The blend from light to dark blue
    // is complete at 1/9, about 0.11.
    Rgb waterTexel(double x, double y, double depth) const {
        // The noise is stretched more in x than in y, so the bright glints come out as flat
        // horizontal streaks.
        double ripple = valueNoise(x / 6, y / 2.5, seed + 31);
        Rgb c = Rgb::hex(0x6cc4ee).mix(Rgb::hex(0x2a7fcc), std::min(1.0, depth * 9));
        return c.lighter(ripple > 0.8 ? 0.25 : 0);
    }

    Rgb wallTexel(double x, double y) const {
        double lv = lake(x, y);
        double th = look.lakeThreshold;
        // Water, shore and solid floor are successive bands of the same noise. With the Meadow's
        // threshold of 0.70, a value of 0.75 is water with depth 0.05, 0.69 is shore, and 0.675 or
        // less is floor.
        if (lv > th) return waterTexel(x, y, lv - th);
        if (lv > th - 0.025) return Rgb::hex(0xe3d29a);  // the shore
        double n1 = fractalNoise(x / 40, y / 40, seed + 11, 3);
        double grain = valueNoise(x, y, seed + 13) - 0.5;
        Rgb c = look.wallFloor;
        double k = 0.88 + 0.24 * n1 + 0.08 * grain;
        if (t.theme.scenery == Scenery::Canyon) {
            // Horizontal rock strata, with a slow noise shifting y so the layers wave. The sine
            // runs -1..1 and becomes a mix of 0..1.
            double band = std::sin((y + 60 * fractalNoise(x / 200, y / 200, seed + 17, 2)) / 14);
            c = c.mix(Rgb::hex(0xe09a5c), 0.5 + 0.5 * band);
        } else if (t.theme.scenery == Scenery::Quarry) {
            // Adds to the grain already in k, giving 0.20 in all, and darkens scattered patches
            // where a coarser noise peaks.
            k += 0.12 * grain + (valueNoise(x / 9, y / 9, seed + 19) > 0.85 ? -0.2 : 0);
        } else if (t.theme.scenery == Scenery::City) {
            // A finer grid than the street ground's. The limit of 0.8 catches the samples at both
            // .25 and .75, so these joints are two pixels wide.
            if (std::fmod(x, 25) < 0.8 || std::fmod(y, 25) < 0.8) k *= 0.88;
        }
        return {c.r * k, c.g * k, c.b * k};
    }
};

void paintTexels(const World& w, cairo_surface_t* s) {
    // Writes every pixel of the canvas, so it has to run before any cairo drawing. The flush here
    // and the mark_dirty at the end are what cairo asks for around direct access to its pixels.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    auto byte = [](double v) {
        return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255));
    };
    for (int py = 0; py < kCanvas; ++py) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(py) * stride);
        // Colours are taken at the pixel's centre, in world units, so the noise keeps its size in
        // the world if kPx changes.
        double y = (py + 0.5) / kPx;
        for (int px = 0; px < kCanvas; ++px) {
            double x = (px + 0.5) / kPx;
            double r = w.road.px(px, py) / 255.0, wl = w.walls.px(px, py) / 255.0;
            Rgb c{0, 0, 0};
            // The three materials are weighted by coverage, which keeps the edges smooth. Ground
            // gets what road and wall leave: with road 0.5 and wall 0.25 it gets 0.25.
            double g = std::max(0.0, 1 - r - wl);
            if (g > 0) {
                Rgb t = w.groundTexel(x, y);
                c = {c.r + t.r * g, c.g + t.g * g, c.b + t.b * g};
            }
            if (r > 0) {
                Rgb t = w.roadTexel(x, y);
                c = {c.r + t.r * r, c.g + t.g * r, c.b + t.b * r};
            }
            if (wl > 0) {
                // Where road and wall overlap the road wins: with road 0.25 and wall 1 the wall
                // gets 0.75 and the ground nothing. The three weights therefore add up to 1 and no
                // edge turns dark or too bright.
                double k = std::min(wl, 1 - std::min(r, 1.0));
                Rgb t = w.wallTexel(x, y);
                c = {c.r + t.r * k, c.g + t.g * k, c.b + t.b * k};
            }
            // Opaque pixels, alpha in the top byte. With alpha at full, cairo's premultiplied
            // colours equal the plain ones.
            row[px] = 0xff000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
        }
    }
    cairo_surface_mark_dirty(s);
}

// ---- Scenery objects ----

void shadow(cairo_t* cr, double x, double y, double rx, double ry) {
    // The circle is built under a stretched matrix and filled after the restore; cairo keeps the
    // path through a restore, so the ellipse survives. It expects no path left over, since an arc
    // joins itself to any current point.
    cairo_save(cr);
    cairo_translate(cr, x + rx * 0.25, y + ry * 0.3);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0, 0, 0.05, 0.28);
    cairo_fill(cr);
}

void roundTree(cairo_t* cr, double x, double y, double r, Rgb leaf, Rng& rng) {
    cairo_set_line_width(cr, 1.6);
    // A cluster of puffs makes the crown, outlined once as a whole.
    double puffs[5][3];
    for (int i = 0; i < 5; ++i) {
        // The first puff sits in the middle, the other four around it. The random turn is drawn
        // for the first as well, so removing it there would shift the numbers the later trees get.
        double a = i * 2 * M_PI / 5 + rng.range(0, 1);
        double d = i == 0 ? 0 : r * 0.42;
        puffs[i][0] = x + std::cos(a) * d;
        puffs[i][1] = y + std::sin(a) * d;
        puffs[i][2] = i == 0 ? r * 0.75 : r * rng.range(0.5, 0.62);
    }
    cairo_new_path(cr);
    for (auto& p : puffs) {
        // Without a new sub-path cairo would join the circles with straight lines.
        cairo_new_sub_path(cr);
        cairo_arc(cr, p[0], p[1], p[2], 0, 2 * M_PI);
    }
    setColor(cr, ink::outline, 0.9);
    cairo_set_line_width(cr, 3.2);
    // The stroke comes before the fill, so the fill hides the lines where puffs overlap and the
    // inner half of the outline. Of the 3.2 width, 1.6 remains round the outside. The fill relies
    // on the winding rule set by clipTo; even-odd would leave holes in the overlaps.
    cairo_stroke_preserve(cr);
    setColor(cr, leaf);
    cairo_fill(cr);
    for (auto& p : puffs) {
        fillCircle(cr, p[0] - p[2] * 0.25, p[1] - p[2] * 0.3, p[2] * 0.55, leaf.lighter(0.22));
    }
    fillCircle(cr, x - r * 0.35, y - r * 0.4, r * 0.18, leaf.lighter(0.45));
}

void pineTree(cairo_t* cr, double x, double y, double r, Rgb leaf, Rng& rng) {
    // Three stacked stars with radii of 1, 0.72 and 0.44 times r, each lighter and turned a little
    // further than the one below, read as a tree seen from above.
    double turn = rng.range(0, M_PI);
    for (int layer = 0; layer < 3; ++layer) {
        double rr = r * (1 - layer * 0.28);
        Rgb c = leaf.lighter(layer * 0.12);
        cairo_new_path(cr);
        int points = 8;
        for (int i = 0; i < 2 * points; ++i) {
            double a = turn + i * M_PI / points + layer * 0.3;
            // Odd corners are pulled in to 0.55 of the radius, which makes an eight-pointed star
            // out of sixteen corners.
            double d = i % 2 ? rr * 0.55 : rr;
            cairo_line_to(cr, x + std::cos(a) * d, y + std::sin(a) * d);
        }
        cairo_close_path(cr);
        setColor(cr, ink::outline, 0.85);
        cairo_set_line_width(cr, layer == 0 ? 2.6 : 1.2);
        cairo_stroke_preserve(cr);
        setColor(cr, c);
        cairo_fill(cr);
    }
    fillCircle(cr, x, y, r * 0.12, Rgb::hex(0x6e4622));
}

void rock(cairo_t* cr, double x, double y, double r, Rgb c, Rng& rng) {
    cairo_new_path(cr);
    // The corners lie at even angles with radii of 0.75 to 1 times r, so the outline cannot cross
    // itself. Heights are squashed to 0.85.
    int n = 7 + static_cast<int>(rng.range(0, 3));
    double turn = rng.range(0, 2 * M_PI);
    std::vector<double> xy;
    for (int i = 0; i < n; ++i) {
        double a = turn + i * 2 * M_PI / n, d = r * rng.range(0.75, 1.0);
        xy.push_back(x + std::cos(a) * d);
        xy.push_back(y + std::sin(a) * d * 0.85);
    }
    polygon(cr, xy);
    setColor(cr, ink::outline, 0.9);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke_preserve(cr);
    setColor(cr, c);
    cairo_fill(cr);
    // Lit top face.
    cairo_save(cr);
    // Reuses the same outline, shrunk about the rock's centre to 62 by 55 percent and moved up and
    // left. Cairo applies the last transform first: the centre goes to the origin, then the scale,
    // then the shift.
    cairo_translate(cr, x - r * 0.18, y - r * 0.22);
    cairo_scale(cr, 0.62, 0.55);
    cairo_translate(cr, -x, -y);
    polygon(cr, xy);
    cairo_restore(cr);
    setColor(cr, c.lighter(0.25));
    cairo_fill(cr);
}

void cactus(cairo_t* cr, double x, double y, double r) {
    fillCircle(cr, x, y, r * 1.05, ink::outline, 0.9);
    fillCircle(cr, x, y, r * 0.9, Rgb::hex(0x3e9a44));
    cairo_set_line_width(cr, 0.8);
    setColor(cr, Rgb::hex(0x2a6e30));
    for (int i = 0; i < 6; ++i) {
        // Three diameters' worth of ribs, drawn as six spokes 60 degrees apart.
        double a = i * M_PI / 3;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + std::cos(a) * r * 0.85, y + std::sin(a) * r * 0.85);
        cairo_stroke(cr);
    }
    fillCircle(cr, x, y - r * 0.1, r * 0.25, Rgb::hex(0xff6fa8));
}

void building(cairo_t* cr, double x, double y, double w, double h, Rng& rng) {
    static constexpr uint32_t kRoofs[] = {0xd0603a, 0x4a7fc0, 0xe0b040, 0x7a8a9a,
                                          0xb05a8a, 0x5aa070, 0xc8c8d0};
    // The divisor is the number of roof colours above and must change with the list. Unlike the
    // round objects, a building is placed by its top left corner.
    Rgb roof = Rgb::hex(kRoofs[rng.next() % 7]);
    cairo_set_source_rgba(cr, 0, 0, 0.05, 0.3);
    cairo_rectangle(cr, x + 6, y + 7, w, h);
    cairo_fill(cr);
    roundedRect(cr, x, y, w, h, 3);
    setColor(cr, ink::outline);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    setColor(cr, roof);
    cairo_fill(cr);
    roundedRect(cr, x + 5, y + 5, w - 10, h - 10, 2);
    setColor(cr, roof.lighter(0.18));
    cairo_fill(cr);
    // Roof details: vents and air conditioners.
    int units = 1 + static_cast<int>(rng.next() % 3);
    for (int i = 0; i < units; ++i) {
        // The upper limit leaves room for a 12 by 9 unit: on a roof 50 wide, ux ends at 26 and the
        // unit at 38. The floor of 11 keeps the range from turning inside out on a small roof.
        double ux = x + rng.range(10, std::max(11.0, w - 24)),
               uy = y + rng.range(10, std::max(11.0, h - 20));
        cairo_rectangle(cr, ux, uy, 12, 9);
        setColor(cr, ink::outline);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke_preserve(cr);
        setColor(cr, Rgb::hex(0xd8dde4));
        cairo_fill(cr);
        fillCircle(cr, ux + 6, uy + 4.5, 3, Rgb::hex(0x7a828e));
    }
}

void reeds(cairo_t* cr, double x, double y, double r, Rng& rng) {
    cairo_set_line_width(cr, 1.3);
    for (int i = 0; i < 9; ++i) {
        // Stems fan out from one root to between 0.2 and 1 times r, each with a seed head at its
        // tip.
        double a = rng.range(0, 2 * M_PI), d = rng.range(0.2, 1) * r;
        double ex = x + std::cos(a) * d, ey = y + std::sin(a) * d;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, ex, ey);
        setColor(cr, Rgb::hex(0x4a6a22));
        cairo_stroke(cr);
        fillCircle(cr, ex, ey, 1.6, Rgb::hex(0x7a4a22));
    }
}

void lilyPad(cairo_t* cr, double x, double y, double r, Rng& rng) {
    double a = rng.range(0, 2 * M_PI);
    cairo_new_path(cr);
    // The arc stops 0.6 radians short of a full turn, and the line to the centre turns that gap
    // into the leaf's notch.
    cairo_arc(cr, x, y, r, a + 0.5, a + 2 * M_PI - 0.1);
    cairo_line_to(cr, x, y);
    cairo_close_path(cr);
    setColor(cr, Rgb::hex(0x2f7a2a));
    cairo_set_line_width(cr, 1);
    cairo_stroke_preserve(cr);
    setColor(cr, Rgb::hex(0x5ab04a));
    cairo_fill(cr);
    // The chance is drawn for each pad, flower or not, so a pad uses two random numbers either
    // way.
    if (rng.uniform() < 0.3) fillCircle(cr, x + r * 0.2, y - r * 0.2, r * 0.35, Rgb::hex(0xffa8d0));
}

// ---- Drawing the world ----

void clipTo(cairo_t* cr, const std::vector<Polygon>& polys) {
    // Narrows the current clip and sets the winding rule, both of which last until cairo_restore,
    // so a caller has to bracket it with save and restore. Clipping also clears the path.
    addPolygons(cr, polys);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
}

// The local frame of a bridge: x along the deck (the direction of travel), y across it.
void toBridge(cairo_t* cr, const Bridge& b) {
    // Move first, then turn, so the deck rotates about its own centre. With y down a positive
    // angle is clockwise: at 90 degrees the local x points down the screen.
    cairo_translate(cr, b.x, b.y);
    cairo_rotate(cr, b.rotation * M_PI / 180);
}

bool nearRiver(const TrackData& t, double x, double y, double margin) {
    for (const auto& b : t.bridges) {
        // Undoes toBridge: shifts to the bridge's centre and turns back by its rotation. For a
        // bridge at 90 degrees, a point 100 below the centre becomes lx 100, ly 0, which is
        // outside the band for a margin of 15 (75).
        double a = -b.rotation * M_PI / 180, dx = x - b.x, dy = y - b.y;
        double lx = dx * std::cos(a) - dy * std::sin(a), ly = dx * std::sin(a) + dy * std::cos(a);
        if (std::fabs(lx) < 60 + margin && std::fabs(ly) < 700) return true;
    }
    return false;
}

// Water flows under each bridge across the deck, wherever the ground beside it is solid.
void rivers(cairo_t* cr, const World& w) {
    for (const auto& b : w.t.bridges) {
        cairo_save(cr);
        // The walls are in world coordinates, so the clip must be set before toBridge changes the
        // frame. It keeps the water off road and open ground.
        clipTo(cr, w.t.walls);
        toBridge(cr, b);
        // Three nested strips are painted from wide to narrow, leaving 8 units of sand and 18 of
        // shallow water on each side of the deep channel. The length of 700 either way matches
        // nearRiver, which keeps the scenery off it.
        cairo_rectangle(cr, -66, -700, 132, 1400);
        setColor(cr, Rgb::hex(0xe3d29a));
        cairo_fill(cr);
        cairo_rectangle(cr, -58, -700, 116, 1400);
        setColor(cr, Rgb::hex(0x3a8fd8));
        cairo_fill(cr);
        cairo_rectangle(cr, -40, -700, 80, 1400);
        setColor(cr, Rgb::hex(0x2a78c4));
        cairo_fill(cr);
        // Seeded anew for each bridge, so the streaks under one don't depend on how many came
        // before.
        Rng rng(w.seed + 400);
        cairo_set_line_width(cr, 2);
        for (int i = 0; i < 90; ++i) {
            double x = rng.range(-45, 45), y = rng.range(-700, 700);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x, y + rng.range(10, 24));
            setColor(cr, ink::white, 0.35);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
}

void groundDetails(cairo_t* cr, const World& w) {
    // Points that are kept may draw more random numbers than points that are skipped, so moving a
    // piece of road also changes the details scattered after it.
    Rng rng(w.seed + 500);
    const Scenery s = w.t.theme.scenery;
    for (int i = 0; i < 9000; ++i) {
        double x = rng.range(10, kWorld - 10), y = rng.range(10, kWorld - 10);
        double kind = rng.uniform();
        // There is no clip here, so the point and four neighbours 5 units away must be clear of
        // the road to keep a mark from reaching over it. Walls need only the point itself, as
        // scenery and barriers are painted later.
        if (w.road.inside(x, y) || w.walls.inside(x, y) || w.road.inside(x + 5, y) ||
            w.road.inside(x - 5, y) || w.road.inside(x, y + 5) || w.road.inside(x, y - 5))
            continue;
        Rgb g = w.t.theme.ground;
        switch (s) {
            case Scenery::City:
                if (kind < 0.1) {
                    // The squashed scale applies to the path alone and is undone before the fill.
                    cairo_save(cr);
                    cairo_translate(cr, x, y);
                    cairo_scale(cr, 1, 0.6);
                    cairo_arc(cr, 0, 0, rng.range(2, 5), 0, 2 * M_PI);
                    cairo_restore(cr);
                    cairo_set_source_rgba(cr, 0.2, 0.2, 0.25, 0.18);
                    cairo_fill(cr);
                }
                break;
            case Scenery::Quarry:
            case Scenery::Canyon:
                // One roll picks the detail: below 0.5 a pebble, from there to 0.56 a dry tuft in
                // the canyon, otherwise bare ground.
                if (kind < 0.5)
                    fillCircle(cr, x, y, rng.range(0.8, 2), g.darker(0.25), 0.8);
                else if (kind < 0.56 && s == Scenery::Canyon) {
                    cairo_set_line_width(cr, 0.9);
                    for (int k = 0; k < 5; ++k) {
                        double a = rng.range(0, 2 * M_PI);
                        cairo_move_to(cr, x, y);
                        cairo_line_to(cr, x + std::cos(a) * 3.5, y + std::sin(a) * 3.5);
                    }
                    setColor(cr, Rgb::hex(0x8a7a4a));
                    cairo_stroke(cr);
                }
                break;
            default:
                if (kind < 0.55) {
                    // A tuft of grass.
                    cairo_set_line_width(cr, 0.8);
                    for (int k = -1; k <= 1; ++k) {
                        cairo_move_to(cr, x, y);
                        cairo_line_to(cr, x + k * 1.6, y - 3);
                    }
                    setColor(cr, g.darker(0.25));
                    cairo_stroke(cr);
                } else if (kind < 0.68 && s != Scenery::Marsh && s != Scenery::Pines) {
                    static constexpr uint32_t kFlowers[] = {0xffffff, 0xffe04a, 0xff8ac0, 0xb48aff};
                    Rgb f = Rgb::hex(kFlowers[rng.next() % 4]);
                    for (int k = 0; k < 3; ++k)
                        fillCircle(cr, x + rng.range(-3, 3), y + rng.range(-3, 3), 1.1, f);
                }
                break;
        }
    }
}

void kerbs(cairo_t* cr, const World& w) {
    const double step = 8, depth = 7;
    // One sample per stripe: the spacing equals the stripe length, so the quads below meet end to
    // end.
    auto pts = outline(w.t.road, w.road, step);
    cairo_save(cr);
    // The quads start 1 unit outside the road, and the clip trims them to its exact edge.
    clipTo(cr, w.t.road);
    for (const auto& p : pts) {
        // Stripes keyed to the position along the edge line, so neighbouring polygons that
        // share a straight agree on the pattern.
        double along = p.x * p.dx + p.y * p.dy;
        // Rounding down before the parity test keeps stripes the same length on negative positions
        // too. Heading east, x 100 gives 12.5, rounded to 12 and red; x 108 gives 13 and white.
        bool red = static_cast<long>(std::floor(along / step)) % 2 == 0;
        // Half a stripe plus 0.6, so neighbours overlap slightly and no tarmac shows between them.
        double hx = p.dx * (step / 2 + 0.6), hy = p.dy * (step / 2 + 0.6);
        cairo_new_path(cr);
        cairo_move_to(cr, p.x - hx - p.nx * 1, p.y - hy - p.ny * 1);
        cairo_line_to(cr, p.x + hx - p.nx * 1, p.y + hy - p.ny * 1);
        cairo_line_to(cr, p.x + hx + p.nx * depth, p.y + hy + p.ny * depth);
        cairo_line_to(cr, p.x - hx + p.nx * depth, p.y - hy + p.ny * depth);
        cairo_close_path(cr);
        setColor(cr, red ? Rgb::hex(0xe8322e) : Rgb::hex(0xf4f4f0));
        cairo_fill(cr);
    }
    // A white line just inside the kerbs.
    for (const auto& p : pts) {
        double hx = p.dx * (step / 2 + 0.6), hy = p.dy * (step / 2 + 0.6);
        // The line runs from 11 to 13 units in, leaving 4 units of tarmac beyond the kerb. It has
        // its own pass so that stripes from a meeting edge cannot cover it at a corner.
        double a = depth + 4, b = depth + 6;
        cairo_new_path(cr);
        cairo_move_to(cr, p.x - hx + p.nx * a, p.y - hy + p.ny * a);
        cairo_line_to(cr, p.x + hx + p.nx * a, p.y + hy + p.ny * a);
        cairo_line_to(cr, p.x + hx + p.nx * b, p.y + hy + p.ny * b);
        cairo_line_to(cr, p.x - hx + p.nx * b, p.y - hy + p.ny * b);
        cairo_close_path(cr);
        setColor(cr, ink::white, 0.75);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void startArea(cairo_t* cr, const World& w) {
    cairo_save(cr);
    clipTo(cr, w.t.road);
    // Four columns of 7.5 make a band 30 wide centred on kStartX, from 1355 to 1385. The 120 rows
    // span 900 units, more than is meant to show; the clip trims them to the road.
    const double sq = 7.5;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 120; ++row) {
            double x = kStartX - 15 + col * sq, y = kStartY - 450 + row * sq;
            setColor(cr, (col + row) % 2 ? Rgb::hex(0x202024) : Rgb::hex(0xf6f6f2));
            cairo_rectangle(cr, x, y, sq, sq);
            cairo_fill(cr);
        }
    // Grid boxes: an open bracket ahead of each slot, the kart's nose toward the line.
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    setColor(cr, ink::white, 0.9);
    for (const auto& s : kGridSlots) {
        // The bracket opens to the east and closes at x - 27. The front slots at 1440 thus end at
        // 1413, short of the chequered band.
        cairo_move_to(cr, s.x - 8, s.y - 17);
        cairo_line_to(cr, s.x - 27, s.y - 17);
        cairo_line_to(cr, s.x - 27, s.y + 17);
        cairo_line_to(cr, s.x - 8, s.y + 17);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// An object chosen but not yet drawn, kept so that all of them can be sorted first. The kind
// numbers are listed in scenery().
struct Placed {
    double x, y, r;
    int kind;
};

void scenery(cairo_t* cr, const World& w) {
    const Scenery s = w.t.theme.scenery;
    Rng rng(w.seed + 600);
    cairo_save(cr);
    // Crowns and roofs may hang over a wall's edge in the drawing, but the clip stops them there,
    // so nothing solid appears on the road.
    clipTo(cr, w.t.walls);
    if (s == Scenery::City) {
        // Buildings on a street grid, each within its block.
        const double block = 90;
        for (double by = 0; by < kWorld; by += block)
            for (double bx = 0; bx < kWorld; bx += block) {
                double bw = rng.range(50, 78), bh = rng.range(50, 78);
                // At least 4 units stay free on each side within the block, so neighbouring
                // buildings stand 8 or more apart. At the largest size, 78, the offset lies
                // between 4 and 8.
                double x = bx + rng.range(4, block - bw - 4), y = by + rng.range(4, block - bh - 4);
                bool solid = true;
                // Tests the corners, the middles of the sides and the centre; a building is drawn
                // if all nine are wall.
                for (double fx : {0.0, 0.5, 1.0})
                    for (double fy : {0.0, 0.5, 1.0})
                        solid = solid && w.walls.inside(x + fx * bw, y + fy * bh);
                if (!solid) {
                    // A block too cut up for a building may still get a tree, provided its centre
                    // is wall.
                    if (w.walls.inside(x + bw / 2, y + bh / 2) && rng.uniform() < 0.7)
                        roundTree(cr, x + bw / 2, y + bh / 2, 13, Rgb::hex(0x4caf3a), rng);
                    continue;
                }
                building(cr, x, y, bw, bh, rng);
            }
        // This branch leaves early and has to undo the save itself.
        cairo_restore(cr);
        return;
    }
    std::vector<Placed> placed;
    double spacing = s == Scenery::Quarry || s == Scenery::Canyon ? 34 : 26;
    for (double gy = 0; gy < kWorld; gy += spacing)
        for (double gx = 0; gx < kWorld; gx += spacing) {
            // One candidate per grid cell, moved at random within it, which looks natural without
            // large gaps or heaps. Position, size and pick are drawn before any cell is rejected,
            // so outside the marsh a changed wall leaves the other cells' rolls as they were.
            double x = gx + rng.range(0, spacing), y = gy + rng.range(0, spacing);
            double r = rng.range(11, 19);
            double pick = rng.uniform();
            if (!w.walls.inside(x, y) || nearRiver(w.t, x, y, r)) continue;
            // The margin of 0.03 is slightly wider than the shore's 0.025 in wallTexel, so plants
            // keep off the sand as well as the water.
            bool wet = w.water(x, y) || w.lake(x, y) > w.look.lakeThreshold - 0.03;
            int kind = 0;  // 0 tree, 1 pine, 3 rock, 4 cactus, 5 reeds, 6 lily
            switch (s) {
                case Scenery::Meadow:
                    kind = pick < 0.9 ? 0 : 3;
                    break;
                case Scenery::River:
                    kind = pick < 0.92 ? 0 : 3;
                    break;
                case Scenery::Pines:
                    kind = pick < 0.88 ? 1 : 3;
                    break;
                case Scenery::Park:
                    // Leaves about two cells in five empty, so the park shows open lawn.
                    if (pick > 0.6) continue;
                    kind = 0;
                    break;
                case Scenery::Marsh:
                    kind = wet ? 6 : pick < 0.4 ? 0 : 5;
                    break;
                case Scenery::Quarry:
                    kind = 3;
                    break;
                case Scenery::Canyon:
                    kind = pick < 0.75 ? 3 : 4;
                    break;
                case Scenery::City:
                    break;
            }
            // Lilies alone may stand on water, and the next line thins them to about 40 percent.
            if (wet && kind != 6) continue;
            if (kind == 6 && rng.uniform() < 0.6) continue;
            placed.push_back({x, y, r, kind});
        }
    // Objects lower on the screen are painted later and overlap those behind. The stable sort
    // settles equal y by grid order, so the picture comes out the same on each run and library.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.y < b.y; });
    // Trees, pines and rocks cast shadows, all laid down before the first object so that no shadow
    // falls across a neighbour's crown.
    for (const auto& p : placed)
        if (p.kind <= 3) shadow(cr, p.x, p.y, p.r, p.r * 0.9);
    static constexpr uint32_t kLeaves[] = {0x3fa530, 0x2f9428, 0x56b83a, 0x46a044};
    for (const auto& p : placed) {
        switch (p.kind) {
            case 0: {
                Rgb leaf = Rgb::hex(kLeaves[rng.next() % 4]);
                // A fifth of the trees in these two sceneries blossom, half of them pink and half
                // white. Elsewhere the test stops before drawing a number.
                if ((s == Scenery::Park || s == Scenery::River) && rng.uniform() < 0.2)
                    leaf = rng.uniform() < 0.5 ? Rgb::hex(0xe07a9a) : Rgb::hex(0xf4f0f4);
                if (s == Scenery::Marsh) leaf = leaf.mix(Rgb::hex(0x7a9a50), 0.5);
                roundTree(cr, p.x, p.y, p.r, leaf, rng);
                break;
            }
            case 1:
                pineTree(cr, p.x, p.y, p.r, Rgb::hex(0x1f6a32), rng);
                break;
            case 3: {
                Rgb c = s == Scenery::Canyon   ? Rgb::hex(0xb8603a)
                        : s == Scenery::Quarry ? Rgb::hex(0x9a968e)
                                               : Rgb::hex(0x8d8a84);
                rock(cr, p.x, p.y, p.r * (s == Scenery::Quarry ? 1.2 : 0.9), c, rng);
                break;
            }
            case 4:
                cactus(cr, p.x, p.y, p.r * 0.45);
                break;
            case 5:
                reeds(cr, p.x, p.y, p.r * 0.8, rng);
                break;
            case 6:
                lilyPad(cr, p.x, p.y, p.r * 0.4, rng);
                break;
        }
    }
    cairo_restore(cr);
}

// The edge of every wall is a barrier the player reads at a glance as "stop".
void barriers(cairo_t* cr, const World& w) {
    using B = Look::Barrier;
    const Look& l = w.look;
    // Tyres are 8.6 across and set 7 apart, so they overlap into an unbroken row.
    double step = l.barrier == B::Tyres ? 7 : 8;
    auto pts = outline(w.t.walls, w.walls, step);
    cairo_save(cr);
    clipTo(cr, w.t.walls);
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& p = pts[i];
        double along = p.x * p.dx + p.y * p.dy;
        // The same position rule as the kerbs' stripes, so the colours alternate by place and not
        // by sample order.
        bool alt = static_cast<long>(std::floor(along / step)) % 2 == 0;
        switch (l.barrier) {
            case B::Tyres: {
                // Centred 4.2 units in with a radius of 4.3, so the tyre just reaches the wall's
                // edge and the clip removes the rest.
                double cx = p.x + p.nx * 4.2, cy = p.y + p.ny * 4.2;
                fillCircle(cr, cx, cy, 4.3, ink::outline);
                fillCircle(cr, cx, cy, 3.4, alt ? l.barrierA : l.barrierB);
                fillCircle(cr, cx, cy, 1.4, Rgb::hex(0x222226));
                break;
            }
            case B::Hedge:
            case B::Reeds: {
                double cx = p.x + p.nx * 5, cy = p.y + p.ny * 5;
                // Circles 13 across at a spacing of 8 merge into a continuous dark bank, and the
                // smaller ones shifted up and left give it lit tops.
                fillCircle(cr, cx, cy, 6.5, l.barrierA.darker(0.35));
                fillCircle(cr, cx - 1, cy - 1, 5, alt ? l.barrierA : l.barrierB);
                break;
            }
            case B::Concrete:
            case B::Hazard:
            case B::Fence: {
                // Half a step plus 0.5, so neighbouring pieces overlap and leave no gap.
                double hx = p.dx * (step / 2 + 0.5), hy = p.dy * (step / 2 + 0.5);
                double d = l.barrier == B::Fence ? 3.5 : l.barrier == B::Concrete ? 9 : 6.5;
                cairo_new_path(cr);
                cairo_move_to(cr, p.x - hx, p.y - hy);
                cairo_line_to(cr, p.x + hx, p.y + hy);
                cairo_line_to(cr, p.x + hx + p.nx * d, p.y + hy + p.ny * d);
                cairo_line_to(cr, p.x - hx + p.nx * d, p.y - hy + p.ny * d);
                cairo_close_path(cr);
                setColor(cr, l.barrier == B::Fence ? (alt ? l.barrierA : l.barrierB)
                             : alt                 ? l.barrierA
                                                   : l.barrierB);
                cairo_fill(cr);
                // A post on every second piece of the fence.
                if (l.barrier == B::Fence && alt)
                    fillCircle(cr, p.x + p.nx * 1.8, p.y + p.ny * 1.8, 2.6, l.barrierB.darker(0.3));
                break;
            }
        }
    }
    // A dark line marks the very edge.
    cairo_set_line_width(cr, 1.6);
    // The pieces form one path with a single stroke, so the 0.8 opacity doesn't build up where
    // they meet. The clip leaves roughly the inner half of the line.
    for (const auto& p : pts) {
        cairo_move_to(cr, p.x - p.dx * step / 2, p.y - p.dy * step / 2);
        cairo_line_to(cr, p.x + p.dx * step / 2, p.y + p.dy * step / 2);
    }
    setColor(cr, ink::outline, 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

Surface drawWorld(const TrackData& t) {
    // Filled in the order of World's fields. Both masks are made once here, since the texels, the
    // outlines and the object tests all read them. The seed depends on the track number alone, for
    // example 1077 for track 1.
    World w{t, lookOf(t.theme.scenery), rasterise(t.road), rasterise(t.walls),
            static_cast<uint32_t>(1000 + 77 * t.number)};
    Surface s = newSurface(kCanvas, kCanvas);
    paintTexels(w, s.get());
    Context c = newContext(s.get());
    cairo_t* cr = c.get();
    // From here on the painters draw in world units.
    cairo_scale(cr, kPx, kPx);
    // The order is part of the picture: scenery stands over the river banks, the start band lies
    // over the kerbs, and the barriers come last to cover the cut edges of trees and roofs.
    rivers(cr, w);
    groundDetails(cr, w);
    kerbs(cr, w);
    startArea(cr, w);
    scenery(cr, w);
    barriers(cr, w);
    return s;
}

Surface cut(cairo_surface_t* world, int tile, int pixels) {
    Surface s = newSurface(pixels, pixels);
    Context c = newContext(s.get());
    // Tiles count from 1, left to right and then down: tile 6 is column 1, row 1. The world is
    // shifted by whole pixels and not scaled, so the tile's pixels are copied unchanged and
    // neighbours fit.
    int col = (tile - 1) % 4, row = (tile - 1) / 4;
    cairo_set_source_surface(c.get(), world, -col * pixels, -row * pixels);
    cairo_paint(c.get());
    return s;
}

// Box-filtered reduction of the world to an icon's size (cairo's own filter would alias).
Surface reduce(cairo_surface_t* world, int size) {
    // Averages the block of world pixels behind each icon pixel. The size must lie between 1 and
    // kCanvas; a larger one would give empty blocks and a division by zero.
    cairo_surface_flush(world);
    const unsigned char* d = cairo_image_surface_get_data(world);
    int stride = cairo_image_surface_get_stride(world);
    Surface s = newSurface(size, size);
    unsigned char* o = cairo_image_surface_get_data(s.get());
    int ostride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Each block ends where the next begins, so no world pixel is missed or counted twice.
            // At size 300 the first columns cover 0..13, 13..26 and 26..40.
            int x0 = x * kCanvas / size, x1 = (x + 1) * kCanvas / size;
            int y0 = y * kCanvas / size, y1 = (y + 1) * kCanvas / size;
            double acc[3] = {0, 0, 0};
            for (int yy = y0; yy < y1; ++yy) {
                auto* row =
                    reinterpret_cast<const uint32_t*>(d + static_cast<ptrdiff_t>(yy) * stride);
                for (int xx = x0; xx < x1; ++xx) {
                    acc[0] += (row[xx] >> 16) & 255;
                    acc[1] += (row[xx] >> 8) & 255;
                    acc[2] += row[xx] & 255;
                }
            }
            double n = static_cast<double>((x1 - x0) * (y1 - y0));
            auto* orow = reinterpret_cast<uint32_t*>(o + static_cast<ptrdiff_t>(y) * ostride);
            // The world is opaque, so its alpha is ignored and full alpha written. An average is
            // at most 255 and cannot spill into the next channel.
            orow[x] = 0xff000000u | static_cast<uint32_t>(acc[0] / n) << 16 |
                      static_cast<uint32_t>(acc[1] / n) << 8 | static_cast<uint32_t>(acc[2] / n);
        }
    cairo_surface_mark_dirty(s.get());
    return s;
}

// The carousel icon: the track seen from above in a rounded frame.
Surface icon(cairo_surface_t* world, const shell::ImageAsset& a) {
    const int px = a.pixelWidth();
    const double inset = 8;
    // Takes the frame off both sides in pixels: at scale 2 that is 32.
    int inner = px - static_cast<int>(2 * inset * a.scale);
    Surface small = reduce(world, inner);
    Surface s = newSurface(px, a.pixelHeight());
    Context c = newContext(s.get());
    cairo_t* cr = c.get();
    cairo_scale(cr, a.scale, a.scale);
    double w = a.width;
    // Each rounded rectangle covers the middle of the last, leaving a dark rim 3 units wide and
    // then a gold one of 3 before the picture.
    roundedRect(cr, 2, 2, w - 4, w - 4, 18);
    setColor(cr, ink::outline);
    cairo_fill(cr);
    roundedRect(cr, 5, 5, w - 10, w - 10, 15);
    verticalGradient(cr, 5, w - 5, ink::gold, ink::orange);
    cairo_fill(cr);
    cairo_save(cr);
    roundedRect(cr, inset, inset, w - 2 * inset, w - 2 * inset, 11);
    cairo_clip(cr);
    // The small picture is already in pixels, so the scale is undone to keep cairo from resampling
    // it, and the inset is converted to pixels to match. The clip set before this stays in place.
    cairo_scale(cr, 1.0 / a.scale, 1.0 / a.scale);
    cairo_set_source_surface(cr, small.get(), inset * a.scale, inset * a.scale);
    cairo_paint(cr);
    cairo_restore(cr);
    roundedRect(cr, inset, inset, w - 2 * inset, w - 2 * inset, 11);
    setColor(cr, ink::outline);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A gloss across the top.
    cairo_save(cr);
    roundedRect(cr, inset, inset, w - 2 * inset, w - 2 * inset, 11);
    cairo_clip(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, inset, 0, w * 0.5);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    // The context holds its own reference to the gradient; this gives up ours, which would
    // otherwise leak.
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    return s;
}

// The minimap: the road as the race's 50-unit picture of the 2000-unit world, on a dark
// translucent card so the head-up display's dots read against it.
Surface minimap(const TrackData& t, const shell::ImageAsset& a) {
    Surface s = newSurface(a.pixelWidth(), a.pixelHeight());
    Context c = newContext(s.get());
    cairo_t* cr = c.get();
    cairo_scale(cr, a.scale, a.scale);
    roundedRect(cr, 0.5, 0.5, a.width - 1, a.height - 1, 6);
    cairo_set_source_rgba(cr, 0.08, 0.06, 0.16, 0.55);
    cairo_fill(cr);
    // From here on coordinates are world units; a 50-unit card gives a factor of 0.025.
    cairo_scale(cr, a.width / kWorld, a.height / kWorld);
    addPolygons(cr, t.road);
    // The stroke reaches 45 world units beyond the road, about 1.1 on the card. The fill that
    // follows hides its inner half along with the seams between road polygons.
    cairo_set_line_width(cr, 90);
    setColor(cr, ink::outline);
    cairo_stroke_preserve(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    setColor(cr, Rgb::hex(0xf4f1e6));
    cairo_fill(cr);
    // The start line.
    cairo_rectangle(cr, kStartX - 30, kStartY - 150, 60, 300);
    setColor(cr, ink::red);
    cairo_fill(cr);
    return s;
}

void trackTitle(cairo_t* cr, const shell::ImageAsset& a, const std::string& name) {
    double w = a.width, h = a.height;
    // The inner plate sits 1.5 units inside the dark one, which leaves an even rim; the text gets
    // the width less 5 units at each side.
    roundedRect(cr, 1, 1, w - 2, h - 2, 7);
    setColor(cr, ink::outline);
    cairo_fill(cr);
    roundedRect(cr, 2.5, 2.5, w - 5, h - 5, 5.5);
    verticalGradient(cr, 2.5, h - 2.5, Rgb::hex(0x3a9cf5), Rgb::hex(0x1d5fc0));
    cairo_fill(cr);
    TextStyle st{.size = 13, .outlineWidth = 1.6, .shadow = 0.8};
    drawText(cr, name, w / 2, h / 2, fitted(cr, name, st, w - 10));
}

}  // namespace

void addTrackPainters(PainterTable& t) {
    // themeOf looks up a table of eight sceneries by track number, so the track count must not
    // exceed eight. Titles need just the name and don't load the track's file.
    for (int n = 1; n <= shell::kAssetTracks; ++n) {
        std::string name = themeOf(n).name;
        t["images/track" + std::to_string(n) + "title.png"] =
            [name](cairo_t* cr, const shell::ImageAsset& a) { trackTitle(cr, a, name); };
    }
}

// One job per track, because the icon and the tiles are taken from the same large world picture,
// which is then drawn once and freed when the job ends.
std::vector<GroupJob> trackJobs(const std::filesystem::path& trackDir) {
    std::vector<GroupJob> jobs;
    for (int n = 1; n <= shell::kAssetTracks; ++n) {
        std::string base = "images/track" + std::to_string(n);
        GroupJob j;
        // The order is a contract with run: icon, map, then tiles 1 upward. The surfaces it
        // returns must follow the same order.
        j.names = {base + "icon.png", base + "map.png"};
        for (int tile = 1; tile <= shell::kTrackTiles; ++tile)
            j.names.push_back(shell::trackTileName(n, tile));
        // Captures copies, because the job runs after this loop is over. The names must be
        // complete by now, as later additions to j.names would not reach the copy.
        j.run = [trackDir, n, names = j.names] {
            // The file is read when the job runs, so a track file that cannot be read throws from
            // run and not while the list is built.
            TrackData t = loadTrack(trackDir, n);
            Surface world = drawWorld(t);
            std::vector<Surface> out;
            // The result is used without a test, so the names built above must be in the game's
            // image list.
            out.push_back(icon(world.get(), *shell::findImage(names[0])));
            out.push_back(minimap(t, *shell::findImage(names[1])));
            // The first tile's size serves for all of them.
            const auto* tileAsset = shell::findImage(names[2]);
            for (int tile = 1; tile <= shell::kTrackTiles; ++tile)
                out.push_back(cut(world.get(), tile, tileAsset->pixelWidth()));
            return out;
        };
        jobs.push_back(std::move(j));
    }
    return jobs;
}

}  // namespace brimble::assetgen
