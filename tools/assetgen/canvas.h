// Drawing helpers shared by every painter: owned cairo surfaces, colours of the house style,
// rounded shapes, outlined cartoon text, noise, and encoding to PNG / JPEG bytes.
//
// Rules: painters draw in logical units (the surface's scale is applied before they run);
// nothing here keeps state between calls, so painters can run on any thread at once. Every
// random choice comes from a seeded Rng, never from the clock, so each run draws the same bytes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brimble::assetgen {

struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

struct ContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Context = std::unique_ptr<cairo_t, ContextFree>;

Surface newSurface(int pixelWidth, int pixelHeight);
Context newContext(cairo_surface_t* s);

struct Rgb {
    double r = 0, g = 0, b = 0;
    static constexpr Rgb hex(uint32_t v) {
        return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
    }
    Rgb mix(Rgb o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t};
    }
    Rgb lighter(double t) const { return mix({1, 1, 1}, t); }
    Rgb darker(double t) const { return mix({0, 0, 0}, t); }
};

// The house palette: one outline colour for every cartoon shape, and the button families.
namespace ink {
inline constexpr Rgb outline = Rgb::hex(0x24163a);
inline constexpr Rgb white = Rgb::hex(0xffffff);
inline constexpr Rgb cream = Rgb::hex(0xfff6d8);
inline constexpr Rgb gold = Rgb::hex(0xffc928);
inline constexpr Rgb orange = Rgb::hex(0xff8a1c);
inline constexpr Rgb red = Rgb::hex(0xf0393f);
inline constexpr Rgb blue = Rgb::hex(0x2f8cf0);
inline constexpr Rgb green = Rgb::hex(0x4cc83a);
inline constexpr Rgb purple = Rgb::hex(0x9a52e8);
inline constexpr Rgb teal = Rgb::hex(0x1fbfb0);
inline constexpr Rgb grey = Rgb::hex(0x7d8799);
}  // namespace ink

void setColor(cairo_t* cr, Rgb c, double alpha = 1);
// Outlines the current path in the style's ink, `width` wide, then fills it.
void inkFill(cairo_t* cr, Rgb fill, double width);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A vertical gradient from `top` to `bottom` over y0..y1 as the current source.
void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom);
void fillCircle(cairo_t* cr, double x, double y, double r, Rgb c, double alpha = 1);
void polygon(cairo_t* cr, const std::vector<double>& xy);

enum class Align { Left, Center, Right };

struct TextStyle {
    double size = 20;
    Rgb fill = ink::white;
    Rgb outline = ink::outline;
    double outlineWidth = 0;  // 0: no outline; in logical units, drawn behind the fill
    bool bold = true;
    Align align = Align::Center;
    double shadow = 0;                    // offset of a soft dark copy below-right; 0: none
    const Rgb* gradientBottom = nullptr;  // fill fades from `fill` to this top to bottom
};

// Draws one line centred vertically on y (cap-height centred), aligned on x.
void drawText(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& s);
// Width of a line in the style's font at its size.
double textWidth(cairo_t* cr, const std::string& text, const TextStyle& s);
// The style's size shrunk until the line fits `maxWidth` (never grows).
TextStyle fitted(cairo_t* cr, const std::string& text, TextStyle s, double maxWidth);
// Greedy word wrap of a paragraph ("\n" forces a break).
std::vector<std::string> wrap(cairo_t* cr, const std::string& text, const TextStyle& s,
                              double width);
// Draws wrapped lines centred on (x, y) as a block, `lineHeight` times the size apart.
void drawParagraph(cairo_t* cr, const std::string& text, double x, double y, double width,
                   const TextStyle& s, double lineHeight = 1.25);

// Deterministic random numbers (splitmix64).
class Rng {
  public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next();
    double uniform();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

  private:
    uint64_t s_;
};

// Smooth value noise in [0, 1], periodic in neither axis; `seed` picks the field.
double valueNoise(double x, double y, uint32_t seed);
// Sum of octaves of value noise, normalised to [0, 1].
double fractalNoise(double x, double y, uint32_t seed, int octaves);

// Encoders: PNG keeps alpha; JPEG flattens onto black (tiles are opaque anyway).
std::vector<unsigned char> encodePng(cairo_surface_t* s);
std::vector<unsigned char> encodeJpeg(cairo_surface_t* s, int quality);

}  // namespace brimble::assetgen
