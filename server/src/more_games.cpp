/*
 * Builds the more-games page and draws its icons in memory from one list of games. The page is
 * text joined from a head, a block per game and a foot. An icon goes from shapes to blended
 * pixels, then to PNG rows, then into a zlib stream inside PNG chunks. Both results are made once,
 * on first use, and kept for the life of the process, so later requests only hand out references
 * to them.
 */
#include "more_games.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace brimble::server {

namespace {

struct Rgb {
    double r, g, b;
};

// Splits 0xRRGGBB into channels from 0 to 1: the red of 0xd8452b is 0xd8, 216 / 255 or about
// 0.847.
constexpr Rgb rgb(std::uint32_t hex) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

// A rectangle with rounded corners in picture pixels; a circle is one whose radius is half
// its size.
struct Shape {
    // The radius must not exceed half the shorter side, or the corner centres used by coverage
    // would cross over.
    double x0, y0, x1, y1, radius;
    Rgb colour;
};

constexpr Shape circle(double x, double y, double r, Rgb colour) {
    return {x - r, y - r, x + r, y + r, r, colour};
}

struct Game {
    const char* id;  // the store name of the link and of the picture
    const char* title;
    const char* line;
    std::vector<Shape> picture;  // back to front, on a 96 by 96 picture
};

// Shape coordinates are written for this size, so changing it alone would move the tile's edges
// but not the drawings on it.
constexpr int kIconPixels = 96;
constexpr double kIconCorner = 20;

Shape tile(std::uint32_t hex) {
    return {0, 0, kIconPixels, kIconPixels, kIconCorner, rgb(hex)};
}

// The one source for both page and icons: an entry added here shows up in each. The id, title and
// line go into the HTML without escaping, so they must hold no markup characters, and ids must be
// unique because the icons are keyed by them.
const std::vector<Game>& games() {
    static const std::vector<Game> list = {
        {"brimble",
         "Brimble",
         "Kart racing on eight twisting tracks: beat the clock, then race players online.",
         {tile(0xd8452b),
          {14, 44, 82, 66, 10, rgb(0xffc83d)},
          circle(48, 38, 12, rgb(0x2b2b3a)),
          circle(48, 34, 8, rgb(0xffffff)),
          circle(28, 68, 10, rgb(0x22222c)),
          circle(68, 68, 10, rgb(0x22222c)),
          circle(28, 68, 4, rgb(0x9aa0b0)),
          circle(68, 68, 4, rgb(0x9aa0b0))}},
        {"pebbledrift",
         "Pebble Drift",
         "Skip a pebble across the lake and drift it home between the reeds.",
         {tile(0x1f8a8a),
          {0, 60, 96, 96, 0, rgb(0x166a70)},
          circle(34, 52, 17, rgb(0xe6d2a8)),
          circle(64, 40, 12, rgb(0xc9ced6)),
          circle(66, 70, 9, rgb(0x6d7480))}},
        {"tinytanks",
         "Tiny Tanks",
         "Palm-sized tanks, a kitchen-table battlefield and one shot to win.",
         {tile(0x6b7a32),
          {44, 42, 84, 50, 4, rgb(0x2e3818)},
          {20, 48, 76, 66, 8, rgb(0x3f4d20)},
          circle(46, 46, 13, rgb(0x56672a)),
          {14, 62, 82, 78, 8, rgb(0x1f2414)},
          circle(24, 70, 4, rgb(0x8c9470)),
          circle(48, 70, 4, rgb(0x8c9470)),
          circle(72, 70, 4, rgb(0x8c9470))}},
        {"skyhop",
         "Sky Hop",
         "Hop from cloud to cloud as high as you dare before the sun sets.",
         {tile(0x3b8fd9),
          circle(70, 26, 13, rgb(0xffd84a)),
          circle(34, 62, 14, rgb(0xffffff)),
          circle(52, 54, 17, rgb(0xffffff)),
          circle(68, 64, 12, rgb(0xffffff)),
          {22, 62, 80, 76, 7, rgb(0xffffff)}}},
    };
    return list;
}

// How much of a pixel-sized square around (x, y) a shape covers, from a 4 by 4 grid of
// samples: enough to give the edges a smooth look at the page's size.
double coverage(const Shape& s, int px, int py) {
    constexpr int kGrid = 4;
    int inside = 0;
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            // Samples sit in the middle of their grid cells, at offsets 0.125, 0.375, 0.625 and
            // 0.875 within the pixel.
            const double x = px + (i + 0.5) / kGrid, y = py + (j + 0.5) / kGrid;
            // Distance from the sample to the rectangle shrunk by the radius on each side, zero
            // when within it; a sample counts when that distance is at most the radius. For a
            // circle the shrunk rectangle is its centre: with centre 28 and radius 10, a sample at
            // x = 20.125 gives dx = 7.875. With radius 0 only samples inside the plain rectangle
            // count.
            const double dx = std::max({s.x0 + s.radius - x, 0.0, x - (s.x1 - s.radius)});
            const double dy = std::max({s.y0 + s.radius - y, 0.0, y - (s.y1 - s.radius)});
            if (dx * dx + dy * dy <= s.radius * s.radius) ++inside;
        }
    return static_cast<double>(inside) / (kGrid * kGrid);
}

