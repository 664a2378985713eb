// The pictures of the screens beyond buttons: the menu background and the title logo, panels,
// cups and place badges, coins, the garage's level circles and icons, and small plates.
#include <cmath>

#include "painters.h"

namespace brimble::assetgen {

namespace {

// Each puff is an x and y offset and a radius in units of s. The outline is stroked first and the
// white fill goes over it, hiding the lines where the puffs overlap and the inner half of the
// outer line, so the union of the circles keeps one rim 1.25 wide.
void cloud(cairo_t* cr, double x, double y, double s) {
    cairo_new_path(cr);
    const double puffs[5][3] = {
        {0, 0, 1}, {-1.1, 0.3, 0.7}, {1.1, 0.3, 0.75}, {-0.5, -0.5, 0.7}, {0.55, -0.45, 0.65}};
    for (const auto& p : puffs) {
        // Starts a fresh sub-path for each puff, since cairo_arc would otherwise draw a straight
        // line from the end of the last circle to the start of this one.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + p[0] * s, y + p[1] * s, p[2] * s, 0, 2 * M_PI);
    }
    setColor(cr, Rgb::hex(0x8ab8e0));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke_preserve(cr);
    setColor(cr, ink::white);
    cairo_fill(cr);
}

// The ridge is two sine waves weighted 0.6 and 0.4, so it stays within amp above or below base;
// base 215 with amp 26 keeps it between 189 and 241. The shape runs past x 0 and 600 and down to
// 410, which keeps its side and bottom outlines outside a picture of 600 by 400.
void hill(cairo_t* cr, double base, double amp, double phase, double freq, Rgb c) {
    cairo_new_path(cr);
    cairo_move_to(cr, -10, 410);
    for (double x = -10; x <= 610; x += 5)
        cairo_line_to(cr, x,
                      base - amp * (0.6 * std::sin(x * freq + phase) +
                                    0.4 * std::sin(x * freq * 2.3 + phase * 1.7)));
    cairo_line_to(cr, 610, 410);
    cairo_close_path(cr);
    inkFill(cr, c, 2);
}

// Sizes are fractions of s, and y is the top of the trunk. The crown goes on after the trunk and
// covers its upper end, and the small light circle up and to the left matches the sun-side
// highlights.
void tree(cairo_t* cr, double x, double y, double s) {
    cairo_rectangle(cr, x - s * 0.12, y, s * 0.24, s * 0.6);
    inkFill(cr, Rgb::hex(0x8a5a2a), 1.5);
    cairo_new_path(cr);
    cairo_arc(cr, x, y - s * 0.2, s * 0.55, 0, 2 * M_PI);
    inkFill(cr, Rgb::hex(0x3fae3a), 2);
    fillCircle(cr, x - s * 0.18, y - s * 0.38, s * 0.2, Rgb::hex(0x7ad85a));
}

// The menu backdrop: a sunny valley with a race track sweeping through it.
void menuBackground(cairo_t* cr, const shell::ImageAsset&) {
    // The picture is built from far to near, because each layer paints over the one before: sky,
    // sun, clouds, hills, track, flags, then the foreground trees. The coordinates are fixed and
    // the asset's size is not read.
    verticalGradient(cr, 0, 260, Rgb::hex(0x4fb4ff), Rgb::hex(0xc8ecff));
    cairo_paint(cr);
    // Sun and its rays.
    for (int i = 0; i < 16; ++i) {
        // Sixteen wedges, one every 22.5 degrees and 0.1 radian (about 6 degrees) wide. They
        // gather in one path and are filled once after the loop, so the translucent white is laid
        // down a single time; the sun's disc then covers the point where they meet.
        double a = i * M_PI / 8;
        cairo_move_to(cr, 500, 70);
        cairo_line_to(cr, 500 + std::cos(a) * 400, 70 + std::sin(a) * 400);
        cairo_line_to(cr, 500 + std::cos(a + 0.1) * 400, 70 + std::sin(a + 0.1) * 400);
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 1, 1, 0.85, 0.18);
    cairo_fill(cr);
    cairo_arc(cr, 500, 70, 38, 0, 2 * M_PI);
    inkFill(cr, Rgb::hex(0xffe45a), 3);
    cairo_arc(cr, 492, 62, 22, 0, 2 * M_PI);
    setColor(cr, Rgb::hex(0xfff3a8));
    cairo_fill(cr);
    cloud(cr, 110, 70, 24);
    cloud(cr, 330, 45, 18);
    cloud(cr, 560, 150, 16);
    hill(cr, 215, 26, 0.5, 0.012, Rgb::hex(0x8fd8a0));
    hill(cr, 245, 22, 2.1, 0.017, Rgb::hex(0x5cc45a));
    // The remainder of x gives each tree its own small drop without random numbers, so the picture
    // is the same on each run: x 40 gives 4 and a trunk top at 242, x 190 gives 1 and 239.
    for (double x : {40.0, 75.0, 190.0, 420.0, 470.0, 575.0})
        tree(cr, x, 238 + std::fmod(x, 9), 16);
    hill(cr, 285, 16, 4.0, 0.01, Rgb::hex(0x6fd23c));
    // The track: a sweeping ribbon of tarmac with kerbs, perspective from the foreground.
    auto ribbon = [&](double widen) {
        // Stroking clears the path, so the same centre line is traced again before each of the
        // five strokes. It begins at x -20 and ends at 620 to keep the cut ends of the wide line
        // out of view.
        cairo_new_path(cr);
        cairo_move_to(cr, -20, 400);
        cairo_curve_to(cr, 120, 330 - widen, 40, 300 - widen, 260, 290 - widen);
        cairo_curve_to(cr, 460, 282 - widen, 520, 330, 620, 300);
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    ribbon(0);
    // The road is made of ever narrower strokes on one centre line. Widths of 92, 88 and 76 leave
    // 2 of dark outline and 6 of kerb on each side; the red dashes share the kerb's width of 88 so
    // that white shows between them.
    cairo_set_line_width(cr, 92);
    setColor(cr, ink::outline);
    cairo_stroke(cr);
    ribbon(0);
    cairo_set_line_width(cr, 88);
    setColor(cr, Rgb::hex(0xf4f4f0));
    cairo_stroke(cr);
    ribbon(0);
    cairo_set_line_width(cr, 88);
    const double dash[] = {12, 12};
    cairo_set_dash(cr, dash, 2, 0);
    setColor(cr, Rgb::hex(0xe8322e));
    cairo_stroke(cr);
    // The dash pattern belongs to the context and outlasts the stroke, so it is switched off here;
    // otherwise the tarmac would come out dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    ribbon(0);
    cairo_set_line_width(cr, 76);
    setColor(cr, Rgb::hex(0x5a5d66));
    cairo_stroke(cr);
    ribbon(0);
    cairo_set_line_width(cr, 2.5);
    const double centre[] = {16, 14};
    cairo_set_dash(cr, centre, 2, 0);
    setColor(cr, ink::white, 0.85);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    // Flags along the track.
    for (auto [x, y] : {std::pair{300.0, 232.0}, {360.0, 236.0}, {420.0, 242.0}}) {
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x, y - 30);
        cairo_set_line_width(cr, 2);
        setColor(cr, ink::outline);
        cairo_stroke(cr);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                // Three rows of four squares make a flag 16 wide and 12 high, hung from the top of
                // the pole at y - 30. The parity of r + c alternates the colours along both rows
                // and columns.
                cairo_rectangle(cr, x + c * 4, y - 30 + r * 4, 4, 4);
                setColor(cr, (r + c) % 2 ? ink::outline : ink::white);
                cairo_fill(cr);
            }
    }
    // These larger trees come last so that they stand in front of the track.
    for (double x : {20.0, 560.0, 590.0}) tree(cr, x, 360 + std::fmod(x, 7), 26);
}

// Works in two passes: the letters are measured first, since the width of the whole word is needed
// to centre it on cx, then each is drawn in its own slot. The fills table is indexed by letter, so
// it needs an entry for each of the seven.
void drawLogo(cairo_t* cr, double cx, double cy) {
    const std::string letters = "BRIMBLE";
    const Rgb fills[7] = {ink::red,  ink::orange, ink::gold, ink::green,
                          ink::blue, ink::purple, ink::red};
    TextStyle st{.size = 78, .outlineWidth = 7, .shadow = 5};
    double total = 0;
    std::vector<double> widths;
    for (char c : letters) {
        // Taking 10 off each measured width pulls the letters together so that their thick
        // outlines close up. Measuring and drawing share this reduced width, which keeps the word
        // centred.
        widths.push_back(textWidth(cr, std::string(1, c), st) - 10);
        total += widths.back();
    }
    double x = cx - total / 2;
    for (size_t i = 0; i < letters.size(); ++i) {
        cairo_save(cr);
        // The origin goes to the middle of the letter's slot, 4 above or below the line by turns,
        // so that the turn below pivots on the letter itself.
        double lx = x + widths[i] / 2, ly = cy + (i % 2 ? 4 : -4);
        cairo_translate(cr, lx, ly);
        // The tilt fans out from the fourth letter, which stands upright: index 0 turns by -0.105
        // radian, index 3 by 0 and index 6 by 0.105.
        cairo_rotate(cr, (static_cast<double>(i) - 3) * 0.035);
        Rgb bottom = fills[i].darker(0.25);
        TextStyle s = st;
        s.fill = fills[i].lighter(0.2);
        // The style holds a pointer to bottom, so that colour has to stay alive until drawText
        // returns.
        s.gradientBottom = &bottom;
        drawText(cr, std::string(1, letters[i]), 0, 0, s);
        cairo_restore(cr);
        x += widths[i];
    }
}

// The title over the menu backdrop: the logo top left and a kart racing out of the valley,
// leaving the left column to the menu buttons and the bottom right to the icons.
void titlePicture(cairo_t* cr, const shell::ImageAsset&) {
    // The logo, ribbon and caption share the centre x 275; the ribbon's top edge runs from 150 to
    // 400.
    drawLogo(cr, 275, 92);
    // Ribbon under the logo.
    cairo_new_path(cr);
    cairo_move_to(cr, 150, 140);
    cairo_line_to(cr, 400, 140);
    cairo_line_to(cr, 392, 168);
    cairo_line_to(cr, 158, 168);
    cairo_close_path(cr);
    setColor(cr, ink::outline);
    cairo_set_line_width(cr, 4);
    // The fill after this stroke covers its inner half, leaving 2 of the 4 as a dark rim.
    cairo_stroke_preserve(cr);
    verticalGradient(cr, 140, 168, Rgb::hex(0x3aa0ff), Rgb::hex(0x1d5fc0));
    cairo_fill(cr);
    drawText(cr, "KART RACING", 275, 154, {.size = 20, .outlineWidth = 2.5});
    // The kart, nose toward the top right, with speed lines behind it.
    cairo_set_line_width(cr, 4);
    // Each line starts 10 and ends 6 further left than the one above and sits 14 lower, so the
    // group slants along with the kart.
    for (int i = 0; i < 4; ++i) {
        double y = 250 + i * 14;
        cairo_move_to(cr, 290 - i * 10, y);
        cairo_line_to(cr, 350 - i * 6, y - 12);
        setColor(cr, ink::white, 0.8);
        cairo_stroke(cr);
    }
    cairo_save(cr);
    // Transforms act on the drawing in reverse order of these calls: the picture's point (50, 80)
    // moves to the origin, is scaled, turned 0.9 radian (about 52 degrees) clockwise, and lands at
    // (405, 228). Swapping the calls would swing the kart round another point.
    cairo_translate(cr, 405, 228);
    cairo_rotate(cr, 0.9);
    cairo_scale(cr, 0.95, 0.95);
    cairo_translate(cr, -50, -80);
    drawKartPicture(cr, 9);
    cairo_restore(cr);
}

// The centre and radius come from the width alone, so the asset has to be square. The radius stops
// 1 short of the edge, leaving room for the outer half of the outline.
void coin(cairo_t* cr, const shell::ImageAsset& a) {
    double c = a.width / 2.0, r = c - 1;
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    inkFill(cr, Rgb::hex(0xf0a010), 2);
    cairo_arc(cr, c, c, r * 0.78, 0, 2 * M_PI);
    verticalGradient(cr, c - r, c + r, Rgb::hex(0xffe870), Rgb::hex(0xffb820));
    cairo_fill(cr);
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, from straight up, alternate between 0.52 and 0.22 of the
        // radius and give a five-pointed star. With no current point, the first line_to just sets
        // the start, hence the new path before the loop.
        double ang = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.22 : r * 0.52;
        cairo_line_to(cr, c + std::cos(ang) * rr, c + std::sin(ang) * rr);
    }
    cairo_close_path(cr);
    setColor(cr, Rgb::hex(0xfff8c8));
    cairo_fill(cr);
    cairo_arc(cr, c - r * 0.35, c - r * 0.35, r * 0.15, 0, 2 * M_PI);
    setColor(cr, ink::white, 0.8);
    cairo_fill(cr);
}

