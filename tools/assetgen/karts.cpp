// The nine karts seen from above, nose toward the top of the frame (the race draws rotation 0
// pointing up): the race sheets with their steering frames, the "super" sheets, the icon sheet
// of the menus and the statistics cards of the garage.
//
// Rules: body paint is strongly saturated and the tyres, frame and driver's suit are neutral,
// so the race's hue rotation repaints the body and leaves the rest. Looks grow with the price:
// the free kart is a bare tube frame, the dearest a winged machine with chrome and flames.
#include <algorithm>
#include <cmath>

#include "painters.h"
#include "race/kartstats.h"

namespace brimble::assetgen {

namespace {

// One kart's paint and equipment. The drawing code compares the tier with thresholds, so a higher
// tier keeps most parts of the lower ones and adds or widens others.
struct KartLook {
    Rgb body, accent;
    int tier;  // 1..9: how much bodywork the kart carries
};

// Kart 4's paint jobs all leave it as drawn, so its black-and-yellow is its own for good.
constexpr KartLook kKarts[9] = {
    {Rgb::hex(0xe8262b), Rgb::hex(0xffd21f), 1}, {Rgb::hex(0x2166e8), Rgb::hex(0x5fd8ff), 2},
    {Rgb::hex(0x22b83a), Rgb::hex(0xffe03a), 3}, {Rgb::hex(0xffc21a), Rgb::hex(0x26262c), 4},
    {Rgb::hex(0x8a2be2), Rgb::hex(0xff4fb0), 5}, {Rgb::hex(0xff7410), Rgb::hex(0x1f7ae8), 6},
    {Rgb::hex(0x10b4c4), Rgb::hex(0xff8a1a), 7}, {Rgb::hex(0xe8258a), Rgb::hex(0x7a2ae0), 8},
    {Rgb::hex(0xd81530), Rgb::hex(0xffcc33), 9},
};

const Rgb kTyre = Rgb::hex(0x232328), kSteel = Rgb::hex(0x5c6270), kChrome = Rgb::hex(0xc8d0dc);
const Rgb kGoldTrim = Rgb::hex(0xffcc33);

// Takes the current path and leaves none behind. The shape helpers append to the path, so each
// shape has to be painted before the next one is begun, or both would be painted together.
void outlined(cairo_t* cr, Rgb fill, double width = 2.2) {
    setColor(cr, ink::outline);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_fill(cr);
}

// Centred on (x, y), so the angle turns the tyre about its own middle. With y pointing down, a
// positive angle turns it clockwise.
void tyre(cairo_t* cr, double x, double y, double w, double h, double angle, Rgb rim) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    roundedRect(cr, -w / 2, -h / 2, w, h, w * 0.35);
    outlined(cr, kTyre, 2.4);
    // Tread blocks.
    setColor(cr, Rgb::hex(0x45454c));
    // Bars 2 high every 5 units, stopping short of the lower edge: a height of 24 gives bars at
    // -8, -3, 2 and 7.
    for (double ty = -h / 2 + 4; ty < h / 2 - 2; ty += 5) {
        cairo_rectangle(cr, -w / 2 + 2, ty, w - 4, 2);
        cairo_fill(cr);
    }
    // Painted after the tread so that the rim covers the middle of the bars.
    roundedRect(cr, -w * 0.18, -h * 0.28, w * 0.36, h * 0.56, 2);
    setColor(cr, rim);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Only builds the outline, in a 100 x 160 box with the nose at the top and x = 50 as the axis. The
// caller paints it or clips to it. It drops any path already begun, and both uses must pass the
// same tier, or gloss and stripes would not match the body.
void bodyPath(cairo_t* cr, int tier) {
    cairo_new_path(cr);
    if (tier <= 2) {
        // A floor pan between the rails, pointed at the front for kart 2.
        cairo_move_to(cr, 38, tier == 1 ? 34 : 26);
        if (tier == 2)
            cairo_curve_to(cr, 42, 16, 58, 16, 62, 26);
        else
            cairo_line_to(cr, 62, 34);
        cairo_line_to(cr, 64, 128);
        cairo_line_to(cr, 36, 128);
        cairo_close_path(cr);
        return;
    }
    // A nose cone flowing into the seat's tub, wider for the dearer karts.
    double nose = tier >= 7 ? 8 : 14, half = tier >= 6 ? 18 : 15;
    cairo_move_to(cr, 50 - 6, nose);
    // The control points lie 5 above the ends, so the tip rises 3.75 beyond `nose`: to 4.25 for
    // the dearest karts, which leaves room for the outline inside the frame.
    cairo_curve_to(cr, 50 - 3, nose - 5, 50 + 3, nose - 5, 50 + 6, nose);
    // Right flank, tail and left flank follow in turn. The left one mirrors the right with 50 -
    // half for 50 + half, so a change to one side needs the same change on the other.
    cairo_curve_to(cr, 50 + 10, 40, 50 + half, 60, 50 + half, 84);
    cairo_line_to(cr, 50 + half + 2, 128);
    cairo_curve_to(cr, 50 + half, 136, 50 - half, 136, 50 - half - 2, 128);
    cairo_line_to(cr, 50 - half, 84);
    cairo_curve_to(cr, 50 - half, 60, 50 - 10, 40, 50 - 6, nose);
    cairo_close_path(cr);
}

void sidePods(cairo_t* cr, const KartLook& k) {
    for (int side : {-1, 1}) {
        // Multiplying by side mirrors the pod about x = 50: the inner edges lie at 31 and 69, the
        // outer ones at 20 and 80, or at 17 and 83 from tier 6.
        double x0 = 50 + side * 19, x1 = 50 + side * (k.tier >= 6 ? 33 : 30);
        cairo_new_path(cr);
        cairo_move_to(cr, x0, 66);
        cairo_curve_to(cr, x1, 68, x1, 70, x1, 82);
        cairo_line_to(cr, x1, 106);
        cairo_curve_to(cr, x1, 112, x0 + side * 2, 114, x0, 114);
        cairo_close_path(cr);
        outlined(cr, k.body);
        cairo_new_path(cr);
        // A lighter slanted patch, set in 2 from the inner edge and 3 from the outer one so that
        // it stays clear of the outline.
        cairo_move_to(cr, x0 + side * 2, 74);
        cairo_line_to(cr, x1 - side * 3, 80);
        cairo_line_to(cr, x1 - side * 3, 86);
        cairo_line_to(cr, x0 + side * 2, 84);
        cairo_close_path(cr);
        setColor(cr, k.body.lighter(0.35));
        cairo_fill(cr);
    }
}

void frontWing(cairo_t* cr, const KartLook& k) {
    double span = k.tier >= 7 ? 40 : 34, y = k.tier >= 7 ? 12 : 16;
    roundedRect(cr, 50 - span, y, 2 * span, 9, 4);
    outlined(cr, k.accent);
    for (int side : {-1, 1}) {
        // The end plates are 5 wide and flush with the wing's tips. The right one is shifted back
        // by its own width: a span of 34 puts them at 16..21 and 79..84.
        roundedRect(cr, 50 + side * span - (side > 0 ? 5 : 0), y - 3, 5, 15, 2);
        outlined(cr, k.body, 1.6);
    }
}

void rearWing(cairo_t* cr, const KartLook& k) {
    double span = k.tier >= 8 ? 40 : 35;
    for (int side : {-1, 1}) {
        // The struts come first, so the wing covers their lower ends from y = 142 on.
        cairo_rectangle(cr, 50 + side * 12 - 2, 136, 4, 10);
        outlined(cr, kSteel, 1.4);
    }
    roundedRect(cr, 50 - span, 142, 2 * span, 13, 5);
    outlined(cr, k.body);
    roundedRect(cr, 50 - span + 4, 144, 2 * span - 8, 4, 2);
    setColor(cr, k.accent);
    cairo_fill(cr);
}

void flames(cairo_t* cr, Rgb c) {
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        // Every sideways offset is multiplied by side, so the two flames are mirror images that
        // start 6 units off the axis.
        double x = 50 + side * 6;
        cairo_move_to(cr, x, 26);
        cairo_curve_to(cr, x + side * 10, 40, x + side * 2, 48, x + side * 12, 60);
        cairo_curve_to(cr, x + side * 5, 56, x + side * 6, 64, x + side * 3, 70);
        cairo_curve_to(cr, x + side * 1, 60, x - side * 2, 50, x, 26);
        cairo_close_path(cr);
        setColor(cr, c);
        cairo_fill(cr);
    }
}

struct Pose {
    double steer = 0;  // radians, negative to the left
    int lean = 0;      // -2..2
};

// Paints one kart in a 100 x 160 box, from the ground up: glow, shadow, axles, tyres, engine,
// bodywork, markings, wings, then the driver. Later parts cover earlier ones, so moving a step
// changes what is visible. The pose moves only the front tyres, steering wheel and driver. The
// context should arrive with no path begun, since the first shapes append to it, and it returns
// with colour and line width changed.
void drawKart(cairo_t* cr, const KartLook& k, Pose pose, bool super) {
    const double wheelTurn = pose.steer;
    const bool wide = k.tier >= 5;
    Rgb rim = super ? kGoldTrim : k.tier >= 8 ? kChrome : Rgb::hex(0x9aa0aa);

    if (super) {
        // Under-glow: a neon halo around the chassis.
        cairo_pattern_t* g = cairo_pattern_create_radial(50, 84, 10, 50, 84, 62);
        cairo_pattern_add_color_stop_rgba(g, 0, 0.2, 1, 1, 0.55);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.2, 1, 1, 0);
        cairo_set_source(cr, g);
        // Only the path is squeezed to an ellipse. The gradient was set before the scaling and
        // stays round, and the path keeps its shape after the restore.
        cairo_save(cr);
        cairo_translate(cr, 50, 84);
        cairo_scale(cr, 0.75, 1.15);
        cairo_translate(cr, -50, -84);
        cairo_arc(cr, 50, 84, 62, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // Shadow under the kart.
    roundedRect(cr, 22, 28, 62, 124, 18);
    cairo_set_source_rgba(cr, 0, 0, 0.05, 0.16);
    cairo_fill(cr);

    // Frame rails and axles.
    cairo_set_line_width(cr, 4);
    setColor(cr, ink::outline);
    cairo_move_to(cr, 18, 122);
    cairo_line_to(cr, 82, 122);
    cairo_move_to(cr, 22, 40);
    cairo_line_to(cr, 78, 40);
    cairo_stroke(cr);
    // A second, thinner pass over the same lines leaves 0.8 of ink on each side. The lines are
    // built again because the first stroke consumed them.
    cairo_set_line_width(cr, 2.4);
    setColor(cr, kSteel);
    cairo_move_to(cr, 18, 122);
    cairo_line_to(cr, 82, 122);
    cairo_move_to(cr, 22, 40);
    cairo_line_to(cr, 78, 40);
    cairo_stroke(cr);

    // From tier 5 the rear tyres are wider. At 21 they reach from 4.5 to 25.5 on the left, still
    // inside the frame with their outline.
    double rw = wide ? 21 : 18, rh = 30;
    tyre(cr, 50 - 35, 122, rw, rh, 0, rim);
    tyre(cr, 50 + 35, 122, rw, rh, 0, rim);
    // Only the front pair takes the steering angle.
    tyre(cr, 50 - 31, 40, 14, 24, wheelTurn, rim);
    tyre(cr, 50 + 31, 40, 14, 24, wheelTurn, rim);

    // Bumpers: a tube for the cheap karts.
    if (k.tier <= 3) {
        cairo_new_path(cr);
        cairo_move_to(cr, 36, 24);
        cairo_curve_to(cr, 40, 12, 60, 12, 64, 24);
        cairo_set_line_width(cr, 5);
        setColor(cr, ink::outline);
        // The path is kept for a second stroke: 5 wide in ink, then 3 wide in colour, leaving a
        // rim of 1 on each side.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 3);
        setColor(cr, k.tier == 1 ? kSteel : k.accent);
        cairo_stroke(cr);
    }
    // Rear engine and exhausts.
    roundedRect(cr, 38, 124, 24, 20, 4);
    outlined(cr, kSteel);
    roundedRect(cr, 41, 127, 18, 6, 2);
    setColor(cr, kSteel.lighter(0.3));
    cairo_fill(cr);
    int pipes = k.tier >= 6 ? 2 : 1;
    for (int i = 0; i < pipes; ++i) {
        // One pipe sits right of the axis at 58, two sit at 44 and 56. From tier 5 the rear wing,
        // painted later, covers their ends.
        double x = pipes == 1 ? 58 : 44 + i * 12;
        roundedRect(cr, x - 3, 138, 6, 14, 3);
        outlined(cr, k.tier >= 6 ? kChrome : kSteel, 1.6);
        fillCircle(cr, x, 150, 1.6, ink::outline);
    }

    if (k.tier >= 3) sidePods(cr, k);
    bodyPath(cr, k.tier);
    outlined(cr, k.body, 2.6);
    // Gloss down the body's left side.
    cairo_save(cr);
    bodyPath(cr, k.tier);
    // Keeps the straight gloss strip within the body's curved outline. The restore after it lifts
    // the clip, without which the later parts would be cut to the body too.
    cairo_clip(cr);
    cairo_rectangle(cr, 36, 10, 7, 130);
    setColor(cr, ink::white, 0.28);
    cairo_fill(cr);
    cairo_restore(cr);
    if (k.tier == 1) {
        // The bare frame's side rails sit over the floor pan.
        cairo_set_line_width(cr, 3);
        // Stroked once without an ink rim, directly over the gloss and the floor pan.
        setColor(cr, kSteel);
        cairo_move_to(cr, 36, 30);
        cairo_line_to(cr, 34, 124);
        cairo_move_to(cr, 64, 30);
        cairo_line_to(cr, 66, 124);
        cairo_stroke(cr);
    }
    if (k.tier >= 3) {
        // Racing stripes along the centre line.
        cairo_save(cr);
        bodyPath(cr, k.tier);
        cairo_clip(cr);
        // The two stripes cover 46..49 and 51..54, which leaves a gap of 2 around the axis. They
        // run the full height and rely on the clip to end at the body.
        cairo_rectangle(cr, 46, 0, 3, 160);
        cairo_rectangle(cr, 51, 0, 3, 160);
        setColor(cr, k.tier == 4 ? ink::outline : k.tier >= 8 ? kGoldTrim : ink::white);
        cairo_fill(cr);
        if (k.tier == 4) {  // bumble-bee bands
            // The bands are wider than the body and are still under its clip, so they must stay
            // before the restore.
            for (double y : {36.0, 52.0}) {
                cairo_rectangle(cr, 20, y, 60, 6);
                setColor(cr, Rgb::hex(0x26262c));
                cairo_fill(cr);
            }
        }
        cairo_restore(cr);
    }
    if (k.tier >= 9) flames(cr, k.accent);
    // The wings come after the body, so they lie across its nose and tail.
    if (k.tier >= 4) frontWing(cr, k);
    if (k.tier >= 5) rearWing(cr, k);
    if (k.tier >= 4) {
        // The kart's number on the nose.
        fillCircle(cr, 50, 34, 7.5, ink::outline);
        fillCircle(cr, 50, 34, 6.2, ink::white);
        // Prints the tier, which equals the kart's number throughout the table. A kart given
        // another tier would carry the wrong number.
        drawText(cr, std::to_string(k.tier), 50, 34.3,
                 {.size = 9, .fill = ink::outline, .bold = true});
    }
    if (super) {
        cairo_new_path(cr);
        // Ten corners, 36 degrees apart, alternate between radius 8 and 3.5 and make a
        // five-pointed star. Starting at -90 degrees points it at the nose.
        for (int i = 0; i < 10; ++i) {
            double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 3.5 : 8;
            cairo_line_to(cr, 50 + std::cos(a) * r, 58 + std::sin(a) * r);
        }
        cairo_close_path(cr);
        outlined(cr, kGoldTrim, 1.4);
    }

    // Seat, steering wheel and driver, leaning into the turn.
    double lean = pose.lean * 1.6;
    roundedRect(cr, 39, 84, 22, 26, 8);
    outlined(cr, Rgb::hex(0x303038));
    cairo_save(cr);
    cairo_translate(cr, 50 + lean * 0.5, 72);
    // Turned further than the tyres to be visible at this size: 0.42 radians at the tyres becomes
    // 0.67 here, about 39 degrees.
    cairo_rotate(cr, wheelTurn * 1.6);
    roundedRect(cr, -9, -2.5, 18, 5, 2.5);
    outlined(cr, Rgb::hex(0x303038), 1.6);
    cairo_restore(cr);
    // Shoulders and arms in a neutral suit.
    cairo_save(cr);
    cairo_translate(cr, 50 + lean, 92);
    // The scale is undone before the outline is drawn, so the shoulders become a 14.5 x 8 ellipse
    // whose line is equally thick all round.
    cairo_scale(cr, 1.45, 0.8);
    cairo_arc(cr, 0, 0, 10, 0, 2 * M_PI);
    cairo_restore(cr);
    outlined(cr, Rgb::hex(0xf2f2f6));
    cairo_set_line_width(cr, 4.5);
    setColor(cr, ink::outline);
    // The arms are stroked twice, wide in ink and then thin in the suit's colour. Both loops must
    // use the same points, or the rim would come out uneven.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, 50 + lean + side * 11, 90);
        cairo_line_to(cr, 50 + lean * 0.5 + side * 8, 74);
    }
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.8);
    setColor(cr, Rgb::hex(0xf2f2f6));
    for (int side : {-1, 1}) {
        cairo_move_to(cr, 50 + lean + side * 11, 90);
        cairo_line_to(cr, 50 + lean * 0.5 + side * 8, 74);
    }
    cairo_stroke(cr);
    // Helmet in the kart's accent colour, visor toward the nose.
    double hx = 50 + lean, hy = 90;
    fillCircle(cr, hx, hy, 10.5, ink::outline);
    fillCircle(cr, hx, hy, 9, k.accent);
    cairo_new_path(cr);
    // With y pointing down, 1.5 pi is straight up, so the arc is centred on the nose side. At
    // radius 7 and width 3.5 it ends at 8.75, just within the helmet's 9.
    cairo_arc(cr, hx, hy, 7, M_PI * 1.15, M_PI * 1.85);
    cairo_set_line_width(cr, 3.5);
    setColor(cr, Rgb::hex(0x1a2a44));
    cairo_stroke(cr);
    cairo_rectangle(cr, hx - 1.5, hy - 9, 3, 18);
    setColor(cr, ink::white, 0.8);
    cairo_fill(cr);
    fillCircle(cr, hx - 3, hy - 3, 2.2, ink::white, 0.6);
}

