// The race's own pictures: the head-up display (pause, start lights, hold areas, nitro button
// and indicator, minimap dots), the start line and target, the bridge, the nitro flame and the
// effect sprites laid on the track (skid marks, smoke, dirt, turbo puffs).
//
// Rules: sprites centred on the kart (flame, effects) are drawn where the kart's rear wheels
// and exhausts fall at the race's scales: the kart at 0.35 of its 100 x 160 frame, the flame
// at 0.37 of its 100 x 200 frame, the effects at 32 x 40.
#include <cmath>

#include "painters.h"

namespace brimble::assetgen {

namespace {

// A soft disc that fades to nothing at radius r, so the edge of the filled arc does not show. The
// middle stop keeps it denser than a straight fade: with alpha 0.5 it still has 0.3 at 0.6 r,
// where a linear ramp would have 0.2. The fill consumes the current path, so callers must draw the
// blob before they begin a path of their own.
void radialBlob(cairo_t* cr, double x, double y, double r, Rgb c, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.6, c.r, c.g, c.b, alpha * 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern, so ours can be dropped here.
    cairo_pattern_destroy(g);
}

void pauseIcon(cairo_t* cr, const shell::ImageAsset& a) {
    double c = a.width / 2.0;
    cairo_arc(cr, c, c, c - 1, 0, 2 * M_PI);
    setColor(cr, ink::outline, 0.85);
    cairo_fill(cr);
    cairo_arc(cr, c, c, c - 2.2, 0, 2 * M_PI);
    setColor(cr, ink::white);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    for (int side : {-1, 1}) {
        // The bars span c - 6.2 to c - 1.8 and c + 1.8 to c + 6.2, mirrored about the centre with
        // a gap of 3.6.
        roundedRect(cr, c + side * 4 - 2.2, c - 7, 4.4, 14, 1.5);
        setColor(cr, ink::white);
        cairo_fill(cr);
    }
}

void startLight(cairo_t* cr, const shell::ImageAsset& a, Rgb lamp) {
    double s = a.width;
    roundedRect(cr, 1, 1, s - 2, s - 2, 10);
    setColor(cr, Rgb::hex(0x1a1a22));
    cairo_fill(cr);
    roundedRect(cr, 2.5, 2.5, s - 5, s - 5, 8.5);
    setColor(cr, Rgb::hex(0x50505c));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The halo reaches 0.48 s, well past the lens at 0.3 s, and is drawn first so the lens covers
    // its bright middle.
    radialBlob(cr, s / 2, s / 2, s * 0.48, lamp.lighter(0.2), 0.5);
    cairo_arc(cr, s / 2, s / 2, s * 0.3, 0, 2 * M_PI);
    // The inner circle sits up and to the left of the lens centre, which moves the highlight there
    // and makes the lamp look domed. Building the pattern leaves the arc above untouched as the
    // path to fill.
    cairo_pattern_t* g = cairo_pattern_create_radial(s * 0.42, s * 0.4, 1, s / 2, s / 2, s * 0.3);
    Rgb hi = lamp.lighter(0.7);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, lamp.r, lamp.g, lamp.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, ink::outline);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// The steering areas: only their top two thirds show above the screen's bottom edge, so the
// arrow sits high.
void holdArea(cairo_t* cr, const shell::ImageAsset& a, bool right) {
    double c = a.width / 2.0;
    cairo_arc(cr, c, c, c - 4, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.08, 0.05, 0.18, 0.22);
    cairo_fill_preserve(cr);
    setColor(cr, ink::white, 0.6);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, c, c - 40);
    // The points below describe an arrow to the left, with its tip at x = -60; the right-hand area
    // mirrors them. After the 0.62 scale the tip lies 37.2 units from the centre.
    if (right) cairo_scale(cr, -1, 1);
    cairo_scale(cr, 0.62, 0.62);
    cairo_new_path(cr);
    cairo_move_to(cr, -60, 0);
    cairo_line_to(cr, -5, -45);
    cairo_line_to(cr, -5, -20);
    cairo_line_to(cr, 55, -20);
    cairo_line_to(cr, 55, 20);
    cairo_line_to(cr, -5, 20);
    cairo_line_to(cr, -5, 45);
    cairo_close_path(cr);
    // Path points are already fixed in device space, so restoring here keeps the arrow's shape
    // while the line width of 6 is measured in unscaled, unmirrored units.
    cairo_restore(cr);
    setColor(cr, ink::outline, 0.6);
    cairo_set_line_width(cr, 6);
    // Stroked before the fill, so the white lies over the inner half of the outline.
    cairo_stroke_preserve(cr);
    setColor(cr, ink::white, 0.8);
    cairo_fill(cr);
}

// Leaves a path for the caller to fill, dropping any path already begun. The point (x, y) is the
// middle of the base and the tip is at y - h. The rounded underside sinks below y by 0.225 h,
// three quarters of its control points' 0.3 h: a flame 36 high reaches about 8 units under its
// base.
void flameShape(cairo_t* cr, double x, double y, double w, double h) {
    cairo_new_path(cr);
    cairo_move_to(cr, x - w / 2, y);
    cairo_curve_to(cr, x - w / 2, y - h * 0.5, x - w * 0.1, y - h * 0.6, x, y - h);
    cairo_curve_to(cr, x + w * 0.1, y - h * 0.6, x + w / 2, y - h * 0.5, x + w / 2, y);
    cairo_curve_to(cr, x + w / 2, y + h * 0.3, x - w / 2, y + h * 0.3, x - w / 2, y);
    cairo_close_path(cr);
}

void nitroButton(cairo_t* cr, const shell::ImageAsset& a) {
    double w = a.width, h = a.height;
    roundedRect(cr, 1, 1, w - 2, h - 2, 22);
    setColor(cr, ink::outline);
    cairo_fill(cr);
    // Inset by 4 at the top and sides but 5 at the bottom (4 + h - 9 = h - 5), so the dark rim is
    // slightly heavier underneath.
    roundedRect(cr, 4, 4, w - 8, h - 9, 19);
    verticalGradient(cr, 4, h - 5, Rgb::hex(0xffc23a), Rgb::hex(0xe8321e));
    cairo_fill(cr);
    cairo_save(cr);
    // The fill used up the body's path, so it is built again as the clip that holds the gloss
    // inside the button.
    roundedRect(cr, 4, 4, w - 8, h - 9, 19);
    cairo_clip(cr);
    roundedRect(cr, 14, 7, w - 28, h * 0.36, 12);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    cairo_restore(cr);
    for (int side : {-1, 1}) {
        double x = side < 0 ? 34 : w - 34;
        flameShape(cr, x, h / 2 + 10, 24, 36);
        inkFill(cr, Rgb::hex(0xffe45a), 2.5);
        flameShape(cr, x, h / 2 + 8, 11, 20);
        setColor(cr, ink::white);
        cairo_fill(cr);
    }
    drawText(cr, "NITRO", w / 2, h / 2 - 1, {.size = 30, .outlineWidth = 3.5, .shadow = 1.5});
}

// Nitro indicator: a light badge, so the black count the race writes on it reads; its second
// frame glows while a nitro burns.
void nitroIndicator(cairo_t* cr, const shell::ImageAsset&) {
    for (int f = 0; f < 2; ++f) {
        // The frames are 50 units wide and side by side, with centres at x = 25 and 75. The glow's
        // radius of 25 just fills the second frame, so none of it falls into the first.
        double cx = 25 + f * 50, cy = 25;
        if (f == 1) radialBlob(cr, cx, cy, 25, Rgb::hex(0xff8a1c), 0.9);
        // The burning badge is one unit smaller, leaving more of the glow visible around it.
        cairo_arc(cr, cx, cy, f ? 20 : 21, 0, 2 * M_PI);
        setColor(cr, ink::outline);
        cairo_set_line_width(cr, 3);
        cairo_stroke_preserve(cr);
        verticalGradient(cr, cy - 21, cy + 21, f ? Rgb::hex(0xfff6b0) : Rgb::hex(0xfff2c0),
                         f ? Rgb::hex(0xffb830) : Rgb::hex(0xffd25a));
        cairo_fill(cr);
        flameShape(cr, cx - 9, cy + 9, 11, 22);
        setColor(cr, f ? ink::red : ink::orange, 0.9);
        cairo_fill(cr);
    }
}

// Two stacked discs instead of a stroke: the edge colour shows as a ring 1.4 units wide, the
// difference between the radii.
void mapDot(cairo_t* cr, const shell::ImageAsset& a, Rgb fill, Rgb edge) {
    double c = a.width / 2.0;
    cairo_arc(cr, c, c, c - 0.8, 0, 2 * M_PI);
    setColor(cr, edge);
    cairo_fill(cr);
    cairo_arc(cr, c, c, c - 2.2, 0, 2 * M_PI);
    setColor(cr, fill);
    cairo_fill(cr);
}

void startLine(cairo_t* cr, const shell::ImageAsset& a) {
    const double sq = 7.5;
    // The loops go on while a square's near edge is inside the picture, so the last row or column
    // may be cut by the border. At a height of 20 the rows start at 0, 7.5 and 15, and the third
    // would end at 22.5.
    for (int row = 0; row * sq < a.height; ++row)
        for (int col = 0; col * sq < a.width; ++col) {
            setColor(cr, (row + col) % 2 ? Rgb::hex(0x202024) : ink::white);
            cairo_rectangle(cr, col * sq, row * sq, sq, sq);
            cairo_fill(cr);
        }
}

void target(cairo_t* cr, const shell::ImageAsset& a) {
    double c = a.width / 2.0;
    cairo_arc(cr, c, c, c - 6, 0, 2 * M_PI);
    setColor(cr, ink::outline);
    cairo_set_line_width(cr, 8);
    // The path is kept so that the gold dashes follow the same circle; the dark ring shows through
    // the gaps of 8 and along both sides.
    cairo_stroke_preserve(cr);
    setColor(cr, ink::gold);
    cairo_set_line_width(cr, 4.5);
    const double dash[] = {14, 8};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    // Dashing is context state, so it is switched off before anything else is stroked.
    cairo_set_dash(cr, nullptr, 0, 0);
    for (int i = 0; i < 4; ++i) {
        cairo_save(cr);
        cairo_translate(cr, c, c);
        cairo_rotate(cr, i * M_PI / 2);
        cairo_new_path(cr);
        // The tip lies 14 units from the picture's edge and the base 28, so the triangle points
        // outward. Turning it by quarter circles gives one marker on each side.
        cairo_move_to(cr, 0, -c + 14);
        cairo_line_to(cr, 9, -c + 28);
        cairo_line_to(cr, -9, -c + 28);
        cairo_close_path(cr);
        cairo_restore(cr);
        inkFill(cr, ink::white, 2.5);
    }
    cairo_arc(cr, c, c, 9, 0, 2 * M_PI);
    inkFill(cr, ink::white, 2.5);
}

// The bridge: a plank deck carried across the water, the two rails exactly where the race's
// rail shapes are (about the picture's centre, along its top and bottom edges).
void bridge(cairo_t* cr, const shell::ImageAsset& a) {
    double cx = a.width / 2.0, cy = a.height / 2.0;
    // Shadow on the water, then the deck.
    cairo_rectangle(cr, 4, 22, a.width - 4, 262);
    cairo_set_source_rgba(cr, 0, 0, 0.1, 0.3);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 16, a.width, 260);
    setColor(cr, Rgb::hex(0x8a5a32));
    cairo_fill(cr);
    // Fourteen planks at a pitch of 10 cover 140 units. Each is 8.8 wide, so the darker deck shows
    // as a seam of 1.2 between neighbours.
    for (int i = 0; i < 14; ++i) {
        double x = i * 10.0;
        cairo_rectangle(cr, x + 0.6, 16, 8.8, 260);
        setColor(cr, i % 3 == 0   ? Rgb::hex(0xb47a44)
                     : i % 3 == 1 ? Rgb::hex(0xc48a52)
                                  : Rgb::hex(0xa86e3c));
        cairo_fill(cr);
        for (double y : {40.0, 146.0, 252.0}) fillCircle(cr, x + 5, y, 1.2, Rgb::hex(0x5a3a22));
    }
    // Each row holds six corners as x, y offsets from the picture's centre. They have to move
    // together with the race's rail shapes, or karts would hit something other than what is drawn.
    const double rails[2][12] = {{38, -119, -42, -122, -40, -145, 38, -145, 53, -138, 52, -119},
                                 {53, 126, 39, 134, -41, 133, -42, 113, 40, 108, 54, 109}};
    for (const auto& r : rails) {
        std::vector<double> xy;
        for (int i = 0; i < 12; i += 2) {
            xy.push_back(cx + r[i]);
            xy.push_back(cy + r[i + 1]);
        }
        polygon(cr, xy);
        setColor(cr, ink::outline);
        cairo_set_line_width(cr, 3);
        cairo_stroke_preserve(cr);
        setColor(cr, Rgb::hex(0xd8342e));
        cairo_fill(cr);
        double top = std::min({xy[1], xy[3], xy[5], xy[7], xy[9], xy[11]});
        double bottom = std::max({xy[1], xy[3], xy[5], xy[7], xy[9], xy[11]});
        // The corners are uneven, so the stripe runs midway between the highest and lowest: the
        // upper rail spans -145 to -119 and gets it at cy - 132, the lower spans 108 to 134 and
        // gets it at cy + 121.
        double mid = (top + bottom) / 2;
        cairo_move_to(cr, cx - 38, mid);
        cairo_line_to(cr, cx + 48, mid);
        setColor(cr, ink::white, 0.85);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // Seven studs, from cx - 36 to cx + 48 inclusive.
        for (double x = cx - 36; x <= cx + 48; x += 14) {
            cairo_arc(cr, x, mid, 3.2, 0, 2 * M_PI);
            inkFill(cr, Rgb::hex(0xf0f0f0), 1.5);
        }
    }
}