// A corner radius of half the box's height rounds the ends fully. For a height of 20 the dark
// shape is 18 high with radius 9, and the gold line, 1.5 further in, follows a box 15 high with
// radius 7.5, so both curves keep the same centre.
void moneyPlate(cairo_t* cr, const shell::ImageAsset& a) {
    roundedRect(cr, 1, 1, a.width - 2, a.height - 2, a.height / 2.0 - 1);
    setColor(cr, Rgb::hex(0x140c24));
    cairo_fill(cr);
    roundedRect(cr, 2.5, 2.5, a.width - 5, a.height - 5, a.height / 2.0 - 2.5);
    setColor(cr, ink::gold, 0.8);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void panel(cairo_t* cr, const shell::ImageAsset& a, Rgb edge) {
    roundedRect(cr, 1, 1, a.width - 2, a.height - 2, 12);
    cairo_set_source_rgba(cr, 0.08, 0.05, 0.18, 0.78);
    cairo_fill(cr);
    roundedRect(cr, 2.5, 2.5, a.width - 5, a.height - 5, 10.5);
    setColor(cr, edge);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// Indexed by place - 1, as is kPlaceWords: gold, silver, bronze, then blue for fourth. The cups
// and badges share it, and place must be 1 to 4.
const Rgb kMedal[4] = {Rgb::hex(0xffc928), Rgb::hex(0xc8d2de), Rgb::hex(0xd8884a),
                       Rgb::hex(0x5aa0ff)};
const char* const kPlaceWords[4] = {"1st", "2nd", "3rd", "4th"};

// Drawn at fixed coordinates about x 40, whatever the asset's size. Place 4 takes its own branch
// and returns before any of the cup is drawn.
void cup(cairo_t* cr, const shell::ImageAsset&, int place) {
    Rgb m = kMedal[place - 1];
    if (place == 4) {
        // Fourth gets a rosette, not a cup.
        for (int side : {-1, 1}) {
            cairo_new_path(cr);
            cairo_move_to(cr, 40 + side * 4, 44);
            cairo_line_to(cr, 40 + side * 18, 76);
            cairo_line_to(cr, 40 + side * 8, 70);
            cairo_line_to(cr, 40 + side * 2, 78);
            cairo_close_path(cr);
            inkFill(cr, Rgb::hex(0x2f6fe0), 2.5);
        }
        cairo_new_path(cr);
        for (int i = 0; i < 24; ++i) {
            // Points every 15 degrees switch between radius 28 and 24, giving the rosette's rim
            // twelve teeth. It is drawn after the two ribbon tails and covers their upper ends.
            double ang = i * M_PI / 12, rr = i % 2 ? 24 : 28;
            cairo_line_to(cr, 40 + std::cos(ang) * rr, 36 + std::sin(ang) * rr);
        }
        cairo_close_path(cr);
        inkFill(cr, m, 3);
        cairo_arc(cr, 40, 36, 17, 0, 2 * M_PI);
        inkFill(cr, ink::white, 2);
        drawText(cr, "4th", 40, 36, {.size = 14, .fill = Rgb::hex(0x1d5fc0)});
        return;
    }
    // Handles, bowl, stem and base.
    cairo_set_line_width(cr, 7);
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        // Each handle is the outer half of a circle: the left one, centred at x 16, runs from 90
        // to 270 degrees and the right one, at x 64, from -90 to 90. Angles grow clockwise because
        // y points down.
        cairo_arc(cr, 40 + side * 24, 26, 9, side < 0 ? M_PI * 0.5 : -M_PI * 0.5,
                  side < 0 ? M_PI * 1.5 : M_PI * 0.5);
        setColor(cr, ink::outline);
        cairo_set_line_width(cr, 8);
        // The path is kept for a second, narrower stroke: 4 of medal colour over 8 of dark leaves
        // a 2 wide outline on both sides of the handle.
        cairo_stroke_preserve(cr);
        setColor(cr, m);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 16, 10);
    cairo_line_to(cr, 64, 10);
    cairo_curve_to(cr, 64, 40, 54, 50, 40, 52);
    cairo_curve_to(cr, 26, 50, 16, 40, 16, 10);
    cairo_close_path(cr);
    setColor(cr, ink::outline);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke_preserve(cr);
    verticalGradient(cr, 10, 52, m.lighter(0.35), m.darker(0.15));
    cairo_fill(cr);
    // The stem spans y 50 to 62, overlapping the bowl's foot at 52 and the base's top at 60, so no
    // gap shows between the parts.
    cairo_rectangle(cr, 34, 50, 12, 12);
    inkFill(cr, m.darker(0.1), 3);
    roundedRect(cr, 20, 60, 40, 14, 3);
    inkFill(cr, Rgb::hex(0x5a3a2a), 3);
    cairo_rectangle(cr, 24, 18, 6, 20);
    setColor(cr, ink::white, 0.5);
    cairo_fill(cr);
    drawText(cr, std::to_string(place), 40, 28, {.size = 22, .outlineWidth = 2.5});
}

void placeBadge(cairo_t* cr, const shell::ImageAsset& a, int place) {
    double c = a.width / 2.0;
    cairo_arc(cr, c, c, c - 1, 0, 2 * M_PI);
    inkFill(cr, kMedal[place - 1], 2);
    TextStyle st{.size = 9.5, .fill = ink::outline, .bold = true};
    // The words differ in width, so the style is first fitted to the badge's width less 5, which
    // keeps the text clear of the rim.
    drawText(cr, kPlaceWords[place - 1], c, c, fitted(cr, kPlaceWords[place - 1], st, a.width - 5));
}

// The level colours of engines and tyres: Red, Orange, Purple, Blue, Green.
const Rgb kLevel[5] = {Rgb::hex(0xe8322e), Rgb::hex(0xff8a1c), Rgb::hex(0x9a52e8),
                       Rgb::hex(0x2f8cf0), Rgb::hex(0x3cc83a)};

// The rim comes from two fills, not a stroke: a dark disc of radius c - 1 under a coloured one of
// c - 2.8 leaves a ring 1.8 wide. The level must be 1 to 5, as it indexes kLevel less one.
void levelCircle(cairo_t* cr, const shell::ImageAsset& a, int level) {
    double c = a.width / 2.0;
    cairo_arc(cr, c, c, c - 1, 0, 2 * M_PI);
    setColor(cr, ink::outline);
    cairo_fill(cr);
    cairo_arc(cr, c, c, c - 2.8, 0, 2 * M_PI);
    verticalGradient(cr, 2, a.width - 2, kLevel[level - 1].lighter(0.3),
                     kLevel[level - 1].darker(0.15));
    cairo_fill(cr);
    // The gloss is a circle traced under a halved vertical scale. Cairo stores the path already
    // transformed, so the restore leaves the ellipse as it is: with c at 10 it is centred at (10,
    // 6), 6.5 to each side and 3.25 up and down.
    cairo_save(cr);
    cairo_translate(cr, c, c * 0.6);
    cairo_scale(cr, 1, 0.5);
    cairo_arc(cr, 0, 0, c * 0.65, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
}

void engineIcon(cairo_t* cr, const shell::ImageAsset& a) {
    // The icon is laid out on a grid 20 units wide and scaled to the asset's width. Line widths
    // set after the scale grow with it, so outlines keep their proportion.
    double s = a.width / 20.0;
    cairo_scale(cr, s, s);
    // An engine block with its cylinder head and exhaust stub.
    cairo_new_path(cr);
    cairo_move_to(cr, 3, 8);
    cairo_line_to(cr, 6, 8);
    cairo_line_to(cr, 6, 5);
    cairo_line_to(cr, 14, 5);
    cairo_line_to(cr, 14, 8);
    cairo_line_to(cr, 17, 8);
    cairo_line_to(cr, 17, 16);
    cairo_line_to(cr, 3, 16);
    cairo_close_path(cr);
    inkFill(cr, ink::white, 2.2);
    cairo_rectangle(cr, 8, 2.5, 4, 2.5);
    inkFill(cr, ink::white, 1.6);
    for (double x : {7.5, 10.0, 12.5}) {
        cairo_move_to(cr, x, 10);
        cairo_line_to(cr, x, 14);
    }
    cairo_set_line_width(cr, 1.1);
    setColor(cr, ink::outline);
    cairo_stroke(cr);
}

void tyreIcon(cairo_t* cr, const shell::ImageAsset& a) {
    double s = a.width / 20.0;
    cairo_scale(cr, s, s);
    cairo_arc(cr, 10, 10, 8.5, 0, 2 * M_PI);
    inkFill(cr, Rgb::hex(0x2a2a30), 1.6);
    cairo_set_line_width(cr, 1.3);
    setColor(cr, Rgb::hex(0x5a5a64));
    // Twelve tread marks, one every 30 degrees, run from radius 6.5 to 8.3 and so stay within the
    // tyre's 8.5. One stroke draws them all.
    for (int i = 0; i < 12; ++i) {
        double ang = i * M_PI / 6;
        cairo_move_to(cr, 10 + std::cos(ang) * 6.5, 10 + std::sin(ang) * 6.5);
        cairo_line_to(cr, 10 + std::cos(ang) * 8.3, 10 + std::sin(ang) * 8.3);
    }
    cairo_stroke(cr);
    cairo_arc(cr, 10, 10, 4.5, 0, 2 * M_PI);
    inkFill(cr, ink::white, 1.2);
    cairo_arc(cr, 10, 10, 1.5, 0, 2 * M_PI);
    setColor(cr, ink::outline);
    cairo_fill(cr);
}

// The bottle is drawn about its own origin and then tilted 0.5 radian, about 29 degrees,
// clockwise. The neck spans y -12 to -8 and so sits on the body's top edge; the save and restore
// keep the tilt from the caller.
void nitroBottle(cairo_t* cr, double x, double y, double s) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    cairo_rotate(cr, 0.5);
    roundedRect(cr, -5, -8, 10, 19, 4);
    inkFill(cr, Rgb::hex(0x2f8cf0), 1.8);
    cairo_rectangle(cr, -2.5, -12, 5, 4);
    inkFill(cr, Rgb::hex(0xc8d0dc), 1.4);
    cairo_rectangle(cr, -5, -2, 10, 4);
    setColor(cr, ink::white);
    cairo_fill(cr);
    drawText(cr, "N", 0, 0.2, {.size = 4.5, .fill = ink::red});
    cairo_restore(cr);
}

void nitrosIcon(cairo_t* cr, const shell::ImageAsset& a) {
    // A flame behind the bottle.
    double c = a.width / 2.0;
    cairo_new_path(cr);
    // The flame uses fixed offsets from the centre while the bottle scales with the width,
    // reaching a factor of 1 at a width of 30.
    cairo_move_to(cr, c - 9, c + 13);
    cairo_curve_to(cr, c - 14, c + 2, c - 10, c - 6, c - 9, c - 13);
    cairo_curve_to(cr, c - 6, c - 6, c - 2, c - 4, c, c - 12);
    cairo_curve_to(cr, c + 4, c - 4, c + 14, c - 2, c + 11, c + 13);
    cairo_close_path(cr);
    inkFill(cr, ink::orange, 1.6);
    nitroBottle(cr, c, c + 1, a.width / 30.0);
}

// The arrow's head is as wide as the picture less 2 at each side, while the shaft stays 8 wide at
// any size. The fill hides the inner half of the outline, leaving 1.5.
void upgradeMark(cairo_t* cr, const shell::ImageAsset& a) {
    double c = a.width / 2.0;
    cairo_new_path(cr);
    cairo_move_to(cr, c, 1.5);
    cairo_line_to(cr, a.width - 2, c + 1);
    cairo_line_to(cr, c + 4, c + 1);
    cairo_line_to(cr, c + 4, a.height - 2);
    cairo_line_to(cr, c - 4, a.height - 2);
    cairo_line_to(cr, c - 4, c + 1);
    cairo_line_to(cr, 2, c + 1);
    cairo_close_path(cr);
    setColor(cr, ink::outline);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    verticalGradient(cr, 1, a.height, Rgb::hex(0x9aff6a), Rgb::hex(0x2ea52a));
    cairo_fill(cr);
}

void padlock(cairo_t* cr, const shell::ImageAsset& a) {
    double s = a.width / 30.0;
    cairo_scale(cr, s, s);
    cairo_new_path(cr);
    // From pi to 2 pi the arc passes over the top, since y points down. Its ends at x 8 and 22
    // meet the top of the body at y 12, which is drawn afterwards.
    cairo_arc(cr, 15, 12, 7, M_PI, 2 * M_PI);
    setColor(cr, ink::outline);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    setColor(cr, Rgb::hex(0xc8d0dc));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    roundedRect(cr, 5, 12, 20, 16, 3);
    inkFill(cr, ink::gold, 2.2);
    cairo_arc(cr, 15, 18.5, 2.5, 0, 2 * M_PI);
    setColor(cr, ink::outline);
    cairo_fill(cr);
    cairo_rectangle(cr, 14, 19, 2, 5);
    cairo_fill(cr);
}

void trackPlate(cairo_t* cr, const shell::ImageAsset& a) {
    roundedRect(cr, 1, 1, a.width - 2, a.height - 2, 7);
    setColor(cr, ink::outline);
    cairo_fill(cr);
    roundedRect(cr, 2.5, 2.5, a.width - 5, a.height - 5, 5.5);
    verticalGradient(cr, 2, a.height - 2, ink::gold, ink::orange);
    cairo_fill(cr);
}

}  // namespace

