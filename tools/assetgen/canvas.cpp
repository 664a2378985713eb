/*
 * Wraps cairo for the painters: it creates surfaces and contexts, builds and fills shapes, sets
 * text, makes repeatable noise, and turns finished pictures into file bytes. The shape helpers
 * work on the context's current path, which one call builds and a later stroke or fill consumes.
 * Text goes through one font selection, so measuring, shrinking, wrapping and drawing agree on
 * widths. Noise is a pure function of position and seed, while Rng carries its own state from call
 * to call.
 */
#include "canvas.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <sstream>

namespace brimble::assetgen {

Surface newSurface(int pixelWidth, int pixelHeight) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight));
    // Cairo reports failure through an error surface rather than a null pointer, so the status has
    // to be asked for. The assert vanishes when NDEBUG is defined.
    assert(cairo_surface_status(s.get()) == CAIRO_STATUS_SUCCESS &&
           "surface creation failed: check the picture's size in the asset list");
    return s;
}

Context newContext(cairo_surface_t* s) {
    // The context takes its own reference to the surface, so the two handles may be released in
    // either order.
    Context c(cairo_create(s));
    cairo_set_line_join(c.get(), CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(c.get(), CAIRO_LINE_CAP_ROUND);
    return c;
}

void setColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void inkFill(cairo_t* cr, Rgb fill, double width) {
    setColor(cr, ink::outline);
    cairo_set_line_width(cr, width);
    // The stroke straddles the path and the fill then covers its inner half, so about width / 2
    // stays visible outside the shape. Preserving the path is what leaves something to fill.
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_fill(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Opposite corners may not overlap: a 10 x 4 box asked for radius 5 gets 2.
    r = std::min({r, w / 2, h / 2});
    // Starts a fresh piece, so no line joins an earlier point to the first arc. Earlier unpainted
    // pieces stay in the path.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so only this function's one is dropped
    // here.
    cairo_pattern_destroy(p);
}

void fillCircle(cairo_t* cr, double x, double y, double r, Rgb c, double alpha) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    setColor(cr, c, alpha);
    cairo_fill(cr);
}

void polygon(cairo_t* cr, const std::vector<double>& xy) {
    cairo_new_sub_path(cr);
    // An odd last coordinate is ignored, and adding to i instead of subtracting from the size
    // keeps an empty list from wrapping round.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) cairo_line_to(cr, xy[i], xy[i + 1]);
    cairo_close_path(cr);
}

namespace {

void selectFont(cairo_t* cr, const TextStyle& s) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           s.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, s.size);
}

}  // namespace

// The width counts the outline on both sides. Save and restore keep the caller's font as it was.
double textWidth(cairo_t* cr, const std::string& text, const TextStyle& s) {
    cairo_save(cr);
    selectFont(cr, s);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_restore(cr);
    return e.x_advance + 2 * s.outlineWidth;
}

TextStyle fitted(cairo_t* cr, const std::string& text, TextStyle s, double maxWidth) {
    double w = textWidth(cr, text, s);
    // Size, outline and shadow shrink by one factor to keep the look: 200 wide with a limit of 150
    // turns size 20 and outline 2 into 15 and 1.5. The test on w avoids dividing by zero for an
    // empty text.
    if (w > maxWidth && w > 0) {
        double k = maxWidth / w;
        s.size *= k;
        s.outlineWidth *= k;
        s.shadow *= k;
    }
    return s;
}