// Skid marks: two dark streaks under the rear tyres.
void skidMark(cairo_t* cr, const shell::ImageAsset& a) {
    for (int side : {-1, 1}) {
        // At the kart's scale of 0.35, 11.5 units correspond to about 33 in its 100-wide frame.
        // The dirt sprites use the same offset, so change both together.
        double x = a.width / 2.0 + side * 11.5;
        roundedRect(cr, x - 3.2, 22, 6.4, 16, 3);
        setColor(cr, Rgb::hex(0x141416), 0.85);
        cairo_fill(cr);
    }
}

void smoke(cairo_t* cr, const shell::ImageAsset& a) {
    const double puffs[6][3] = {{16, 30, 9}, {8, 33, 6.5},  {24, 33, 7},
                                {12, 24, 6}, {21, 24, 6.5}, {16, 36, 5.5}};
    // All grey puffs go down before the first highlight; in a single loop, later puffs would cover
    // the highlights of earlier ones.
    for (const auto& p : puffs) radialBlob(cr, p[0], p[1], p[2] * 1.25, Rgb::hex(0xf4f4f8), 0.9);
    for (const auto& p : puffs) radialBlob(cr, p[0] - 1.5, p[1] - 1.5, p[2] * 0.6, ink::white, 0.7);
    (void)a;
}