// The picture as rows of straight RGBA, each row led by PNG's "no filter" byte. The first
// shape is the tile; the others are cut to it.
std::string rasterise(const std::vector<Shape>& shapes) {
    // Colours are kept multiplied by their alpha while shapes are stacked, so one weighted sum
    // serves for all four channels.
    struct Premultiplied {
        double r = 0, g = 0, b = 0, a = 0;
    };
    std::vector<Premultiplied> pixels(kIconPixels * kIconPixels);
    for (const Shape& s : shapes)
        for (int y = 0; y < kIconPixels; ++y)
            for (int x = 0; x < kIconPixels; ++x) {
                // The tile is recognised by its address as the first element and is not cut to
                // itself; otherwise a half-covered edge pixel would get 0.5 * 0.5 = 0.25 instead
                // of 0.5.
                const double a =
                    coverage(s, x, y) * (&s == &shapes[0] ? 1 : coverage(shapes[0], x, y));
                if (a == 0) continue;
                Premultiplied& p = pixels[y * kIconPixels + x];
                // Lays the shape over what is already there. The whole right side is worked out
                // from the old pixel before the assignment, so no channel sees a half-updated
                // value.
                p = {s.colour.r * a + p.r * (1 - a), s.colour.g * a + p.g * (1 - a),
                     s.colour.b * a + p.b * (1 - a), a + p.a * (1 - a)};
            }
    // Rounds to the nearest step, so 0.5 becomes 128; the clamp catches sums that land slightly
    // outside 0 to 1.
    auto byte = [](double v) {
        return static_cast<char>(
            static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
    };
    std::string rows;
    // 96 rows of 1 + 384 bytes, 36960 in all.
    rows.reserve(kIconPixels * (1 + 4 * kIconPixels));
    for (int y = 0; y < kIconPixels; ++y) {
        rows += '\0';
        for (int x = 0; x < kIconPixels; ++x) {
            const Premultiplied& p = pixels[y * kIconPixels + x];
            // PNG wants colours not multiplied by alpha, so the alpha is divided out again. A
            // fully transparent pixel divides by 1 to avoid 0 / 0 and comes out as four zero
            // bytes.
            const double a = p.a > 0 ? p.a : 1;
            rows += {byte(p.r / a), byte(p.g / a), byte(p.b / a), byte(p.a)};
        }
    }
    return rows;
}

// PNG's integers and zlib's checksum go most significant byte first: 96 is written as 00 00 00 60.
void bigEndian(std::string& out, std::uint32_t v) {
    out += {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The CRC that ends each PNG chunk. The table is filled once with the eight bit steps for each
// byte value, so the loop over the data needs one lookup a byte.
std::uint32_t crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// A zlib stream of stored (uncompressed) blocks: a few kilobytes a picture, and no
// compression library for the server to carry.
std::string storedZlib(std::string_view data) {
    // The most a stored block can carry, since its length field has 16 bits.
    constexpr std::size_t kBlock = 65535;
    std::string out = {0x78, 0x01};
    // The two running sums of Adler-32, over the uncompressed data. Reducing them at each byte
    // keeps them far from overflowing 32 bits.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // The at == 0 case lets empty data still produce one final block, which the stream needs to be
    // complete. A picture's 36960 bytes fit in a single block.
    for (std::size_t at = 0; at == 0 || at < data.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, data.size() - at);
        const bool last = at + n >= data.size();
        out += static_cast<char>(last ? 1 : 0);
        // Length and its complement, low byte first, unlike the checksum below: 36960 is 0x9060,
        // written as 60 90 9f 6f.
        out += {static_cast<char>(n & 0xff), static_cast<char>(n >> 8),
                static_cast<char>(~n & 0xff), static_cast<char>((~n >> 8) & 0xff)};
        out.append(data.substr(at, n));
    }
    bigEndian(out, (b << 16) | a);
    return out;
}

void chunk(std::string& png, std::string_view type, std::string_view data) {
    bigEndian(png, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so those two are joined before
    // it is taken.
    std::string typed = std::string(type) + std::string(data);
    png += typed;
    bigEndian(png, crc32(typed));
}

std::string encodePng(const std::vector<Shape>& shapes) {
    // None of the eight signature bytes is zero, so building the string from a literal keeps them
    // all.
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    bigEndian(header, kIconPixels);
    bigEndian(header, kIconPixels);
    header += {8, 6, 0, 0, 0};  // 8 bits a channel, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", storedZlib(rasterise(shapes)));
    chunk(png, "IEND", "");
    return png;
}

constexpr std::string_view kHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\"><head><meta charset=\"utf-8\"><title>More games</title>\n"
    "<style>\n"
    "body { margin: 0; background: #1c2030; color: #e6e9f2; font-family: sans-serif;"
    " font-size: 13px; }\n"
    ".top { background: #d8452b; padding: 12px 16px 12px 16px; }\n"
    "h1 { margin: 0; font-size: 22px; color: #ffffff; }\n"
    ".intro { margin: 4px 0 0 0; color: #ffe2d8; }\n"
    ".game { margin: 10px 12px 0 12px; padding: 8px; background: #2a3046;"
    " border-radius: 8px; }\n"
    ".game img { float: left; width: 64px; height: 64px; margin: 0 12px 0 0; }\n"
    "h2 { margin: 2px 0 2px 0; font-size: 16px; }\n"
    "h2 a { color: #ffffff; text-decoration: none; }\n"
    ".line { margin: 0 0 6px 0; color: #c3c8d8; }\n"
    ".get { background: #4cb050; color: #ffffff; padding: 2px 10px 2px 10px;"
    " border-radius: 4px; text-decoration: none; font-weight: bold; }\n"
    ".end { clear: both; }\n"
    ".foot { margin: 12px; color: #8a90a6; font-size: 11px; }\n"
    "</style></head>\n"
    "<body>\n"
    "<div class=\"top\"><h1>More games</h1>\n"
    "<p class=\"intro\">Small games from the makers of Brimble. Tap one to see it in the "
    "store.</p></div>\n";

constexpr std::string_view kFoot =
    "<p class=\"foot\">Thank you for playing!</p>\n"
    "</body></html>\n";

}  // namespace

// Built by the first call; the reference stays valid for the rest of the run.
const std::string& moreGamesPage() {
    static const std::string page = [] {
        std::string html(kHead);
        for (const Game& g : games()) {
            const std::string link = std::string("quorva:") + g.id + "/";
            // The image address is relative to the page, and its game value must be an id that
            // moreGamesIcon can find.
            html += "<div class=\"game\"><img src=\"icon.png?game=" + std::string(g.id) +
                    "\" width=\"64\" height=\"64\" alt=\"\">\n<h2><a href=\"" + link + "\">" +
                    g.title + "</a></h2>\n<p class=\"line\">" + g.line +
                    "</p>\n<a class=\"get\" href=\"" + link +
                    "\">Get it</a>\n<div class=\"end\"></div></div>\n";
        }
        html += kFoot;
        return html;
    }();
    return page;
}

// The first call draws the icons of all games, whichever is asked for. The returned view points
// into the static map, which is not changed afterwards, so callers may keep it without copying.
std::optional<std::string_view> moreGamesIcon(std::string_view game) {
    static const auto icons = [] {
        // The transparent comparison lets find take the string_view directly, without building a
        // string for each lookup.
        std::map<std::string, std::string, std::less<>> m;
        for (const Game& g : games()) m[g.id] = encodePng(g.picture);
        return m;
    }();
    const auto it = icons.find(game);
    if (it == icons.end()) return std::nullopt;
    return it->second;
}

}  // namespace brimble::server