void drawText(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& s) {
    cairo_save(cr);
    selectFont(cr, s);
    cairo_text_extents_t e, cap;
    cairo_text_extents(cr, text.c_str(), &e);
    // Centring uses a capital H, not the text itself, so lines with and without descenders sit on
    // the same baseline.
    cairo_text_extents(cr, "H", &cap);
    double left = s.align == Align::Left    ? x + s.outlineWidth
                  : s.align == Align::Right ? x - e.x_advance - s.outlineWidth
                                            : x - e.x_advance / 2;
    double base = y - cap.y_bearing / 2;  // y_bearing is negative: the cap height's half
    auto path = [&](double dx, double dy) {
        cairo_new_path(cr);
        cairo_move_to(cr, left + dx, base + dy);
        cairo_text_path(cr, text.c_str());
    };
    if (s.shadow > 0) {
        path(s.shadow, s.shadow);
        if (s.outlineWidth > 0) {
            // Twice the width, because the fill drawn afterwards hides the inner half of the
            // stroke.
            cairo_set_line_width(cr, 2 * s.outlineWidth);
            setColor(cr, ink::outline, 0.45);
            cairo_stroke_preserve(cr);
        }
        setColor(cr, ink::outline, 0.45);
        cairo_fill(cr);
    }
    path(0, 0);
    if (s.outlineWidth > 0) {
        cairo_set_line_width(cr, 2 * s.outlineWidth);
        setColor(cr, s.outline);
        cairo_stroke_preserve(cr);
    }
    if (s.gradientBottom) {
        // The fade runs from cap top to baseline. Descenders lie beyond its end and take the
        // bottom colour.
        verticalGradient(cr, base + cap.y_bearing, base, s.fill, *s.gradientBottom);
    } else {
        setColor(cr, s.fill);
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

std::vector<std::string> wrap(cairo_t* cr, const std::string& text, const TextStyle& s,
                              double width) {
    std::vector<std::string> lines;
    std::stringstream paragraphs(text);
    std::string para;
    while (std::getline(paragraphs, para, '\n')) {
        std::stringstream words(para);
        std::string word, line;
        while (words >> word) {
            std::string trial = line.empty() ? word : line + " " + word;
            // A line breaks only when it already holds a word, so a single word wider than the
            // limit gets its own overlong line instead of an endless retry.
            if (!line.empty() && textWidth(cr, trial, s) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = trial;
            }
        }
        // Pushed even when empty, so a blank line in the text keeps its height in the block.
        lines.push_back(line);
    }
    return lines;
}

void drawParagraph(cairo_t* cr, const std::string& text, double x, double y, double width,
                   const TextStyle& s, double lineHeight) {
    auto lines = wrap(cr, text, s, width);
    double step = s.size * lineHeight;
    // Three lines at step 25 start at y - 25. Converting before subtracting keeps an empty list
    // from wrapping to a huge count.
    double top = y - step * (static_cast<double>(lines.size()) - 1) / 2;
    for (size_t i = 0; i < lines.size(); ++i)
        drawText(cr, lines[i], x, top + step * static_cast<double>(i), s);
}

uint64_t Rng::next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // The top 53 bits fill a double's precision exactly, so the largest result is 1 - 2^-53 and
    // never 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

namespace {

double lattice(int x, int y, uint32_t seed) {
    // Unsigned arithmetic lets negative coordinates and large products wrap in a defined way,
    // giving the same hash on each run.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / static_cast<double>(0xffffff);
}

double smooth(double t) {
    // The slope is zero at 0 and 1, so neighbouring noise cells meet without a crease.
    return t * t * (3 - 2 * t);
}

}  // namespace

double valueNoise(double x, double y, uint32_t seed) {
    // Floor, not truncation, keeps cells continuous below zero: x = -0.25 lies in cell -1 at
    // fraction 0.75.
    double fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    double tx = smooth(x - fx), ty = smooth(y - fy);
    double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fractalNoise(double x, double y, uint32_t seed, int octaves) {
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, seed + static_cast<uint32_t>(o) * 101u);
        // Dividing by the summed weights keeps the result in range: three octaves weigh 1 + 0.5 +
        // 0.25 = 1.75. At least one octave is needed, or the quotient is 0 / 0.
        norm += amp;
        amp *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    return sum / norm;
}

namespace {

// Cairo delivers the PNG in pieces, so each call appends to the vector passed as closure.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void appendStb(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    auto* bytes = static_cast<unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<unsigned char> encodePng(cairo_surface_t* s) {
    std::vector<unsigned char> out;
    cairo_surface_flush(s);
    cairo_surface_write_to_png_stream(s, appendBytes, &out);
    return out;
}

std::vector<unsigned char> encodeJpeg(cairo_surface_t* s, int quality) {
    // Pending drawing must reach the pixel memory before it is read directly below.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // Rows are found by stride, in bytes, since cairo may pad them beyond w * 4.
        auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            unsigned char* o = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            // Pixels are native-endian words, so shifts work on any byte order. Colours are
            // premultiplied by alpha: dropping alpha turns half-transparent white 0x80808080 into
            // grey 128.
            o[0] = (p >> 16) & 255;
            o[1] = (p >> 8) & 255;
            o[2] = p & 255;
        }
    }
    std::vector<unsigned char> out;
    stbi_write_jpg_to_func(appendStb, &out, w, h, 3, rgb.data(), quality);
    return out;
}

}  // namespace brimble::assetgen