// The index is the frame number in the race sheets: straight, half left, full left, half right,
// full right. Reordering the poses reorders the frames in the pictures.
constexpr Pose kPoses[5] = {{0, 0}, {-0.22, -1}, {-0.42, -2}, {0.22, 1}, {0.42, 2}};

// Lays five frames of 100 x 160 side by side, 500 units in all. Each frame is clipped, so nothing
// spills into its neighbour, and the restore puts the origin back before the next offset.
void kartSheet(cairo_t* cr, const KartLook& k, bool super) {
    for (int f = 0; f < 5; ++f) {
        cairo_save(cr);
        cairo_translate(cr, f * 100, 0);
        cairo_rectangle(cr, 0, 0, 100, 160);
        cairo_clip(cr);
        drawKart(cr, k, kPoses[f], super);
        cairo_restore(cr);
    }
}

void iconSheet(cairo_t* cr) {
    auto place = [&](int frame) {
        // Frames count from 1, four to a row in cells of 200: frame 6 is column 1 of row 1,
        // centred on (300, 300).
        cairo_translate(cr, ((frame - 1) % 4) * 200 + 100, ((frame - 1) / 4) * 200 + 100);
        cairo_scale(cr, 1.15, 1.15);
        // Moves the kart's middle to the origin, so the scaling above keeps it centred in the
        // cell. At 1.15 it takes 115 x 184 of the 200 units.
        cairo_translate(cr, -50, -80);
    };
    for (int k = 1; k <= 9; ++k) {
        cairo_save(cr);
        place(k);
        drawKart(cr, kKarts[k - 1], {}, false);
        cairo_restore(cr);
    }
    // Frame 10: kart 9 while locked, a dark silhouette with a rim of light.
    Surface s = newSurface(200, 200);
    {
        // The silhouette needs a transparent picture of the kart by itself, since its alpha serves
        // as the mask below. The block releases this context before the surface is used.
        Context c = newContext(s.get());
        cairo_translate(c.get(), 100, 100);
        cairo_scale(c.get(), 1.15, 1.15);
        cairo_translate(c.get(), -50, -80);
        drawKart(c.get(), kKarts[8], {}, false);
    }
    cairo_save(cr);
    // The corner of frame 10's cell: column 1, row 2.
    cairo_translate(cr, 200, 400);
    // Four light copies, each shifted by 2, are covered by the dark one in the middle, so only a
    // thin rim shows. Masking uses just the alpha, so the kart's own colours do not appear.
    for (auto [dx, dy] : {std::pair{-2.0, 0.0}, {2.0, 0.0}, {0.0, -2.0}, {0.0, 2.0}}) {
        cairo_set_source_rgba(cr, 0.75, 0.8, 0.95, 0.8);
        cairo_mask_surface(cr, s.get(), dx, dy);
    }
    cairo_set_source_rgb(cr, 0.12, 0.11, 0.18);
    cairo_mask_surface(cr, s.get(), 0, 0);
    cairo_restore(cr);
}

