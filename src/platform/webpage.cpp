/*
 * Turns an HTML page into pixels and taps into link addresses: litehtml parses and lays out, Pango
 * measures and draws text, cairo paints and SDL_image decodes pictures. A WebEngine holds the
 * style sheet context and the Pango objects its pages borrow, so it must outlive them. Building a
 * page makes litehtml call back into WebPage::Impl; picture addresses go out through wantImage,
 * and their bytes come back through imageArrived. layout has to run before paint shows content,
 * and again when the viewport changes. Requests, lookups and reported links all go through
 * resolveUrl, so their addresses agree.
 */
#include "platform/webpage.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>
#include <litehtml/litehtml.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/percent.h"

namespace brimble::platform {

namespace {

// What a browser assumes of a page that styles nothing itself: litehtml knows none of it.
constexpr const char* kUserAgentCss = R"css(
html, address, blockquote, body, center, dd, div, dl, dt, fieldset, form, h1, h2, h3, h4, h5,
h6, hr, menu, dir, ol, p, pre, ul, header, footer, nav, section, article, aside, main, figure,
figcaption, details, summary, legend { display: block; }
li { display: list-item; }
head, style, script, title, meta, link, base, template, noscript, area, param { display: none; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
col { display: table-column; }
colgroup { display: table-column-group; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
th { font-weight: bold; text-align: center; }
caption { display: table-caption; text-align: center; }
table[border] { border: 1px solid #808080; }
table[border] td, table[border] th { border: 1px solid #808080; }
body { margin: 8px; color: black; font-family: sans-serif; font-size: 16px; line-height: normal; }
h1 { font-size: 2em; margin: 0.67em 0; }
h2 { font-size: 1.5em; margin: 0.83em 0; }
h3 { font-size: 1.17em; margin: 1em 0; }
h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu, pre, figure { margin: 1em 0; }
h5 { font-size: 0.83em; margin: 1.67em 0; }
h6 { font-size: 0.67em; margin: 2.33em 0; }
h1, h2, h3, h4, h5, h6, b, strong, th { font-weight: bold; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
i, cite, em, var, address, dfn { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: 0.83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
s, strike, del { text-decoration: line-through; }
u, ins { text-decoration: underline; }
hr { border-top: 1px solid #a0a0a0; border-bottom: 1px solid #eeeeee; margin: 0.5em 0; height: 0; }
ol, ul, dir, menu { padding-left: 40px; }
dd { margin-left: 40px; }
ol { list-style-type: decimal; }
ul { list-style-type: disc; }
ul ul, ol ul { list-style-type: circle; }
ol ol ul, ol ul ul, ul ol ul, ul ul ul { list-style-type: square; }
ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0; }
a[href] { color: #0000ee; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
center { text-align: center; }
)css";

constexpr int kDefaultFontSize = 16;
constexpr const char* kDefaultFontName = "sans-serif";
// A picture larger than this is not drawn: its pixels would not be worth their memory.
constexpr int kMaxImageSide = 4096;
constexpr double kPi = 3.14159265358979323846;

// Rounds Pango's fixed-point units (1024 to the pixel) to the nearest whole pixel for values from
// 0 up: 1535 gives 1 and 1536 gives 2.
int pangoPixels(int units) {
    return (units + PANGO_SCALE / 2) / PANGO_SCALE;
}

void setColor(cairo_t* cr, const litehtml::web_color& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// A rectangle with the radii given; plain when they are all 0.
void roundedRect(cairo_t* cr, const litehtml::position& p, const litehtml::border_radiuses& r) {
    double x = p.x, y = p.y, w = p.width, h = p.height;
    if (!r.top_left_x && !r.top_right_x && !r.bottom_right_x && !r.bottom_left_x) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Each corner: its point when square, else a quarter ellipse from angle `from` on.
    auto corner = [cr](double px, double py, double rx, double ry, double cx, double cy,
                       double from) {
        if (rx <= 0 || ry <= 0) {
            cairo_line_to(cr, px, py);
            return;
        }
        // An arc of the unit circle under this scale becomes a quarter ellipse. cairo stores path
        // points already transformed, so the restore undoes the scale for later calls and leaves
        // the arc where it is.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + kPi / 2);
        cairo_restore(cr);
    };
    // Keeps cairo_arc from drawing a line from an earlier point to the first corner, which matters
    // when draw_borders adds a second outline to the same path.
    cairo_new_sub_path(cr);
    // Clockwise from the top right, as y grows downwards. For a box 100 wide at the origin with
    // radii of 10, this arc is centred on (90, 10) and runs from (90, 0) to (100, 10); cairo joins
    // it to the next corner by a straight edge.
    corner(x + w, y, r.top_right_x, r.top_right_y, x + w - r.top_right_x, y + r.top_right_y,
           -kPi / 2);
    corner(x + w, y + h, r.bottom_right_x, r.bottom_right_y, x + w - r.bottom_right_x,
           y + h - r.bottom_right_y, 0);
    corner(x, y + h, r.bottom_left_x, r.bottom_left_y, x + r.bottom_left_x, y + h - r.bottom_left_y,
           kPi / 2);
    corner(x, y, r.top_left_x, r.top_left_y, x + r.top_left_x, y + r.top_left_y, kPi);
    cairo_close_path(cr);
}

// PNG, JPEG, GIF and the rest SDL_image reads, as a premultiplied cairo surface.
cairo_surface_t* decodeImage(const std::string& bytes) {
    if (bytes.empty()) return nullptr;
    // The stream only points into bytes. The 1 passed to IMG_Load_RW makes it close the stream, on
    // failure too, so nothing closes it here.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return nullptr;
    cairo_surface_t* out = nullptr;
    if (argb->w > 0 && argb->h > 0 && argb->w <= kMaxImageSide && argb->h <= kMaxImageSide) {
        out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb->w, argb->h);
        unsigned char* dst = cairo_image_surface_get_data(out);
        int stride = cairo_image_surface_get_stride(out);
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
            auto* from =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                  static_cast<ptrdiff_t>(y) * argb->pitch);
            auto* to = reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(y) * stride);
            for (int x = 0; x < argb->w; ++x) {
                uint32_t p = from[x], a = p >> 24;
                // cairo expects colour already multiplied by alpha, and the converted SDL surface
                // holds it unmultiplied. Rounded to nearest: a channel of 200 at alpha 128 gives
                // (25600 + 127) / 255 = 100, and alpha 255 leaves a channel unchanged.
                auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
                to[x] = a << 24 | pre((p >> 16) & 0xFF) << 16 | pre((p >> 8) & 0xFF) << 8 |
                        pre(p & 0xFF);
            }
        }
        SDL_UnlockSurface(argb);
        cairo_surface_mark_dirty(out);
    }
    SDL_FreeSurface(argb);
    return out;
}

// ---- addresses ----

struct UrlParts {
    std::string scheme;
    // The flags keep an empty part apart from an absent one: "p?" has a query, though an empty
    // one, so joinUrl writes the question mark back and resolveUrl does not fall back on the
    // base's query.
    bool hasAuthority = false;
    std::string authority, path;
    bool hasQuery = false;
    std::string query;
    bool hasFragment = false;
    std::string fragment;
};

// Cuts an address at its delimiters without decoding the parts: "X:p?q#f" gives scheme x, path p,
// query q and fragment f. The delimiters are not stored; joinUrl puts them back.
UrlParts splitUrl(const std::string& s) {
    UrlParts u;
    size_t i = 0;
    size_t colon = s.find(':');
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(s[0]))) {
        // A colon alone proves nothing: in "a/b:c" the slash before it fails this test, and the
        // whole text stays a path.
        bool scheme = std::all_of(s.begin(), s.begin() + static_cast<ptrdiff_t>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
        if (scheme) {
            u.scheme = s.substr(0, colon);
            std::transform(u.scheme.begin(), u.scheme.end(), u.scheme.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            i = colon + 1;
        }
    }
    if (s.compare(i, 2, "//") == 0) {
        u.hasAuthority = true;
        size_t end = s.find_first_of("/?#", i + 2);
        if (end == std::string::npos) end = s.size();
        u.authority = s.substr(i + 2, end - i - 2);
        i = end;
    }
    size_t end = s.find_first_of("?#", i);
    if (end == std::string::npos) end = s.size();
    u.path = s.substr(i, end - i);
    i = end;
    if (i < s.size() && s[i] == '?') {
        u.hasQuery = true;
        end = s.find('#', i);
        if (end == std::string::npos) end = s.size();
        u.query = s.substr(i + 1, end - i - 1);
        i = end;
    }
    if (i < s.size() && s[i] == '#') {
        u.hasFragment = true;
        u.fragment = s.substr(i + 1);
    }
    return u;
}

// Moves the path from in to out one segment at a time and resolves "." and ".." on the way.
// "/a/b/../c" puts /a and /b in out, then "/../c" becomes "/c" and takes /b off again, which
// leaves /a/c.
std::string removeDotSegments(std::string in) {
    std::string out;
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0) {
            in.erase(0, 3);
        } else if (in.rfind("./", 0) == 0) {
            in.erase(0, 2);
        } else if (in.rfind("/./", 0) == 0) {
            in.replace(0, 3, "/");
        } else if (in == "/.") {
            in = "/";
        } else if (in.rfind("/../", 0) == 0 || in == "/..") {
            in = in.size() == 3 ? "/" : in.substr(3);
            // Drops the last segment with its slash. With none left, out just becomes empty, so
            // surplus ".." segments cannot climb above the root.
            size_t cut = out.rfind('/');
            out.erase(cut == std::string::npos ? 0 : cut);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            if (next == std::string::npos) next = in.size();
            out += in.substr(0, next);
            in.erase(0, next);
        }
    }
    return out;
}

std::string joinUrl(const UrlParts& u) {
    std::string s;
    if (!u.scheme.empty()) s += u.scheme + ":";
    if (u.hasAuthority) s += "//" + u.authority;
    s += u.path;
    if (u.hasQuery) s += "?" + u.query;
    if (u.hasFragment) s += "#" + u.fragment;
    return s;
}

std::string percentEncodeUnsafe(const std::string& s) {
    // Holds for printable ASCII except the space, double quotes and angle brackets. The percent
    // sign passes too, so an escape already in the address is not itself a reason to encode.
    return percentEncode(s, [](unsigned char c) {
        return c > 0x20 && c < 0x7F && c != '"' && c != '<' && c != '>';
    });
}

// Line breaks and tabs go wherever they stand, spaces only from the ends, so an href split over
// two source lines still resolves. Nothing but spaces comes back empty.
std::string trimmedReference(const std::string& ref) {
    std::string r;
    for (char c : ref)
        if (c != '\t' && c != '\n' && c != '\r') r += c;
    size_t a = r.find_first_not_of(' '), b = r.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : r.substr(a, b - a + 1);
}

// ---- fonts ----

struct WebFont {
    // litehtml holds a pointer to this struct as its font handle: create_font allocates it, and
    // delete_font frees it with both Pango objects. decoration stays null for plain text.
    PangoFontDescription* desc = nullptr;
    PangoAttrList* decoration = nullptr;
    int ascent = 0, descent = 0;
    // Width in pixels by exact text, filled by text_width. It can live as long as the font, whose
    // size and face never change.
    std::unordered_map<std::string, int> widths;
};

// CSS quotes around family names are stripped because Pango would take them as part of the name;
// commas stay and separate the alternatives. A null or empty name gives the default family.
std::string familyList(const char* face) {
    std::string f = face ? face : "";
    std::erase_if(f, [](char c) { return c == '"' || c == '\''; });
    return f.empty() ? kDefaultFontName : f;
}

}  // namespace

// Resolves a reference as a browser does, with missing parts taken from the base. Against a base
// ending in /a/b?x, "c" gives /a/c, "?y" gives /a/b?y, "#f" gives /a/b?x#f, and an empty reference
// gives /a/b?x without the base's fragment.
std::string resolveUrl(const std::string& base, const std::string& ref) {
    UrlParts r = splitUrl(trimmedReference(ref)), b = splitUrl(base), t;
    if (!r.scheme.empty()) {
        t = r;
        t.path = removeDotSegments(r.path);
    } else {
        if (r.hasAuthority) {
            t = r;
            t.path = removeDotSegments(r.path);
        } else {
            if (r.path.empty()) {
                t.path = b.path;
                t.hasQuery = r.hasQuery || b.hasQuery;
                t.query = r.hasQuery ? r.query : b.query;
            } else {
                if (r.path[0] == '/') {
                    t.path = removeDotSegments(r.path);
                } else {
                    std::string merged;
                    // A base that is only a host has no slash to cut at, and one is needed between
                    // host and path.
                    if (b.hasAuthority && b.path.empty()) {
                        merged = "/" + r.path;
                    } else {
                        size_t slash = b.path.rfind('/');
                        merged = (slash == std::string::npos ? "" : b.path.substr(0, slash + 1)) +
                                 r.path;
                    }
                    t.path = removeDotSegments(merged);
                }
                t.hasQuery = r.hasQuery;
                t.query = r.query;
            }
            t.hasAuthority = b.hasAuthority;
            t.authority = b.authority;
        }
        t.scheme = b.scheme;
    }
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
    return percentEncodeUnsafe(joinUrl(t));
}

bool isWebAddress(const std::string& url) {
    UrlParts u = splitUrl(url);
    return (u.scheme == "http" || u.scheme == "https") && u.hasAuthority && !u.authority.empty();
}

// ---- the engine ----

struct WebEngine::Impl {
    litehtml::context css;
    PangoFontMap* fontMap = nullptr;
    PangoContext* pango = nullptr;
    PangoLayout* measure = nullptr;  // one layout reused for every measurement

