/*
 * Draws one track as a square PNG with cairo. Everything is given in world units and painted back
 * to front: ground, walls, road, centre line, bridges, start line and grid, gates, title. Later
 * layers cover earlier ones, so the order of the steps decides what stays visible. The small
 * helpers share the context's current path and source colour; each builds its own path and uses it
 * up before returning.
 */
#include "render.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>

#include "raceworld.h"

namespace trackgen {

namespace {

// With kSize this fixes the visible area: 1000 pixels at half a pixel per unit show world 0 to
// 2000 both ways.
constexpr double kScale = 0.5;  // pixels per world unit
constexpr int kSize = 1000;

struct Rgb {
    double r, g, b;
};

// The first vertex moves the pen and the rest draw lines to it. Clearing the path first keeps
// leftovers of an earlier shape out of this one.
void path(cairo_t* cr, const Ring& r) {
    cairo_new_path(cr);
    for (size_t i = 0; i < r.size(); ++i) (i ? cairo_line_to : cairo_move_to)(cr, r[i].x, r[i].y);
    cairo_close_path(cr);
}

void fill(cairo_t* cr, const Ring& r, Rgb c, double alpha = 1) {
    path(cr, r);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
    cairo_fill(cr);
}

// The width is in world units, because cairo scales the pen too: 3 comes out as 1.5 pixels.
void outline(cairo_t* cr, const Ring& r, Rgb c, double width, double alpha = 1) {
    path(cr, r);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Centres the inked box of the text on the point, not its baseline. The bearings are the offsets
// from the pen to that box: with height 36 and y bearing -36 the baseline lands 18 below the
// point.
void label(cairo_t* cr, Vec at, const std::string& text, double size, Rgb c) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    double x = at.x - e.width / 2 - e.x_bearing, y = at.y - e.height / 2 - e.y_bearing;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, size / 6);
    // The black outline goes down first and keeps the path, so the fill then covers its inner half
    // and the letters keep their full shape.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill(cr);
}

}  // namespace

bool renderTrack(const Layout& layout, const Centreline& line, const TrackShapes& shapes,
                 const Figures& figures, const std::string& file) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);

    // Layout colours run from 0 to 255, cairo's from 0 to 1. Walls take a darkened ground colour,
    // so they suit each theme.
    Rgb ground{layout.ground[0] / 255.0, layout.ground[1] / 255.0, layout.ground[2] / 255.0};
    Rgb wall{ground.r * 0.45, ground.g * 0.45, ground.b * 0.45};
    Rgb road{0.42, 0.42, 0.45}, white{1, 1, 1}, yellow{1, 0.85, 0.1}, red{0.85, 0.1, 0.1};

    cairo_set_source_rgb(cr, ground.r, ground.g, ground.b);
    cairo_paint(cr);
    for (const Ring& r : shapes.walls) fill(cr, r, wall);
    // A pass of its own after all the fills; otherwise the next polygon's fill would hide half of
    // the line on a shared edge.
    for (const Ring& r : shapes.walls) outline(cr, r, {0, 0, 0}, 1.5, 0.35);
    for (const Ring& r : shapes.road) fill(cr, r, road);
    for (const Ring& r : shapes.road) outline(cr, r, white, 1.2, 0.25);

    // Centre line, dashed, with an arrow showing the driving direction after the start line.
    cairo_new_path(cr);
    for (double s = 0; s <= line.length(); s += 5) {
        Vec p = line.point(s);
        (s == 0 ? cairo_move_to : cairo_line_to)(cr, p.x, p.y);
    }
    // The samples may stop up to 5 units short of the full lap; closing the path bridges that gap.
    cairo_close_path(cr);
    const double dash[] = {18, 14};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The dash pattern stays set on the context, so it is cleared here to keep later outlines
    // solid.
    cairo_set_dash(cr, nullptr, 0, 0);
    {
        double s = 130;
        Vec p = line.point(s), h = line.heading(s), n = rightOf(h);
        fill(cr, {p + h * 40, p - h * 20 + n * 26, p - h * 20 - n * 26}, white, 0.9);
    }

    for (const Bridge& b : layout.bridges) {
        fill(cr, rotatedRect(b.centre, kBridgeWidth, kBridgeHeight, b.rotation), {0.55, 0.38, 0.2},
             0.45);
        for (const Ring& local : bridgeRails()) {
            Ring rail;
            // Rails are given about the picture's centre, so they are turned first and moved
            // second; the other order would swing them round the world's origin.
            for (Vec p : local) rail.push_back(b.centre + rotate(p, b.rotation));
            fill(cr, rail, red);
        }
    }

    // Start line picture, its sensor, and the grid.
    Ring picture = rotatedRect(kStartLine, kStartPictureWidth, kStartPictureHeight, 0);
    fill(cr, picture, white, 0.7);
    outline(cr, rotatedRect(kStartLine, kStartSensorWidth, layout.startSensorHeight, 0),
            {0.2, 0.9, 1}, 3);
    for (size_t i = 0; i < kGridSlots.size(); ++i) {
        outline(cr, wholeKart(kGridSlots[i]), {0.2, 0.4, 1}, 3);
        fill(cr, frontStrip(kGridSlots[i]), {0.2, 0.4, 1});
    }

    // Each gate must have four corners, since they are indexed directly.
    for (size_t k = 0; k < shapes.gates.size(); ++k) {
        const Ring& g = shapes.gates[k];
        fill(cr, g, yellow, 0.75);
        Vec c = (g[0] + g[1] + g[2] + g[3]) * 0.25;
        // Numbers sit past the gate's end farther from the middle of the world, mostly the
        // outside of the circuit.
        Vec a = (g[0] + g[1]) * 0.5, b = (g[2] + g[3]) * 0.5;
        // Picks the short sides as the ends. If the first side is 200 and the second 10, the first
        // is a long side, so the midpoints of the other pair are used.
        if (length(g[1] - g[0]) > length(g[2] - g[1]))
            a = (g[1] + g[2]) * 0.5, b = (g[3] + g[0]) * 0.5;
        const Vec middle{1000, 1000};
        Vec end = length(a - middle) > length(b - middle) ? a : b;
        Vec out = end + unit(end - c) * 34;
        // Keeps the number inside the picture: an x of 2014 is pulled back to 1960.
        out = {std::clamp(out.x, 40.0, 1960.0), std::clamp(out.y, 40.0, 1960.0)};
        label(cr, out, std::to_string(k + 1), 52, yellow);
    }

    char title[200];
    std::snprintf(title, sizeof title, "Track %d: %s, %s. Lap %.0f", layout.track,
                  layout.character.c_str(), layout.theme.c_str(), figures.lap);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 36);
    cairo_move_to(cr, 30, 70);
    cairo_text_path(cr, title);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 8);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);

    cairo_destroy(cr);
    // The context can go before the surface is written, since the surface has its own reference. A
    // surface that could not be created or a file that cannot be written both show up in this
    // status.
    bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace trackgen