void dirt(cairo_t* cr, const shell::ImageAsset&, Rgb c, uint64_t seed) {
    // Each call starts from the caller's seed, so the specks do not depend on which other pictures
    // were painted or in what order.
    Rng rng(seed);
    for (int side : {-1, 1}) {
        double x = 16 + side * 11.5;
        radialBlob(cr, x, 34, 7, c, 0.8);
        for (int i = 0; i < 9; ++i)
            fillCircle(cr, x + rng.range(-5, 5), rng.range(24, 39), rng.range(0.8, 2.0),
                       c.darker(rng.range(0, 0.35)));
    }
}

void turbo(cairo_t* cr, const shell::ImageAsset&) {
    radialBlob(cr, 16, 34, 10, Rgb::hex(0x8ad8ff), 0.95);
    radialBlob(cr, 16, 33, 5, ink::white, 1);
    // The ring comes last, inside the edge of the blue glow, to give the soft puff a readable
    // outline at small size.
    cairo_arc(cr, 16, 34, 8, 0, 2 * M_PI);
    setColor(cr, Rgb::hex(0x3fa8ff), 0.8);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

// The nitro flame: jets from the two exhausts behind the kart's tail, flickering over three
// frames.
void sparks(cairo_t* cr, const shell::ImageAsset&) {
    const double lengths[3] = {38, 30, 35}, widths[3] = {13, 11, 14};
    // One generator serves all three frames, so the specks land elsewhere in each and seem to fly.
    // Reseeding inside the loop would freeze them.
    Rng rng(91);
    for (int f = 0; f < 3; ++f) {
        cairo_save(cr);
        cairo_translate(cr, f * 100, 0);
        // The clip confines each frame to its own 100 x 200 cell, so a glow or speck cannot show
        // up in its neighbour.
        cairo_rectangle(cr, 0, 0, 100, 200);
        cairo_clip(cr);
        for (double x : {44.0, 56.0}) {
            // The jets start 64 units below the frame's centre, about 23.7 at the flame's scale of
            // 0.37. The kart's tail is 80 x 0.35 = 28 from the same centre, so the flame begins
            // slightly under the kart and leaves no gap.
            double top = 164, len = lengths[f], w = widths[f];
            radialBlob(cr, x, top + len * 0.5, len * 0.55, Rgb::hex(0xff7a1a), 0.8);
            // The flame points down, away from the kart.
            cairo_save(cr);
            cairo_translate(cr, x, top);
            // flameShape draws upward; the flip about its base puts the tip at top + len. The fill
            // comes after the restore, which does not alter the path.
            cairo_scale(cr, 1, -1);
            flameShape(cr, 0, 0, w, len);
            cairo_restore(cr);
            setColor(cr, Rgb::hex(0xffd23a));
            cairo_fill(cr);
            cairo_save(cr);
            cairo_translate(cr, x, top);
            cairo_scale(cr, 1, -1);
            // The pale core shares the base but has half the width and 0.6 of the length, 6.5 by
            // 22.8 in the first frame.
            flameShape(cr, 0, 0, w * 0.5, len * 0.6);
            cairo_restore(cr);
            setColor(cr, Rgb::hex(0xe8f8ff));
            cairo_fill(cr);
        }
        for (int i = 0; i < 6; ++i)
            fillCircle(cr, rng.range(36, 64), rng.range(175, 198), rng.range(0.8, 1.8),
                       Rgb::hex(0xffe870));
        cairo_restore(cr);
    }
}

}  // namespace