    Impl() {
        css.load_master_stylesheet(kUserAgentCss);
        fontMap = pango_cairo_font_map_new();
        pango = pango_font_map_create_context(fontMap);
        // Unhinted metrics: a text measured here is as wide on the page at every scale.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(pango, options);
        cairo_font_options_destroy(options);
        // Keeps the font and text of whoever measured last, so create_font and text_width set both
        // before they read a size.
        measure = pango_layout_new(pango);
        // Loads the font configuration and the default face now rather than with the page.
        PangoFontDescription* d = pango_font_description_from_string(kDefaultFontName);
        pango_font_description_set_absolute_size(d, kDefaultFontSize * PANGO_SCALE);
        pango_layout_set_font_description(measure, d);
        pango_layout_set_text(measure, "Warm up", -1);
        int w = 0, h = 0;
        // Pango lays text out only when asked for a result, so this call is what really loads the
        // face; the size itself is not used.
        pango_layout_get_size(measure, &w, &h);
        pango_font_description_free(d);
    }
    ~Impl() {
        g_object_unref(measure);
        g_object_unref(pango);
        g_object_unref(fontMap);
    }
};

WebEngine::WebEngine() : impl_(std::make_unique<Impl>()) {}
WebEngine::~WebEngine() = default;

// ---- the page: litehtml's container ----

struct WebPage::Impl final : litehtml::document_container {
    WebEngine::Impl& engine;
    std::string url, base;
    std::function<void(const std::string&)> wantImage;
    std::map<std::string, cairo_surface_t*> images;  // requested; null until it has arrived
    struct Clip {
        litehtml::position box;
        bool validX, validY;  // false: the clip leaves that direction open
    };
    std::vector<Clip> clips;
    int viewportWidth = 0, viewportHeight = 0;

