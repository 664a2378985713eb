// The widgets of the screens: worded buttons in colour families (menu orange, go green,
// settings blue, back red, online purple, shop gold), round icon buttons, title banners,
// headings and labels, and the pictures of text whose wording the screens leave to the art.
//
// Rules: every button shares one shape (rounded, dark outline, glossy top, white outlined
// words), so a colour tells the player what kind of step a button is.
#include <cmath>
#include <functional>

#include "painters.h"

namespace brimble::assetgen {

namespace {

// A family is two colours: the gradient runs from `top` down to `bottom`. plate also darkens
// `bottom` for its lip, so changing that one value shifts both the face and the lip.
struct Palette {
    Rgb top, bottom;
};

const Palette kMenu{Rgb::hex(0xffb13a), Rgb::hex(0xf06a10)};
const Palette kGo{Rgb::hex(0x7ee04e), Rgb::hex(0x2ea52a)};
const Palette kSetting{Rgb::hex(0x5cc0ff), Rgb::hex(0x1f6fe0)};
const Palette kBack{Rgb::hex(0xff7a6a), Rgb::hex(0xd22f3b)};
const Palette kOnline{Rgb::hex(0xc48aff), Rgb::hex(0x7a3fe0)};
const Palette kShop{Rgb::hex(0xffe05a), Rgb::hex(0xf0a010)};
// Grey marks a switch in its off state; the on pictures of the same switches use kSetting.
const Palette kOff{Rgb::hex(0xb8bfcc), Rgb::hex(0x6e7788)};
const Palette kGhost{Rgb::hex(0xd8e4ff), Rgb::hex(0x8a9ccc)};
const Palette kTab{Rgb::hex(0x4fe0d0), Rgb::hex(0x139a9a)};

// Lays a white sheen over the upper half of a shape already painted. The caller passes the same
// box and radius it used for the face, because the clip is built from them and keeps the sheen
// inside the rounded corners.
void gloss(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_save(cr);
    roundedRect(cr, x, y, w, h, r);
    cairo_clip(cr);
    // The sheen is inset by 0.12 h on each side, hence the width less 0.24 h. It ends at 0.08 +
    // 0.42 = 0.5 of the height, just where the gradient reaches its faintest stop.
    roundedRect(cr, x + h * 0.12, y + h * 0.08, w - h * 0.24, h * 0.42, r * 0.7);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h * 0.5);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.08);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this gives up the one from the create
    // call; without it each gloss would leak a pattern.
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// The shared plate of buttons and labels, filling the picture with a 1-unit margin.
void plate(cairo_t* cr, double w, double h, const Palette& p, bool shiny = true) {
    // Corners grow with the height up to a cap of 16: a plate 30 high gets 12.6, one 40 high would
    // get 16.8 and is held at 16.
    double r = std::min(h * 0.42, 16.0);
    roundedRect(cr, 1, 1, w - 2, h - 2, r);
    setColor(cr, ink::outline);
    cairo_fill(cr);
    // The face leaves 2 units of outline at the top and sides and 2.5 at the bottom, since it ends
    // at h - 3.5 and the dark shape at h - 1. Taking 2 off the radius keeps the outline even round
    // the corners.
    roundedRect(cr, 3, 3, w - 6, h - 6.5, r - 2);
    verticalGradient(cr, 3, h - 3.5, p.top, p.bottom);
    cairo_fill(cr);
    // A darker lip along the bottom gives the plate its depth.
    cairo_save(cr);
    // The fill above consumed the path, so the face is traced again, this time as the clip for the
    // lip.
    roundedRect(cr, 3, 3, w - 6, h - 6.5, r - 2);
    cairo_clip(cr);
    // The band runs from h - 8.5 to h - 2.5, but the clip ends at h - 3.5, so 5 units of it show
    // and it follows the rounded bottom corners.
    cairo_rectangle(cr, 0, h - 8.5, w, 6);
    setColor(cr, p.bottom.darker(0.25), 0.7);
    cairo_fill(cr);
    cairo_restore(cr);
    if (shiny) gloss(cr, 3, 3, w - 6, h - 6.5, r - 2);
}

using Glyph = std::function<void(cairo_t*, double cx, double cy, double size)>;

// Draws the plate, then the optional glyph, then the words centred in the room that is left. Sizes
// come from the asset's height, so one call serves a large or a small picture. An empty glyph
// function tests false and leaves the words the full width between the margins.
void button(cairo_t* cr, const shell::ImageAsset& a, const std::string& words, const Palette& p,
            const Glyph& glyph = nullptr) {
    double w = a.width, h = a.height;
    plate(cr, w, h, p);
    double textLeft = 8, textRight = w - 8;
    if (glyph) {
        // At a height of 40 the glyph is 22 wide and centred at x 23.2, so it spans 12.2 to 34.2,
        // and the words start at 38, clear of it.
        glyph(cr, 8 + h * 0.38, h / 2 - 1, h * 0.55);
        textLeft = 8 + h * 0.75;
    }
    TextStyle st{.size = h * 0.46, .outlineWidth = h * 0.06, .shadow = h * 0.03};
    double cx = (textLeft + textRight) / 2;
    // The words sit slightly above the middle because the lip takes up the bottom of the face.
    drawText(cr, words, cx, h / 2 - 1.2, fitted(cr, words, st, textRight - textLeft));
}

// Takes the asset to be square: the width alone sets the circle and the glyph. The glyph is drawn
// last, over the sheen, in a box 0.55 of the width.
void roundIcon(cairo_t* cr, const shell::ImageAsset& a, const Palette& p, const Glyph& glyph) {
    double s = a.width;
    cairo_arc(cr, s / 2, s / 2, s / 2 - 1, 0, 2 * M_PI);
    setColor(cr, ink::outline);
    cairo_fill(cr);
    // Raising the face by half a unit makes the dark ring 1.5 units thick at the top and 2.5 at
    // the bottom, which matches the heavier lower edge of plate.
    cairo_arc(cr, s / 2, s / 2 - 0.5, s / 2 - 3, 0, 2 * M_PI);
    verticalGradient(cr, 2, s - 3, p.top, p.bottom);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_arc(cr, s / 2, s / 2 - 0.5, s / 2 - 3, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_translate(cr, s / 2, s * 0.3);
    // The squashed scale turns the circle into an ellipse 0.72 s wide and about 0.4 s high. The
    // path outlives cairo_restore, so it can be filled after the scale is undone.
    cairo_scale(cr, 1, 0.55);
    cairo_arc(cr, 0, 0, s * 0.36, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    glyph(cr, s / 2, s / 2, s * 0.55);
}

// Glyphs: white shapes with the house outline, drawn in a box of `size` about (cx, cy).
void inked(cairo_t* cr, double size, Rgb fill = ink::white) {
    // Works on the current path, which the caller must have built, and leaves none behind. The
    // stroke comes first and the fill then covers its inner half, so the outline seen is 0.06 of
    // `size`: 3 units for a size of 50. Filling first would let the outline eat into the shape.
    setColor(cr, ink::outline);
    cairo_set_line_width(cr, size * 0.12);
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_fill(cr);
}

// Points left at angle 0, and a half turn makes it point right. For a size of 20 the tip is 10
// units from the centre and the tail end 9, so the shape is not quite symmetrical about `cx`.
void arrowGlyph(cairo_t* cr, double cx, double cy, double size, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    double s = size / 2;
    cairo_new_path(cr);
    cairo_move_to(cr, -s, 0);
    cairo_line_to(cr, -s * 0.05, -s * 0.8);
    cairo_line_to(cr, -s * 0.05, -s * 0.35);
    cairo_line_to(cr, s * 0.9, -s * 0.35);
    cairo_line_to(cr, s * 0.9, s * 0.35);
    cairo_line_to(cr, -s * 0.05, s * 0.35);
    cairo_line_to(cr, -s * 0.05, s * 0.8);
    cairo_close_path(cr);
    // Undoes the move and the rotation but keeps the path, whose points were already transformed
    // when they were added.
    cairo_restore(cr);
    inked(cr, size);
}

// Draws one or two open chevrons. Y grows downwards, so `dir` of 1 puts the point above the wings.
// A pair is spread 0.32 s either side of `cy`, the leading one first; any other count gets no
// spread, and its chevrons would land on top of each other.
void chevronGlyph(cairo_t* cr, double cx, double cy, double size, bool up, int count) {
    double s = size / 2, dir = up ? 1 : -1;
    for (int i = 0; i < count; ++i) {
        double oy = cy + (count == 2 ? (i == 0 ? -0.32 : 0.32) * s * dir : 0);
        cairo_new_path(cr);
        cairo_move_to(cr, cx - s * 0.8, oy + dir * s * 0.35);
        cairo_line_to(cr, cx, oy - dir * s * 0.35);
        cairo_line_to(cr, cx + s * 0.8, oy + dir * s * 0.35);
        // An open line has no inside to fill, so inked does not suit it. A wide dark stroke under
        // a narrower white one leaves a rim of 0.08 of `size` on each side.
        cairo_set_line_width(cr, size * 0.34);
        setColor(cr, ink::outline);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, size * 0.18);
        setColor(cr, ink::white);
        cairo_stroke(cr);
    }
}

void gearGlyph(cairo_t* cr, double cx, double cy, double size) {
    double r = size / 2;
    cairo_new_path(cr);
    for (int i = 0; i < 32; ++i) {
        // Points come in pairs, two on the outer radius and then two on the inner, so the 32
        // points make 8 teeth. For example, i = 0 and 1 form a tooth top, and 2 and 3 the gap
        // after it.
        double a = i * M_PI / 16, rr = (i / 2) % 2 ? r * 0.72 : r;
        cairo_line_to(cr, cx + std::cos(a + M_PI / 32) * rr, cy + std::sin(a + M_PI / 32) * rr);
    }
    cairo_close_path(cr);
    // A new sub-path stops cairo joining the rim to the hole with a line. The hole is wound
    // against the rim, so under cairo's default winding rule it stays open when inked fills the
    // path.
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, r * 0.3, 2 * M_PI, 0);
    inked(cr, size);
}

void infoGlyph(cairo_t* cr, double cx, double cy, double size) {
    drawText(cr, "i", cx, cy + size * 0.05,
             {.size = size * 1.05, .outlineWidth = size * 0.07, .bold = true});
}

// Four tiles in two rows, coloured left to right from the top. For a size of 50 each tile is 20
// wide with a gap of 4, so the block spans 22 units either side of the centre.
void moreGlyph(cairo_t* cr, double cx, double cy, double size) {
    double c = size * 0.4, g = size * 0.08;
    const Rgb colours[4] = {ink::gold, ink::green, ink::red, ink::white};
    for (int i = 0; i < 4; ++i) {
        double x = cx + (i % 2 ? g / 2 : -c - g / 2), y = cy + (i / 2 ? g / 2 : -c - g / 2);
        roundedRect(cr, x, y, c, c, c * 0.25);
        // Passing a smaller size thins the outline to suit the small tiles.
        inked(cr, size * 0.7, colours[i]);
    }
}

// Leaves a closed path for the caller to paint. Ten points, 36 degrees apart, start straight up;
// even ones are tips and odd ones are notches at 0.45 of the radius.
void starPath(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.45 : r;
        cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
    }
    cairo_close_path(cr);
}