// The keys must match the game's asset list exactly: main refuses to draw anything if a listed
// picture has no painter or a painted name is not listed. Workers may run these painters at the
// same time, so they keep no state between calls; the lambdas only bind the colour, side or seed
// that tells variants of one drawing apart.
void addRacePainters(PainterTable& t) {
    t["images/pause.png"] = pauseIcon;
    t["images/lightred.png"] = [](cairo_t* cr, const shell::ImageAsset& a) {
        startLight(cr, a, Rgb::hex(0xff2a2a));
    };
    t["images/lightgreen.png"] = [](cairo_t* cr, const shell::ImageAsset& a) {
        startLight(cr, a, Rgb::hex(0x3aff4a));
    };
    t["images/leftbut.png"] = [](cairo_t* cr, const shell::ImageAsset& a) {
        holdArea(cr, a, false);
    };
    t["images/rightbut.png"] = [](cairo_t* cr, const shell::ImageAsset& a) {
        holdArea(cr, a, true);
    };
    t["images/nitrobut.png"] = nitroButton;
    t["images/nitro.png"] = nitroIndicator;
    t["images/carmap.png"] = [](cairo_t* cr, const shell::ImageAsset& a) {
        mapDot(cr, a, ink::gold, ink::outline);
    };
    t["images/carmap2.png"] = [](cairo_t* cr, const shell::ImageAsset& a) {
        mapDot(cr, a, ink::red, ink::white);
    };
    t["images/startfinish.png"] = startLine;
    t["images/target.png"] = target;
    t["images/bridge.png"] = bridge;
    t["images/skidmark.png"] = skidMark;
    t["images/smoke.png"] = smoke;
    t["images/dirt.png"] = [](cairo_t* cr, const shell::ImageAsset& a) {
        dirt(cr, a, Rgb::hex(0x8a5a2a), 101);
    };
    // A seed of its own gives the grey dirt a different scatter from the brown.
    t["images/dirt2.png"] = [](cairo_t* cr, const shell::ImageAsset& a) {
        dirt(cr, a, Rgb::hex(0x9a9aa0), 102);
    };
    t["images/turbo.png"] = turbo;
    t["images/sparks.png"] = sparks;
}

}  // namespace brimble::assetgen