    // A tap: the link under the press, and what a release's click reported.
    const litehtml::element* pressed = nullptr;
    std::optional<std::string> clickedHref;
    const litehtml::element* clickedAnchor = nullptr;

    litehtml::document::ptr doc;  // last: it reaches the members above as it goes

    // base copies the url member, not the parameter, which has been moved from by then; this
    // relies on url being declared first.
    Impl(WebEngine& e, const std::string& html, std::string pageUrl,
         std::function<void(const std::string&)> want)
        : engine(e.impl()), url(std::move(pageUrl)), base(url), wantImage(std::move(want)) {
        // litehtml calls back into this object while it parses, so the other members must be
        // ready, and wantImage may run before the WebPage constructor has returned.
        doc = litehtml::document::createFromUTF8(html.c_str(), this, &engine.css);
    }

    ~Impl() {
        doc.reset();  // gives back its fonts first
        for (auto& [u, s] : images)
            if (s) cairo_surface_destroy(s);
    }

    static cairo_t* cr(litehtml::uint_ptr hdc) { return reinterpret_cast<cairo_t*>(hdc); }
    static WebFont* font(litehtml::uint_ptr h) { return reinterpret_cast<WebFont*>(h); }

    // Replays the open clips into the current cairo state, where each one narrows the last. cairo
    // widens a clip again only by a restore or a full reset, so callers wrap this in cairo_save
    // and cairo_restore.
    void applyClips(cairo_t* c) {
        for (const Clip& k : clips) {
            double x = k.validX ? k.box.x : -1e6, w = k.validX ? k.box.width : 2e6;
            double y = k.validY ? k.box.y : -1e6, h = k.validY ? k.box.height : 2e6;
            cairo_rectangle(c, x, y, w, h);
            cairo_clip(c);
        }
    }