void starGlyph(cairo_t* cr, double cx, double cy, double size) {
    // A star's lower tips reach about 0.81 r below its centre, while the top tip reaches r above.
    // Moving it down evens this out: for a size of 50 it spans 27 up and about 25.5 down.
    starPath(cr, cx, cy + size * 0.04, size * 0.58);
    inked(cr, size, ink::gold);
}

void podiumGlyph(cairo_t* cr, double cx, double cy, double size) {
    double s = size / 2;
    // Heights are in units of `s`, with the tallest step in the middle. All three stand on the
    // same base line at cy + 0.8 s, so each rectangle starts its own height above that.
    const double heights[3] = {0.9, 1.4, 0.6};
    for (int i = 0; i < 3; ++i) {
        double x = cx - s + i * s * 0.68, h = s * heights[i];
        cairo_rectangle(cr, x, cy + s * 0.8 - h, s * 0.62, h);
        inked(cr, size, i == 1 ? ink::gold : ink::white);
    }
}

// The cream figure on the left is painted first and the white one overlaps it, so it seems to
// stand behind. In each, the half disc of the shoulders goes before the head.
void peopleGlyph(cairo_t* cr, double cx, double cy, double size) {
    double s = size / 2;
    for (int i = 0; i < 2; ++i) {
        double x = cx + (i ? s * 0.35 : -s * 0.35), y = cy + (i ? s * 0.1 : -s * 0.05);
        cairo_new_path(cr);
        cairo_arc(cr, x, y + s * 0.75, s * 0.45, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        inked(cr, size, i ? ink::white : ink::cream);
        cairo_new_path(cr);
        cairo_arc(cr, x, y - s * 0.05, s * 0.3, 0, 2 * M_PI);
        inked(cr, size, i ? ink::white : ink::cream);
    }
}

// Flat labels ("Selected", "Current"): a plate without gloss, in muted colours.
void tag(cairo_t* cr, const shell::ImageAsset& a, const std::string& words) {
    double w = a.width, h = a.height;
    roundedRect(cr, 1, 1, w - 2, h - 2, h * 0.42);
    setColor(cr, ink::outline);
    cairo_fill(cr);
    roundedRect(cr, 3, 3, w - 6, h - 6, h * 0.38);
    setColor(cr, Rgb::hex(0x2d7a3a));
    cairo_fill(cr);
    TextStyle st{.size = h * 0.4, .fill = Rgb::hex(0xc8ffb8), .bold = true};
    // A tick before the word.
    double tw = textWidth(cr, words, st);
    // Tick and words are centred as one group, with 0.5 h set aside for the tick and its gap. With
    // w 100, h 20 and words 50 wide, the group starts at 20 and the words fill 30 to 80. The words
    // keep this size whatever the width, so labels must be short.
    double x0 = w / 2 - (tw + h * 0.5) / 2;
    cairo_new_path(cr);
    cairo_move_to(cr, x0, h / 2);
    cairo_line_to(cr, x0 + h * 0.14, h / 2 + h * 0.14);
    cairo_line_to(cr, x0 + h * 0.36, h / 2 - h * 0.16);
    cairo_set_line_width(cr, h * 0.09);
    setColor(cr, Rgb::hex(0xc8ffb8));
    cairo_stroke(cr);
    drawText(cr, words, x0 + h * 0.5 + tw / 2, h / 2, st);
}

// Title banners of the screens: a ribbon with the screen's name.
void banner(cairo_t* cr, const shell::ImageAsset& a, const std::string& words) {
    double w = a.width, h = a.height;
    // Ribbon tails.
    for (int side : {-1, 1}) {
        // The tails go first and reach in to 26 units from the edge. The body starts at 16, so it
        // covers their inner ends where they overlap and looks like one ribbon in front.
        double x = side < 0 ? 2 : w - 2, in = side < 0 ? 26 : w - 26;
        cairo_new_path(cr);
        cairo_move_to(cr, x, h * 0.3);
        cairo_line_to(cr, in, h * 0.3);
        cairo_line_to(cr, in, h * 0.95);
        cairo_line_to(cr, x, h * 0.95);
        cairo_line_to(cr, x - side * -10, h * 0.62);
        cairo_close_path(cr);
        setColor(cr, ink::outline);
        cairo_set_line_width(cr, 2);
        cairo_stroke_preserve(cr);
        setColor(cr, Rgb::hex(0xc0282e));
        cairo_fill(cr);
    }
    roundedRect(cr, 16, 2, w - 32, h - 10, 8);
    setColor(cr, ink::outline);
    cairo_fill(cr);
    roundedRect(cr, 18.5, 4.5, w - 37, h - 15, 6);
    verticalGradient(cr, 4.5, h - 10, Rgb::hex(0xff5a4a), Rgb::hex(0xd82a30));
    cairo_fill(cr);
    gloss(cr, 18.5, 4.5, w - 37, h - 15, 6);
    // The style keeps a pointer to this colour, so it has to be a named local that lives until
    // drawText returns.
    const Rgb bottom = ink::orange;
    TextStyle st{.size = h * 0.5,
                 .fill = Rgb::hex(0xfff27a),
                 .outlineWidth = h * 0.06,
                 .shadow = h * 0.03,
                 .gradientBottom = &bottom};
    // The body spans y 2 to h - 8, and this is its exact middle: 22 for a height of 50. The width
    // less 56 keeps the words 12 units inside each end of the body.
    drawText(cr, words, w / 2, (h - 8) / 2 + 1, fitted(cr, words, st, w - 56));
}

// Headings and labels: outlined words on a dark translucent strip.
void strip(cairo_t* cr, const shell::ImageAsset& a, const std::string& words, Rgb colour) {
    double w = a.width, h = a.height;
    // The radius is half the strip's height, which makes the ends full half circles. Each end
    // takes h / 2 of the width, so the w - h offered to the words below is just the straight part.
    roundedRect(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
    cairo_set_source_rgba(cr, 0.08, 0.05, 0.16, 0.7);
    cairo_fill(cr);
    roundedRect(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
    setColor(cr, colour, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    TextStyle st{.size = h * 0.55, .fill = colour, .outlineWidth = h * 0.05};
    drawText(cr, words, w / 2, h / 2, fitted(cr, words, st, w - h));
}

// A picture of words: a dark card with a line or two of heading and smaller body text.
// The information text stands from y 65 under the screen's title, which reaches y 92.5.
constexpr double kInfoTitleOverlap = 30;

// Moves the origin down by `clearTop` and does not move it back, so whatever the caller draws
// afterwards on the same context would be shifted too.
void card(cairo_t* cr, const shell::ImageAsset& a, const std::string& heading,
          const std::string& body, double headingSize, double bodySize, double clearTop) {
    // A clear band on top leaves what the screen draws there (a title) in view.
    cairo_translate(cr, 0, clearTop);
    // From here on the height is what remains below the band: a picture 200 high with 30 kept
    // clear has a card of 170.
    double w = a.width, h = a.height - clearTop;
    roundedRect(cr, 1, 1, w - 2, h - 2, 10);
    cairo_set_source_rgba(cr, 0.1, 0.07, 0.2, 0.85);
    cairo_fill(cr);
    roundedRect(cr, 2.5, 2.5, w - 5, h - 5, 8.5);
    setColor(cr, ink::gold);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    TextStyle hs{.size = headingSize, .fill = ink::gold, .outlineWidth = headingSize * 0.08};
    TextStyle bs{.size = bodySize, .fill = ink::white, .bold = false};
    // With no body the heading is centred alone as a paragraph, and `bodySize` has no effect.
    if (body.empty()) {
        drawParagraph(cr, heading, w / 2, h / 2, w - 20, fitted(cr, heading, hs, w - 20));
        return;
    }
    // Wrapped with the same style that draws the lines, so the breaks match the widths on the
    // picture.
    auto lines = wrap(cr, body, bs, w - 24);
    double bodyH = static_cast<double>(lines.size()) * bodySize * 1.3;
    // Centres heading and body as one block, with 1.3 times the text size per line. For h 100,
    // sizes 17 and 11 and two lines, the block is 22.1 + 28.6 high and starts at 24.65. The body
    // size is used as given, so a longer text needs a smaller size or it runs past the card.
    double top = (h - headingSize * 1.3 - bodyH) / 2;
    drawText(cr, heading, w / 2, top + headingSize * 0.6, fitted(cr, heading, hs, w - 20));
    // Each line is placed by its middle, hence the 0.65, half a line height. In the same example
    // the lines stand at about 53.9 and 68.2.
    for (size_t i = 0; i < lines.size(); ++i)
        drawText(cr, lines[i], w / 2,
                 top + headingSize * 1.3 + bodySize * (0.65 + 1.3 * static_cast<double>(i)), bs);
}

// Twelve bars stand 30 degrees apart, clockwise from the top. Opacity climbs from 0.25 on the
// first to 1 on the last, so the bright end leads clockwise. Only the width is read, so the
// picture is taken to be square.
void spinner(cairo_t* cr, const shell::ImageAsset& a) {
    double c = a.width / 2.0;
    for (int i = 0; i < 12; ++i) {
        double ang = i * M_PI / 6;
        cairo_save(cr);
        cairo_translate(cr, c, c);
        cairo_rotate(cr, ang);
        roundedRect(cr, -2.2, -c + 2, 4.4, c * 0.42, 2.2);
        cairo_restore(cr);
        setColor(cr, ink::outline, 0.6);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke_preserve(cr);
        setColor(cr, ink::white, 0.25 + 0.75 * i / 11.0);
        cairo_fill(cr);
    }
}

}  // namespace

// Fills the table with one painter per picture, keyed by its path. Nothing is drawn here; the
// drawing happens when a stored function is called with a context and an asset. Registering a name
// twice keeps the later painter.
void addUiPainters(PainterTable& t) {
    auto btn = [&](const char* name, std::string words, const Palette& p, Glyph g = nullptr) {
        // The stored function copies the words, palette and glyph, so it can outlive this call.
        // `name` is used for the key and not kept, which is why the loops below may pass the text
        // of a temporary string.
        t[std::string("images/") + name] = [=](cairo_t* cr, const shell::ImageAsset& a) {
            button(cr, a, words, p, g);
        };
    };
    btn("butsingle.png", "Single Player", kMenu);
    btn("butmulti.png", "Online", kMenu);
    btn("butshop.png", "Garage", kMenu);
    btn("butrace.png", "Race", kGo);
    btn("butpractice.png", "Practice", kSetting);
    btn("butback.png", "Back", kBack);
    btn("butsoundon.png", "Sound: On", kSetting);
    btn("butsoundoff.png", "Sound: Off", kOff);
    btn("butvibeon.png", "Vibration: On", kSetting);
    btn("butvibeoff.png", "Vibration: Off", kOff);
    btn("butstart.png", "Start Race", kGo);
    btn("butstartpractice.png", "Start Practice", kGo);
    btn("butstartcreate.png", "Race & Upload", kGo);
    btn("butraceagain.png", "Race Again", kGo);
    btn("butmenu.png", "Menu", kBack);
    btn("butupload.png", "Upload", kOnline);
    btn("butcreate.png", "Create Race", kOnline);
    btn("butdownload.png", "Download Race", kOnline);
    btn("butsearch.png", "Find a Friend", kOnline);
    btn("butupdate.png", "Change Name", kSetting);
    btn("butemail.png", "Send Email", kOnline);
    btn("buttry.png", "Try Again", kGo);
    btn("butcontinue.png", "Continue", kGo);
    // Shares the wording and colour of the picture above; the asset's own size makes the
    // difference.
    btn("butcontinuesmall.png", "Continue", kGo);
    // The triangles are characters within the words, so they are measured and drawn as text and
    // need a font that has them.
    btn("butprev.png", "\u25C0 Prev", kSetting);
    btn("butnext.png", "Next \u25B6", kSetting);
    btn("butupgrade.png", "Upgrade", kShop);
    btn("butbuykart.png", "Buy", kShop);
    btn("butuse.png", "Use", kGo);
    btn("butpaint.png", "Paint", kShop);
    btn("butpaintnow.png", "Paint Now", kShop);
    btn("butback2.png", "Back", kBack);
    btn("butupdatesmall.png", "Update", kSetting);
    btn("butsearcher.png", "Search", kOnline);
    btn("butsolid.png", "Solid", kSetting);
    btn("butghost.png", "Ghost", kGhost);
    for (int laps : {3, 5, 7})
        btn(("butlaps" + std::to_string(laps) + ".png").c_str(), std::to_string(laps) + " Laps",
            kSetting);
    // Order matters: the position gives the file number, so "Karts" goes to shop1.png and "Tyres"
    // to shop4.png.
    const char* tabs[4] = {"Karts", "Nitro", "Engines", "Tyres"};
    for (int i = 0; i < 4; ++i)
        btn(("shop" + std::to_string(i + 1) + ".png").c_str(), tabs[i], kTab);
    t["images/selected.png"] = [](cairo_t* cr, const shell::ImageAsset& a) {
        tag(cr, a, "Selected");
    };
    t["images/current.png"] = [](cairo_t* cr, const shell::ImageAsset& a) {
        tag(cr, a, "Current");
    };

    auto icon = [&](const char* name, const Palette& p, Glyph g) {
        t[std::string("images/") + name] = [=](cairo_t* cr, const shell::ImageAsset& a) {
            roundIcon(cr, a, p, g);
        };
    };
    icon("butsettings.png", kSetting, gearGlyph);
    icon("butinfo.png", kSetting, infoGlyph);
    icon("butmore.png", kOnline, moreGlyph);
    icon("butrateit.png", kMenu, starGlyph);
    icon("butstats.png", kGo, podiumGlyph);
    icon("butfacebook.png", kSetting, peopleGlyph);
    // The arrow is nudged one unit the way it points; the right arrow below shifts the other way
    // and takes a half turn.
    icon("butbacksmall.png", kBack,
         [](cairo_t* cr, double x, double y, double s) { arrowGlyph(cr, x - 1, y, s, 0); });
    icon("butleft.png", kMenu,
         [](cairo_t* cr, double x, double y, double s) { arrowGlyph(cr, x - 1, y, s, 0); });
    icon("butright.png", kMenu,
         [](cairo_t* cr, double x, double y, double s) { arrowGlyph(cr, x + 1, y, s, M_PI); });
    icon("butup.png", kSetting,
         [](cairo_t* cr, double x, double y, double s) { chevronGlyph(cr, x, y, s, true, 1); });
    icon("butup2.png", kSetting,
         [](cairo_t* cr, double x, double y, double s) { chevronGlyph(cr, x, y, s, true, 2); });
    icon("butdown.png", kSetting,
         [](cairo_t* cr, double x, double y, double s) { chevronGlyph(cr, x, y, s, false, 1); });
    icon("butdown2.png", kSetting,
         [](cairo_t* cr, double x, double y, double s) { chevronGlyph(cr, x, y, s, false, 2); });
    // Needs no wording or palette, so the function goes into the table as it is.
    t["images/loadingc.png"] = spinner;

    auto title = [&](const char* name, std::string words) {
        t[std::string("images/") + name] = [=](cairo_t* cr, const shell::ImageAsset& a) {
            banner(cr, a, words);
        };
    };
    title("info.png", "Information");
    title("selecttrack.png", "Select Track");
    title("raceoptions.png", "Race Options");
    title("titleresult.png", "Race Results");
    title("pracover.png", "Practice Over");
    title("titleshop.png", "Garage");
    title("titlepaint.png", "Paint Shop");
    title("friendtitle.png", "Online Races");
    title("titlesetup.png", "Your Username");
    title("search.png", "Search Races");
    title("upload.png", "Race Uploaded!");

    // The one colour serves both the words and the edge of the strip.
    auto label = [&](const char* name, std::string words, Rgb colour) {
        t[std::string("images/") + name] = [=](cairo_t* cr, const shell::ImageAsset& a) {
            strip(cr, a, words, colour);
        };
    };
    label("karttext.png", "Choose Your Kart", ink::gold);
    label("nitrotext.png", "Nitros Per Race", ink::gold);
    label("enginetext.png", "Engines", ink::gold);
    label("tyretext.png", "Tyres", ink::gold);
    label("prizes.png", "Prizes", ink::gold);
    label("yourkart.png", "Your Kart", ink::gold);
    label("leaderboard.png", "Leaderboard", ink::gold);
    label("win.png", "Race head to head and win coins!", ink::white);

    // The two sizes are heading then body, followed by the height to keep clear at the top, which
    // is none unless given.
    auto words = [&](const char* name, std::string heading, std::string body, double hs, double bs,
                     double clearTop = 0) {
        t[std::string("images/") + name] = [=](cairo_t* cr, const shell::ImageAsset& a) {
            card(cr, a, heading, body, hs, bs, clearTop);
        };
    };
    words("loading.png", "Loading...", "", 22, 0);
    words("downloading.png", "Downloading race...", "Get ready to race!", 17, 11);
    words("uploading.png", "Uploading race...", "Please wait", 17, 11);
    words("error.png", "Upload failed", "Check your connection and try again.", 17, 10);
    words("send.png", "Challenge a friend!",
          "Send them an email so they can find your race and try to beat it.", 15, 11);
    // The time limit is written into the wording twice, in minutes and in seconds, so a change of
    // limit means editing both by hand.
    words("rule.png", "Too long to upload",
          "Only races of 5 minutes (300 seconds) or less can be uploaded to the leaderboards. "
          "Race again and beat the clock to share your race!",
          22, 14);
    words("updatetext.png", "Choose your username",
          "Friends search for it to find and race your uploaded races. Type it in the box and tap "
          "Update.",
          16, 12);
    words("infotext.png", "How to play",
          "Your kart drives itself: you steer. Hold the left or right side of the screen (or the "
          "arrow keys) to turn, and hold on through a corner to drift. Tap NITRO (space) for a "
          "burst of speed.\nStay on the tarmac: grass slows you down and walls stop you dead.\n"
          "Win races to earn coins, then visit the Garage for faster karts, engines, tyres, "
          "nitros and paint.\nOnline, upload your best races and challenge your friends to beat "
          "them!",
          22, 13, kInfoTitleOverlap);
}

}  // namespace brimble::assetgen