// Fills the table that maps an asset's path to the function painting it. Nothing is drawn here; a
// painter runs when it is called with a context and its asset.
void addScreenPainters(PainterTable& t) {
    t["images/menubg.jpg"] = menuBackground;
    t["images/title.png"] = titlePicture;
    t["images/coin.png"] = coin;
    t["images/moneybg.png"] = moneyPlate;
    t["images/bg1.png"] = [](cairo_t* cr, const shell::ImageAsset& a) { panel(cr, a, ink::gold); };
    t["images/bg2.png"] = [](cairo_t* cr, const shell::ImageAsset& a) {
        panel(cr, a, Rgb::hex(0x5cc0ff));
    };
    for (int p = 1; p <= 4; ++p) {
        // The number is captured by value because the painter runs after this loop has ended, when
        // a reference to p would be dangling. The level circles below do the same.
        t["images/cup" + std::to_string(p) + ".png"] =
            [p](cairo_t* cr, const shell::ImageAsset& a) { cup(cr, a, p); };
        t["images/" + std::to_string(p) + ".png"] = [p](cairo_t* cr, const shell::ImageAsset& a) {
            placeBadge(cr, a, p);
        };
    }
    for (int l = 1; l <= 5; ++l)
        t["images/circ" + std::to_string(l) + ".png"] =
            [l](cairo_t* cr, const shell::ImageAsset& a) { levelCircle(cr, a, l); };
    t["images/engine.png"] = engineIcon;
    t["images/tyre.png"] = tyreIcon;
    t["images/nitros.png"] = nitrosIcon;
    t["images/upgrade.png"] = upgradeMark;
    t["images/padlock.png"] = padlock;
    t["images/trackbg2.png"] = trackPlate;
}

}  // namespace brimble::assetgen