    // Looks up the same resolved address that load_image stored. Null covers a missing source, a
    // picture still on its way and one that did not decode; callers then draw without it.
    cairo_surface_t* image(const char* src, const char* baseurl) {
        if (!src || !*src) return nullptr;
        auto it = images.find(resolveUrl(baseurl && *baseurl ? baseurl : base, src));
        return it == images.end() ? nullptr : it->second;
    }

    // A press may land on text or a picture inside the link, so this climbs from el to the nearest
    // a element with an href. A null el gives null.
    const litehtml::element* anchorOf(litehtml::element::const_ptr el) const {
        for (auto e = std::const_pointer_cast<litehtml::element>(el); e; e = e->parent()) {
            const char* tag = e->get_tagName();
            if (tag && std::string_view(tag) == "a" && e->get_attr("href")) return e.get();
        }
        return nullptr;
    }

    // ---- fonts and text ----

    litehtml::uint_ptr create_font(const char* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override {
        auto* f = new WebFont;
        f->desc = pango_font_description_new();
        pango_font_description_set_family(f->desc, familyList(faceName).c_str());
        pango_font_description_set_absolute_size(f->desc, std::max(1, size) * PANGO_SCALE);
        pango_font_description_set_weight(f->desc,
                                          static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
        pango_font_description_set_style(
            f->desc, italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        if (decoration != litehtml::font_decoration_none) {
            f->decoration = pango_attr_list_new();
            if (decoration & litehtml::font_decoration_underline)
                pango_attr_list_insert(f->decoration,
                                       pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (decoration & litehtml::font_decoration_linethrough)
                pango_attr_list_insert(f->decoration, pango_attr_strikethrough_new(TRUE));
            if (decoration & litehtml::font_decoration_overline)
                pango_attr_list_insert(f->decoration,
                                       pango_attr_overline_new(PANGO_OVERLINE_SINGLE));
        }
        PangoFontMetrics* m = pango_context_get_metrics(engine.pango, f->desc, nullptr);
        f->ascent = pangoPixels(pango_font_metrics_get_ascent(m));
        f->descent = pangoPixels(pango_font_metrics_get_descent(m));
        pango_font_metrics_unref(m);
        if (fm) {
            fm->ascent = f->ascent;
            fm->descent = f->descent;
            fm->height = f->ascent + f->descent;
            PangoRectangle ink;
            pango_layout_set_font_description(engine.measure, f->desc);
            pango_layout_set_text(engine.measure, "x", 1);
            pango_layout_get_pixel_extents(engine.measure, &ink, nullptr);
            fm->x_height = ink.height > 0 ? ink.height : f->ascent / 2;
            // Decorated text runs its line across the spaces too.
            fm->draw_spaces = decoration != litehtml::font_decoration_none;
        }
        return reinterpret_cast<litehtml::uint_ptr>(f);
    }

    void delete_font(litehtml::uint_ptr h) override {
        WebFont* f = font(h);
        if (!f) return;
        pango_font_description_free(f->desc);
        if (f->decoration) pango_attr_list_unref(f->decoration);
        delete f;
    }

    // Each text is shaped once per font and then answered from the cache. The logical width
    // counts, which includes spaces that leave no ink; a null font or text is 0 wide.
    int text_width(const char* text, litehtml::uint_ptr h) override {
        WebFont* f = font(h);
        if (!f || !text) return 0;
        auto [it, fresh] = f->widths.try_emplace(text, 0);
        if (fresh) {
            pango_layout_set_font_description(engine.measure, f->desc);
            pango_layout_set_text(engine.measure, text, -1);
            PangoRectangle logical;
            pango_layout_get_extents(engine.measure, nullptr, &logical);
            it->second = pangoPixels(logical.width);
        }
        return it->second;
    }

    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr h,
                   litehtml::web_color color, const litehtml::position& pos) override {
        WebFont* f = font(h);
        if (!f || !text) return;
        cairo_t* c = cr(hdc);
        cairo_save(c);
        applyClips(c);
        // A layout of its own, as a decoration set on the shared one would stay there for later
        // measurements.
        PangoLayout* layout = pango_layout_new(engine.pango);
        pango_layout_set_font_description(layout, f->desc);
        if (f->decoration) pango_layout_set_attributes(layout, f->decoration);
        pango_layout_set_text(layout, text, -1);
        // The box is anchored by its bottom: with bottom 40 and descent 4 the baseline is 36, and
        // a layout whose own baseline lies 15.5 down starts at 20.5. Text in a taller fallback
        // face thus still sits on the same line.
        double baseline = pos.bottom() - f->descent;
        double top = baseline - pango_layout_get_baseline(layout) / double(PANGO_SCALE);
        setColor(c, color);
        cairo_move_to(c, pos.x, top);
        pango_cairo_show_layout(c, layout);
        g_object_unref(layout);
        cairo_restore(c);
    }

    // CSS counts 96 pixels and 72 points to the inch, so 12 points are 16 pixels and 10 points
    // round to 13.
    int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
    int get_default_font_size() const override { return kDefaultFontSize; }
    const char* get_default_font_name() const override { return kDefaultFontName; }

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (text.empty()) return;
        gchar* out = nullptr;
        if (tt == litehtml::text_transform_uppercase) {
            out = g_utf8_strup(text.c_str(), -1);
        } else if (tt == litehtml::text_transform_lowercase) {
            out = g_utf8_strdown(text.c_str(), -1);
        } else if (tt == litehtml::text_transform_capitalize) {
            // Only the first character, which may be several bytes long, is raised; the rest is
            // copied unchanged.
            const char* next = g_utf8_next_char(text.c_str());
            size_t first = static_cast<size_t>(next - text.c_str());
            gchar* up = g_utf8_strup(text.c_str(), static_cast<gssize>(first));
            text = std::string(up) + text.substr(first);
            g_free(up);
            return;
        }
        if (out) {
            text = out;
            g_free(out);
        }
    }

    // ---- boxes ----

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        cairo_t* c = cr(hdc);
        cairo_save(c);
        applyClips(c);
        const litehtml::position& p = marker.pos;
        if (cairo_surface_t* img = image(marker.image.c_str(), marker.baseurl)) {
            cairo_translate(c, p.x, p.y);
            cairo_scale(c, p.width / double(cairo_image_surface_get_width(img)),
                        p.height / double(cairo_image_surface_get_height(img)));
            cairo_set_source_surface(c, img, 0, 0);
            cairo_paint(c);
            cairo_restore(c);
            return;
        }
        setColor(c, marker.color);
        double cx = p.x + p.width / 2.0, cy = p.y + p.height / 2.0;
        double r = std::min(p.width, p.height) / 2.0;
        switch (marker.marker_type) {
            case litehtml::list_style_type_none:
                break;
            case litehtml::list_style_type_circle:
                // The stroke straddles its path, so the radius is drawn in by half the line: with
                // r 4 the line is 1.33 wide at radius 3.33, and its outer edge meets 4, the size
                // of a disc.
                cairo_set_line_width(c, std::max(0.5, r / 3));
                cairo_arc(c, cx, cy, r - r / 6, 0, 2 * kPi);
                cairo_stroke(c);
                break;
            case litehtml::list_style_type_square:
                cairo_rectangle(c, p.x, p.y, p.width, p.height);
                cairo_fill(c);
                break;
            case litehtml::list_style_type_disc:
                cairo_arc(c, cx, cy, r, 0, 2 * kPi);
                cairo_fill(c);
                break;
            default:
                // A list style without a case above is numbered in decimal, and a marker without a
                // font falls back to a disc.
                if (marker.font) {
                    // Numbered lists: the number and a dot, right-aligned to the marker's box.
                    std::string label = std::to_string(marker.index) + ".";
                    int w = text_width(label.c_str(), marker.font);
                    litehtml::position at(p.right() - w, p.y, w, p.height);
                    // draw_text applies the clips itself, so this state is closed first, and the
                    // return skips the restore at the end.
                    cairo_restore(c);
                    draw_text(hdc, label.c_str(), marker.font, marker.color, at);
                    return;
                }
                cairo_arc(c, cx, cy, r, 0, 2 * kPi);
                cairo_fill(c);
                break;
        }
        cairo_restore(c);
    }

    void load_image(const char* src, const char* baseurl, bool) override {
        if (!src || !*src) return;
        std::string at = resolveUrl(baseurl && *baseurl ? baseurl : base, src);
        // Each address is asked for once, however often the page uses it, and one that is not http
        // or https is never requested.
        if (!isWebAddress(at) || images.count(at)) return;
        // Entered before the callback, because imageArrived accepts only addresses it finds here.
        images.emplace(at, nullptr);
        if (wantImage) wantImage(at);
    }

    // Reports 0 by 0 until the picture is in, so a page laid out earlier has to be laid out again
    // to make room for it.
    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
        cairo_surface_t* img = image(src, baseurl);
        sz.width = img ? cairo_image_surface_get_width(img) : 0;
        sz.height = img ? cairo_image_surface_get_height(img) : 0;
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        cairo_t* c = cr(hdc);
        cairo_save(c);
        applyClips(c);
        // The outline becomes a clip rather than a shape to fill, so that colour and picture are
        // both cut at the rounded corners.
        roundedRect(c, bg.clip_box, bg.border_radius);
        cairo_clip(c);
        if (bg.color.alpha) {
            setColor(c, bg.color);
            cairo_paint(c);
        }
        cairo_surface_t* img = image(bg.image.c_str(), bg.baseurl.c_str());
        if (img && bg.image_size.width > 0 && bg.image_size.height > 0) {
            int iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
            double tw = bg.image_size.width, th = bg.image_size.height;
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(img);
            cairo_matrix_t m;
            // A pattern matrix maps the page to the picture, the reverse of a drawing transform,
            // and the translation is applied first. A picture 64 wide shown 32 wide at x 10 has
            // factor 2, so page x 42 reads (42 - 10) * 2 = 64, its right edge.
            cairo_matrix_init_scale(&m, iw / tw, ih / th);
            cairo_matrix_translate(&m, -bg.position_x, -bg.position_y);
            cairo_pattern_set_matrix(pattern, &m);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
            bool repeatX = bg.repeat == litehtml::background_repeat_repeat ||
                           bg.repeat == litehtml::background_repeat_repeat_x;
            bool repeatY = bg.repeat == litehtml::background_repeat_repeat ||
                           bg.repeat == litehtml::background_repeat_repeat_y;
            // This mode repeats in both directions at once, so the rectangle below does the
            // limiting: repeat-x fills the width of the box but only the height of one tile.
            cairo_pattern_set_extend(pattern,
                                     repeatX || repeatY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
            // One tile across the directions that do not repeat.
            const litehtml::position& box = bg.clip_box;
            cairo_rectangle(c, repeatX ? box.x : bg.position_x, repeatY ? box.y : bg.position_y,
                            repeatX ? box.width : tw, repeatY ? box.height : th);
            cairo_set_source(c, pattern);
            cairo_fill(c);
            cairo_pattern_destroy(pattern);
        }
        cairo_restore(c);
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b,
                      const litehtml::position& p, bool) override {
        auto visible = [](const litehtml::border& s) {
            return s.width > 0 && s.style != litehtml::border_style_none &&
                   s.style != litehtml::border_style_hidden;
        };
        cairo_t* c = cr(hdc);
        cairo_save(c);
        applyClips(c);
        auto strip = [&](const litehtml::border& s, double x, double y, double w, double h) {
            if (!visible(s)) return;
            setColor(c, s.color);
            cairo_rectangle(c, x, y, w, h);
            cairo_fill(c);
        };
        const litehtml::border_radiuses& r = b.radius;
        bool rounded = r.top_left_x || r.top_right_x || r.bottom_right_x || r.bottom_left_x;
        bool same = visible(b.top) && b.top.width == b.left.width && b.top.width == b.right.width &&
                    b.top.width == b.bottom.width;
        if (rounded && same) {
            // A rounded frame of one width: the ring between the outer and inner outlines.
            roundedRect(c, p, r);
            litehtml::position inner(p.x + b.left.width, p.y + b.top.width,
                                     p.width - b.left.width - b.right.width,
                                     p.height - b.top.width - b.bottom.width);
            // Inner corners lose the border's width: a radius of 10 inside a border of 3 becomes
            // 7, which keeps the ring evenly thick.
            litehtml::border_radiuses ir = r;
            litehtml::margins shrink;
            shrink.left = b.left.width;
            shrink.right = b.right.width;
            shrink.top = b.top.width;
            shrink.bottom = b.bottom.width;
            ir -= shrink;
            if (inner.width > 0 && inner.height > 0) roundedRect(c, inner, ir);
            // Both outlines run clockwise, so the default winding rule would fill the middle as
            // well; even-odd leaves it open.
            cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
            setColor(c, b.top.color);
            cairo_fill(c);
        } else {
            // Corners belong to both adjoining strips; left and right are painted last and cover
            // the ends of top and bottom.
            strip(b.top, p.x, p.y, p.width, b.top.width);
            strip(b.bottom, p.x, p.bottom() - b.bottom.width, p.width, b.bottom.width);
            strip(b.left, p.x, p.y, b.left.width, p.height);
            strip(b.right, p.right() - b.right.width, p.y, b.right.width, p.height);
        }
        cairo_restore(c);
    }

    // ---- the page's surroundings ----

    void set_caption(const char*) override {}
    // Resolved against the page's own address, not against base, so that a second call does not
    // build on the first.
    void set_base_url(const char* baseUrl) override {
        if (baseUrl && *baseUrl) base = resolveUrl(url, baseUrl);
    }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    // Runs inside release, when on_lbutton_up reports a click. It only notes the link, and release
    // decides whether it counts.
    void on_anchor_click(const char* href, const litehtml::element::ptr& el) override {
        clickedHref = href ? href : "";
        clickedAnchor = el.get();
    }
    void set_cursor(const char*) override {}
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    // Only remembered here; each drawing callback applies the stack inside its own save and
    // restore. The corner radii are not kept, so a clip is a plain box.
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool validX,
                  bool validY) override {
        clips.push_back({pos, validX, validY});
    }
    void del_clip() override {
        if (!clips.empty()) clips.pop_back();
    }
    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, viewportWidth, viewportHeight);
    }
    std::shared_ptr<litehtml::element> create_element(
        const char*, const litehtml::string_map&,
        const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    // Answers media queries with the viewport in place of the device, so a page adapts to its
    // view. The resolution of 96 agrees with pt_to_px.
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = viewportWidth;
        media.height = viewportHeight;
        media.device_width = viewportWidth;
        media.device_height = viewportHeight;
        media.color = 8;
        media.color_index = 0;
        media.monochrome = 0;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture = "";
    }
};