void speedGlyph(cairo_t* cr, double x, double y) {
    cairo_new_path(cr);
    // From pi to 2 pi the arc passes over the top, and closing it adds the flat base of the dial.
    // The needle then starts at the middle of that base.
    cairo_arc(cr, x, y + 3, 8, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    outlined(cr, ink::white, 1.6);
    cairo_move_to(cr, x, y + 3);
    cairo_line_to(cr, x + 5, y - 2);
    cairo_set_line_width(cr, 2);
    setColor(cr, ink::red);
    cairo_stroke(cr);
}

void steerGlyph(cairo_t* cr, double x, double y) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, 7.5, 0, 2 * M_PI);
    setColor(cr, ink::outline);
    cairo_set_line_width(cr, 4.5);
    cairo_stroke_preserve(cr);
    setColor(cr, ink::white);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // The spokes keep the white set for the ring: one bar across and one line down from the hub.
    cairo_set_line_width(cr, 2.2);
    cairo_move_to(cr, x - 7, y);
    cairo_line_to(cr, x + 7, y);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y + 7);
    cairo_stroke(cr);
}

// Two bars of ten segments: the kart's top speed and its steering as the race computes them
// without upgrades, the weakest kart of the garage filling three and the best ten.
void statsCard(cairo_t* cr, int kart) {
    roundedRect(cr, 1.5, 1.5, 67, 67, 10);
    setColor(cr, ink::outline);
    cairo_fill(cr);
    roundedRect(cr, 3.5, 3.5, 63, 63, 8);
    verticalGradient(cr, 3.5, 66.5, Rgb::hex(0x3a3f5c), Rgb::hex(0x23263a));
    cairo_fill(cr);
    // Start values beyond any expected statistic, so the first kart replaces them. All nine karts
    // are measured for each card, which puts every card on the same scale.
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (int k = 1; k <= 9; ++k) {
        race::KartStats s = race::kartStats(k, 1, 1);
        lo[0] = std::min(lo[0], s.M), hi[0] = std::max(hi[0], s.M);
        lo[1] = std::min(lo[1], s.T), hi[1] = std::max(hi[1], s.T);
    }
    race::KartStats mine = race::kartStats(kart, 1, 1);
    double value[2] = {mine.M, mine.T};
    int bars[2];
    // The weakest maps to 3 and the best to 10. A kart halfway gets 3 + 3.5 = 6.5, rounded to 7.
    // The karts must differ in each statistic, or the division would be by zero.
    for (int i = 0; i < 2; ++i)
        bars[i] = static_cast<int>(std::lround(3 + 7 * (value[i] - lo[i]) / (hi[i] - lo[i])));
    Rgb colours[2] = {ink::orange, Rgb::hex(0x3fc8ff)};
    for (int row = 0; row < 2; ++row) {
        double y = row == 0 ? 22 : 48;
        if (row == 0)
            speedGlyph(cr, 15, y);
        else
            steerGlyph(cr, 15, y);
        for (int s = 0; s < 10; ++s) {
            // Segments grow from 6 to 15 high on a common base line at y + 7. The last one ends at
            // 65.1, inside the card's right edge at 66.5.
            double x = 27 + s * 3.9, h = 6 + s * 1.0;
            cairo_rectangle(cr, x, y + 7 - h, 3.0, h);
            // Segments past the kart's score are still drawn, in a dull colour, so the full scale
            // stays visible.
            setColor(cr, s < bars[row] ? colours[row] : Rgb::hex(0x4a4f6a));
            cairo_fill(cr);
        }
    }
}

}  // namespace

void drawKartPicture(cairo_t* cr, int kart) {
    // Kart numbers start at 1 and the table at 0. The number must lie in 1..9, as it is not
    // checked here.
    drawKart(cr, kKarts[kart - 1], {}, false);
}

void addKartPainters(PainterTable& t) {
    for (int k = 1; k <= 9; ++k) {
        std::string n = std::to_string(k);
        // The painters run after this loop has ended, so each one captures its look or number by
        // value. A reference to a loop variable would dangle.
        const KartLook look = kKarts[k - 1];
        t["images/kart" + n + ".png"] = [look](cairo_t* cr, const shell::ImageAsset&) {
            kartSheet(cr, look, false);
        };
        t["images/kart" + n + "b.png"] = [look](cairo_t* cr, const shell::ImageAsset&) {
            kartSheet(cr, look, true);
        };
        t["images/stats" + n + ".png"] = [k](cairo_t* cr, const shell::ImageAsset&) {
            statsCard(cr, k);
        };
    }
    t["images/karts.png"] = [](cairo_t* cr, const shell::ImageAsset&) { iconSheet(cr); };
}

}  // namespace brimble::assetgen