WebPage::WebPage(WebEngine& engine, const std::string& html, const std::string& url,
                 std::function<void(const std::string&)> wantImage)
    : impl_(std::make_unique<Impl>(engine, html, url, std::move(wantImage))) {}

WebPage::~WebPage() = default;

const std::string& WebPage::baseUrl() const {
    return impl_->base;
}

// Sizes are in CSS pixels. They are stored before render because litehtml can ask for them through
// get_client_rect on the way; height() then gives the resulting length of the page.
void WebPage::layout(int viewportWidth, int viewportHeight) {
    impl_->viewportWidth = viewportWidth;
    impl_->viewportHeight = viewportHeight;
    if (impl_->doc) impl_->doc->render(viewportWidth);
}

int WebPage::height() const {
    return impl_->doc ? impl_->doc->height() : 0;
}

// Draws the page from scroll down into the caller's buffer, which must hold pixelWidth times
// pixelHeight tightly packed pixels. cairo writes straight into it and does not own it.
void WebPage::paint(uint32_t* pixels, int pixelWidth, int pixelHeight, double scroll) const {
    if (!pixels || pixelWidth <= 0 || pixelHeight <= 0) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight,
        pixelWidth * 4);
    cairo_t* c = cairo_create(surface);
    // White and opaque first, as the default style sheet gives a page no background and the buffer
    // may hold an earlier picture. A page not yet laid out stays all white.
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_paint(c);
    int w = impl_->viewportWidth, h = impl_->viewportHeight;
    if (impl_->doc && w > 0 && h > 0) {
        // A viewport 400 wide on 800 pixels gives a factor of 2. The translation comes after the
        // scale, so scroll counts in page units.
        cairo_scale(c, pixelWidth / double(w), pixelHeight / double(h));
        cairo_translate(c, 0, -scroll);
        int top = static_cast<int>(std::floor(scroll));
        // Whole pixels that enclose a fractional view: with scroll 10.6 and h 300 the view ends at
        // 310.6, and the clip covers 10 to 312.
        litehtml::position clip(0, top, w, h + 2);
        impl_->clips.clear();
        impl_->doc->draw(reinterpret_cast<litehtml::uint_ptr>(c), 0, 0, &clip);
    }
    cairo_destroy(c);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

// url must be the string wantImage was given. True means a new picture can be drawn, so the page
// needs layout and paint again. An unknown address, a picture already held or bytes that do not
// decode give false; after a failed decode the entry stays null, so load_image does not ask again,
// but another call here can still fill it.
bool WebPage::imageArrived(const std::string& url, const std::string& bytes) {
    auto it = impl_->images.find(url);
    if (it == impl_->images.end() || it->second) return false;
    it->second = decodeImage(bytes);
    return it->second != nullptr;
}

// x and y are page coordinates, and subtracting scroll gives the position in the view: y 500 with
// scroll 300 is 200. The result tells whether the page looks different and should be painted
// again.
bool WebPage::press(int x, int y, int scroll) {
    Impl& m = *impl_;
    if (!m.doc) return false;
    litehtml::position::vector boxes;
    // Comes first, because it sets the element under the finger that the next two steps work from.
    bool changed = m.doc->on_mouse_over(x, y, x, y - scroll, boxes);
    m.pressed = m.anchorOf(m.doc->get_over_element());
    changed |= m.doc->on_lbutton_down(x, y, x, y - scroll, boxes);
    return changed;
}

// Gives the address to open when the tap ends on the link it began on. A press on one link
// released over another, or a release after cancel, gives nothing. changed is set on every path
// and means the same as the result of press.
std::optional<std::string> WebPage::release(int x, int y, int scroll, bool& changed) {
    Impl& m = *impl_;
    changed = false;
    if (!m.doc) return std::nullopt;
    litehtml::position::vector boxes;
    // Clears the last tap's report, so that only a click from this release can be seen below.
    m.clickedHref.reset();
    m.clickedAnchor = nullptr;
    changed |= m.doc->on_mouse_over(x, y, x, y - scroll, boxes);
    changed |= m.doc->on_lbutton_up(x, y, x, y - scroll, boxes);
    // A finger leaves nothing hovered behind it.
    changed |= m.doc->on_mouse_leave(boxes);
    std::optional<std::string> href;
    if (m.clickedHref && m.pressed && m.clickedAnchor == m.pressed)
        href = resolveUrl(m.base, *m.clickedHref);
    m.pressed = nullptr;
    return href;
}

// Ends a press without a click: a later release finds no pressed link and gives nothing. Returns
// whether the page should be painted again.
bool WebPage::cancel() {
    Impl& m = *impl_;
    m.pressed = nullptr;
    litehtml::position::vector boxes;
    return m.doc && m.doc->on_mouse_leave(boxes);
}

std::vector<WebPage::Link> WebPage::links() const {
    std::vector<Link> out;
    if (!impl_->doc || !impl_->doc->root()) return out;
    for (const litehtml::element::ptr& a : impl_->doc->root()->select_all("a[href]")) {
        litehtml::position::vector boxes;
        a->get_inline_boxes(boxes);
        // Inline pieces are placed within the block that holds their lines.
        litehtml::position origin;
        // Without inline boxes the link's own placement is used, which already is in page
        // coordinates, so origin stays 0.
        if (boxes.empty()) {
            boxes.push_back(a->get_placement());
        } else {
            litehtml::element::ptr holder = a->parent();
            while (holder && (holder->get_display() == litehtml::display_inline ||
                              holder->get_display() == litehtml::display_inline_text))
                holder = holder->parent();
            if (holder) origin = holder->get_placement();
        }
        // Grows one rectangle around all pieces of a link that wraps. With origin (8, 100), pieces
        // 10 to 50 by 0 to 16 and 0 to 30 by 16 to 32 give {8, 100, 50, 32}. boxes has at least
        // one entry by now, so the extreme starting values are always replaced.
        int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
        for (const litehtml::position& b : boxes) {
            x0 = std::min(x0, origin.x + b.x);
            y0 = std::min(y0, origin.y + b.y);
            x1 = std::max(x1, origin.x + b.right());
            y1 = std::max(y1, origin.y + b.bottom());
        }
        out.push_back(
            {resolveUrl(impl_->base, a->get_attr("href", "")), {x0, y0, x1 - x0, y1 - y0}});
    }
    return out;
}

}  // namespace brimble::platform

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig leaves a few bytes of its configuration unreachable once it has read it (once a
// process, in its own parser): not a leak of ours, and the sanitized test runs check leaks.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its fixed name, hence the C linkage; the pattern
    // matches leaks with that library in their allocation stack.
    return "leak:libfontconfig.so\n";
}
#endif
