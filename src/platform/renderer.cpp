// Draws the display list through an SDL renderer.
//
// The 480 x 320 logical screen is scaled uniformly into the output and centred; nothing is
// clipped to it: the game places art beyond it (wide backgrounds, buttons that run past the
// edge) for outputs wider or taller than 3:2. Objects outside the output's visible area are
// culled. Each object's screen transform is built
// while walking the tree (letterbox * ancestors * own). Quads whose axes stay orthogonal go
// through RenderCopyEx (rotation, scale, flips), which costs half of RenderGeometry in the
// software renderer; skewed quads fall back to RenderGeometry.
//
// Caches: pictures by path (a missing file is remembered as missing), hue-rotated pictures by
// (path, hue), rasterised texts by everything that changes their pixels; texts unused for a
// few seconds of frames are dropped. Pictures made in memory ("mem:" names) are uploaded
// again when their buffer's version moves on, and dropped once their buffer is gone.
// Textures belong to the SDL renderer: clearCaches() (or destroying the Renderer) must happen
// before the SDL renderer goes away.
#include "platform/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace brimble::platform {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A rasterised text not drawn for this many frames (about three seconds at 30 frames a
// second) is dropped: counters and timers would otherwise pile up one texture per value.
constexpr uint64_t kTextKeepFrames = 90;
// Relative tolerance under which two transformed axes count as orthogonal (or a scale as 0).
constexpr double kAxisTolerance = 1e-9;
// Text pixel sizes above this go in steps of about 1/16 of the size: a text zooming in a
// tween then opens a few dozen font sizes (each holds a file open), not hundreds.
constexpr long kExactTextPixels = 32;
// Larger texts are rasterised at this size and scaled up, so a runaway scale cannot ask
// for a giant surface.
constexpr long kMaxTextPixels = 1024;

struct Picture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
};

struct TextKey {
    std::string text;
    int font = 0;
    int pixelSize = 0;
    uint32_t rgb = 0;
    int align = 0;
    int wrapPx = -1;  // -1: not boxed; 0: boxed with no width (breaks at "\n" only)
    auto operator<=>(const TextKey&) const = default;
};

struct CachedText {
    Picture pic;
    uint64_t lastUsed = 0;
};

struct MemoryTexture {
    Picture pic;
    uint64_t version = 0;
};

Uint8 to8(double v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

void destroy(Picture& p) {
    if (p.tex) SDL_DestroyTexture(p.tex);
    p = {};
}

// The hue-rotate colour matrix (luminance weights 0.213, 0.715, 0.072) applied to straight
// (not premultiplied) RGB; alpha is kept.
void hueRotate(SDL_Surface* argb, double degrees) {
    double r = degrees * kPi / 180.0, cs = std::cos(r), sn = std::sin(r);
    const double m[3][3] = {
        {0.213 + cs * 0.787 - sn * 0.213, 0.715 - cs * 0.715 - sn * 0.715,
         0.072 - cs * 0.072 + sn * 0.928},
        {0.213 - cs * 0.213 + sn * 0.143, 0.715 + cs * 0.285 + sn * 0.140,
         0.072 - cs * 0.072 - sn * 0.283},
        {0.213 - cs * 0.213 - sn * 0.787, 0.715 - cs * 0.715 + sn * 0.715,
         0.072 + cs * 0.928 + sn * 0.072},
    };
    auto channel = [](double v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
    };
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) +
                                                static_cast<ptrdiff_t>(y) * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            uint32_t p = row[x];
            double pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
            row[x] = (p & 0xFF000000u) | channel(m[0][0] * pr + m[0][1] * pg + m[0][2] * pb) << 16 |
                     channel(m[1][0] * pr + m[1][1] * pg + m[1][2] * pb) << 8 |
                     channel(m[2][0] * pr + m[2][1] * pg + m[2][2] * pb);
        }
    }
    SDL_UnlockSurface(argb);
}

double normalisedHue(double hue) {
    double h = std::fmod(hue, 360.0);
    return h < 0 ? h + 360.0 : h;
}

}  // namespace

Letterbox Letterbox::fit(int windowWidth, int windowHeight) {
    Letterbox l;
    l.windowWidth = windowWidth;
    l.windowHeight = windowHeight;
    if (windowWidth <= 0 || windowHeight <= 0) return l;
    l.scale = std::min(windowWidth / double(kLogicalWidth), windowHeight / double(kLogicalHeight));
    l.offsetX = (windowWidth - kLogicalWidth * l.scale) / 2;
    l.offsetY = (windowHeight - kLogicalHeight * l.scale) / 2;
    return l;
}

Letterbox::Point Letterbox::toLogical(double windowX, double windowY) const {
    return {(windowX - offsetX) / scale, (windowY - offsetY) / scale};
}

Letterbox::Point Letterbox::toWindow(double logicalX, double logicalY) const {
    return {offsetX + logicalX * scale, offsetY + logicalY * scale};
}

Letterbox::Area Letterbox::visibleArea() const {
    Point topLeft = toLogical(0, 0), bottomRight = toLogical(windowWidth, windowHeight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

struct Renderer::Impl {
    SDL_Renderer* sdl;
    Fonts& fonts;
    std::filesystem::path assetDir;

    std::map<std::string, Picture> pictures;
    std::map<std::pair<std::string, double>, Picture> hued;
    std::map<TextKey, CachedText> texts;
    std::map<std::string, MemoryTexture> memory;
    std::set<std::string> reportedMissing;  // survives clearCaches: one line per path per run
    uint64_t frame = 0;
    SDL_FRect seenPx{};  // the output's visible area: anything wholly outside is culled

    Impl(SDL_Renderer* r, Fonts& f, std::filesystem::path dir)
        : sdl(r), fonts(f), assetDir(std::move(dir)) {}

    // ---- textures ----

    Picture makePicture(SDL_Surface* s) {
        Picture p;
        if (!s) return p;
        p.tex = SDL_CreateTextureFromSurface(sdl, s);
        if (p.tex) {
            p.w = s->w;
            p.h = s->h;
            // Pictures without an alpha channel (JPEG) still have to fade with alpha.
            SDL_SetTextureBlendMode(p.tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(p.tex, SDL_ScaleModeLinear);
        }
        return p;
    }

    SDL_Surface* load(const std::string& image) {
        SDL_Surface* s = image.empty() ? nullptr : IMG_Load((assetDir / image).string().c_str());
        if (!s && reportedMissing.insert(image).second) {
#ifndef NDEBUG
            std::fprintf(stderr, "brimble: cannot load image \"%s\" from %s\n", image.c_str(),
                         assetDir.string().c_str());
#endif
        }
        return s;
    }

    const Picture& picture(const std::string& image, std::optional<double> hue) {
        double h = hue ? normalisedHue(*hue) : 0.0;
        if (h == 0.0) {
            auto it = pictures.find(image);
            if (it != pictures.end()) return it->second;
            SDL_Surface* s = load(image);
            Picture p = makePicture(s);
            if (s) SDL_FreeSurface(s);
            return pictures.emplace(image, p).first->second;
        }
        auto key = std::make_pair(image, h);
        auto it = hued.find(key);
        if (it != hued.end()) return it->second;
        Picture p;
        if (SDL_Surface* s = load(image)) {
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            if (argb) {
                hueRotate(argb, h);
                p = makePicture(argb);
                SDL_FreeSurface(argb);
            }
        }
        return hued.emplace(std::move(key), p).first->second;
    }

    const Picture& memoryPicture(const MemoryPictures& source, const std::string& name) {
        MemoryTexture& m = memory[name];
        const PixelBuffer* b = source.find(name);
        if (!b || b->width <= 0 || b->height <= 0) {
            destroy(m.pic);
            return m.pic;
        }
        if (m.pic.tex && m.version == b->version) return m.pic;
        if (m.pic.w != b->width || m.pic.h != b->height) {
            destroy(m.pic);
            m.pic.tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, b->width, b->height);
            if (!m.pic.tex) return m.pic;
            m.pic.w = b->width;
            m.pic.h = b->height;
            SDL_SetTextureBlendMode(m.pic.tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(m.pic.tex, SDL_ScaleModeLinear);
        }
        SDL_UpdateTexture(m.pic.tex, nullptr, b->pixels.data(), b->width * 4);
        m.version = b->version;
        return m.pic;
    }

    void evictMemoryPictures(const MemoryPictures& source) {
        for (auto it = memory.begin(); it != memory.end();) {
            if (!source.contains(it->first)) {
                destroy(it->second.pic);
                it = memory.erase(it);
            } else {
                ++it;
            }
        }
    }

    const Picture& text(const TextKey& key, TTF_Font* f) {
        auto it = texts.find(key);
        if (it == texts.end()) {
            SDL_Color c{static_cast<Uint8>(key.rgb >> 16), static_cast<Uint8>(key.rgb >> 8),
                        static_cast<Uint8>(key.rgb), 255};
            SDL_Surface* s;
            if (key.wrapPx < 0 && key.text.find('\n') == std::string::npos) {
                s = TTF_RenderUTF8_Blended(f, key.text.c_str(), c);
            } else {
                TTF_SetFontWrappedAlign(f, key.align);
                s = TTF_RenderUTF8_Blended_Wrapped(f, key.text.c_str(), c,
                                                   static_cast<Uint32>(std::max(key.wrapPx, 0)));
            }
            // A failed rasterisation is cached as empty so it is not retried every frame.
            Picture p = makePicture(s);
            if (s) SDL_FreeSurface(s);
            it = texts.emplace(key, CachedText{p, frame}).first;
        }
        it->second.lastUsed = frame;
        return it->second.pic;
    }

    void evictTexts() {
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.lastUsed > kTextKeepFrames) {
                destroy(it->second.pic);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    void clear() {
        for (auto& [k, p] : pictures) destroy(p);
        for (auto& [k, p] : hued) destroy(p);
        for (auto& [k, t] : texts) destroy(t.pic);
        for (auto& [k, m] : memory) destroy(m.pic);
        pictures.clear();
        hued.clear();
        texts.clear();
        memory.clear();
    }

    // ---- drawing ----

    // Draws the local rectangle (x0, y0) .. (x0 + w, y0 + h) of an object with screen
    // transform m: the part src of tex, or (tex null) a fill of colour c.
    void quad(SDL_Texture* tex, const SDL_Rect& src, int texW, int texH, double x0, double y0,
              double w, double h, const Affine& m, double alpha, Color c = {}) {
        if (w <= 0 || h <= 0) return;
        const double lx[4] = {x0, x0 + w, x0 + w, x0};
        const double ly[4] = {y0, y0, y0 + h, y0 + h};
        double sx[4], sy[4];
        for (int i = 0; i < 4; ++i) m.apply(lx[i], ly[i], sx[i], sy[i]);
        double minX = *std::min_element(sx, sx + 4), maxX = *std::max_element(sx, sx + 4);
        double minY = *std::min_element(sy, sy + 4), maxY = *std::max_element(sy, sy + 4);
        if (maxX <= seenPx.x || minX >= seenPx.x + seenPx.w || maxY <= seenPx.y ||
            minY >= seenPx.y + seenPx.h)
            return;

        double lenX = std::hypot(m.a, m.b), lenY = std::hypot(m.c, m.d);
        if (lenX <= kAxisTolerance || lenY <= kAxisTolerance) return;
        bool orthogonal = std::fabs(m.a * m.c + m.b * m.d) <= kAxisTolerance * lenX * lenY;
        Uint8 a8 = to8(alpha);

        if (!tex) {
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
            bool axisAligned = orthogonal && (std::fabs(m.b) <= kAxisTolerance * lenX ||
                                              std::fabs(m.a) <= kAxisTolerance * lenX);
            if (axisAligned) {
                SDL_SetRenderDrawColor(sdl, to8(c.r), to8(c.g), to8(c.b), a8);
                SDL_FRect r{static_cast<float>(minX), static_cast<float>(minY),
                            static_cast<float>(maxX - minX), static_cast<float>(maxY - minY)};
                SDL_RenderFillRectF(sdl, &r);
                return;
            }
            geometry(nullptr, src, texW, texH, sx, sy, {to8(c.r), to8(c.g), to8(c.b), a8});
            return;
        }

        if (!orthogonal) {
            geometry(tex, src, texW, texH, sx, sy, {255, 255, 255, a8});
            return;
        }
        // m = rotation(angle) * diag(lenX, flipY * lenY): the y axis taken back by the angle
        // points along +y or -y.
        double angle = std::atan2(m.b, m.a);
        double yAlong = -std::sin(angle) * m.c + std::cos(angle) * m.d;
        double cx, cy;
        m.apply(x0 + w / 2, y0 + h / 2, cx, cy);
        double dw = w * lenX, dh = h * lenY;
        SDL_FRect dst{static_cast<float>(cx - dw / 2), static_cast<float>(cy - dh / 2),
                      static_cast<float>(dw), static_cast<float>(dh)};
        SDL_SetTextureAlphaMod(tex, a8);
        double degrees = angle * 180.0 / kPi;
        if (yAlong > 0 && std::fabs(degrees) < 1e-6) {
            SDL_RenderCopyF(sdl, tex, &src, &dst);
        } else {
            SDL_RenderCopyExF(sdl, tex, &src, &dst, degrees, nullptr,
                              yAlong < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        }
    }

    void geometry(SDL_Texture* tex, const SDL_Rect& src, int texW, int texH, const double* sx,
                  const double* sy, SDL_Color color) {
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        if (tex && texW > 0 && texH > 0) {
            u0 = static_cast<float>(src.x) / static_cast<float>(texW);
            v0 = static_cast<float>(src.y) / static_cast<float>(texH);
            u1 = static_cast<float>(src.x + src.w) / static_cast<float>(texW);
            v1 = static_cast<float>(src.y + src.h) / static_cast<float>(texH);
        }
        const float u[4] = {u0, u1, u1, u0}, v[4] = {v0, v0, v1, v1};
        SDL_Vertex verts[4];
        for (int i = 0; i < 4; ++i)
            verts[i] = {
                {static_cast<float>(sx[i]), static_cast<float>(sy[i])}, color, {u[i], v[i]}};
        static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(sdl, tex, verts, 4, kIndices, 6);
    }

    void drawPicture(const Picture& p, const SDL_Rect& src, const Node& n, const Affine& m,
                     double alpha) {
        if (!p.tex) return;
        quad(p.tex, src, p.w, p.h, -n.width / 2, -n.height / 2, n.width, n.height, m, alpha);
    }

    void drawSprite(const Node& n, const Affine& m, double alpha) {
        if (!n.sheet) return;
        const Picture& p = picture(n.image, n.hue);
        int fw = n.sheet->frameWidth, fh = n.sheet->frameHeight;
        if (!p.tex || fw <= 0 || fh <= 0) return;
        int columns = p.w / fw;
        int index = n.frame() - 1;
        if (columns <= 0 || index < 0) return;
        SDL_Rect src{(index % columns) * fw, (index / columns) * fh, fw, fh};
        if (src.y + fh > p.h) return;  // a frame past the end of the sheet
        drawPicture(p, src, n, m, alpha);
    }

    void drawText(const Node& n, const Affine& m, double alpha) {
        if (n.text.empty() || !(n.fontSize > 0) || !std::isfinite(n.fontSize)) return;
        // Rasterise at the size the text covers on the output, so it stays sharp.
        double pixelsPerUnit = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        long px = std::lround(n.fontSize * pixelsPerUnit);
        if (px < 1) return;
        px = std::min(px, kMaxTextPixels);
        if (px > kExactTextPixels) {
            long step = 1;
            while (step * 2 * 16 <= px) step *= 2;
            px = (px + step / 2) / step * step;
        }
        TTF_Font* f = fonts.font(n.font, static_cast<int>(px));
        if (!f) return;
        double unitsPerPx = n.fontSize / static_cast<double>(px);
        int align = n.align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                    : n.align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                              : TTF_WRAPPED_ALIGN_CENTER;
        int wrapPx = -1;
        if (n.boxed && n.wraps)
            wrapPx =
                n.width > 0 ? static_cast<int>(std::max(1L, std::lround(n.width / unitsPerPx))) : 0;
        TextKey key{.text = n.text,
                    .font = static_cast<int>(n.font),
                    .pixelSize = static_cast<int>(px),
                    .rgb = uint32_t{to8(n.fill.r)} << 16 | uint32_t{to8(n.fill.g)} << 8 |
                           uint32_t{to8(n.fill.b)},
                    .align = align,
                    .wrapPx = wrapPx};
        const Picture& p = text(key, f);
        if (!p.tex) return;

        SDL_Rect src{0, 0, p.w, p.h};
        double tw = p.w * unitsPerPx, th = p.h * unitsPerPx;
        double x0 = -tw / 2, y0 = -th / 2;
        if (n.boxed) {
            double bw = n.width > 0 ? n.width : tw;
            double bh = n.height > 0 ? n.height : th;
            x0 = n.align == Align::Left ? -bw / 2 : n.align == Align::Right ? bw / 2 - tw : -tw / 2;
            y0 = -bh / 2;
            if (n.wraps && th > bh) {  // what does not fit the box's height is cut off
                src.h = std::max(1, static_cast<int>(std::lround(bh / unitsPerPx)));
                th = src.h * unitsPerPx;
            }
        }
        quad(p.tex, src, p.w, p.h, x0, y0, tw, th, m, alpha);
    }

    void drawNode(const Display& display, const Node& n, const Affine& parent, double alpha) {
        if (!n.isVisible) return;
        double a = alpha * n.alpha;
        // Below half a step of 8-bit alpha nothing would show: invisible sensor carriers
        // (alpha 0.0001, as big as the world) would otherwise cost a full-screen blend each.
        if (a <= 0 || (n.kind != Kind::Group && to8(a) == 0)) return;
        Affine m = parent.then(Affine::of(n));
        switch (n.kind) {
            case Kind::Group:
                for (Handle h : n.children)
                    if (const Node* c = display.get(h)) drawNode(display, *c, m, a);
                break;
            case Kind::Rect:
                quad(nullptr, {}, 0, 0, -n.width / 2, -n.height / 2, n.width, n.height, m, a,
                     n.fill);
                break;
            case Kind::Image: {
                const Picture& p = MemoryPictures::isMemoryName(n.image)
                                       ? memoryPicture(display.memoryPictures(), n.image)
                                       : picture(n.image, n.hue);
                drawPicture(p, {0, 0, p.w, p.h}, n, m, a);
                break;
            }
            case Kind::Sprite:
                drawSprite(n, m, a);
                break;
            case Kind::Text:
                drawText(n, m, a);
                break;
        }
    }

    void draw(const Display& display, Handle root, int outW, int outH) {
        ++frame;
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        if (outW > 0 && outH > 0) {
            const Letterbox box = Letterbox::fit(outW, outH);
            const Letterbox::Area seen = box.visibleArea();
            const Letterbox::Point from = box.toWindow(seen.left, seen.top);
            const Letterbox::Point to = box.toWindow(seen.right, seen.bottom);
            seenPx = {static_cast<float>(from.x), static_cast<float>(from.y),
                      static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y)};
            if (const Node* r = display.get(root)) {
                Affine screen{box.scale, 0, 0, box.scale, box.offsetX, box.offsetY};
                double alpha = 1;
                // A root inside the tree draws where its ancestors put it.
                if (display.get(r->parent)) {
                    screen = screen.then(display.worldTransform(r->parent));
                    alpha = display.effectiveAlpha(r->parent);
                }
                drawNode(display, *r, screen, alpha);
            }
        }
        evictTexts();
        evictMemoryPictures(display.memoryPictures());
    }
};

Renderer::Renderer(SDL_Renderer* sdl, Fonts& fonts, std::filesystem::path assetDir)
    : impl_(std::make_unique<Impl>(sdl, fonts, std::move(assetDir))) {}

Renderer::~Renderer() {
    impl_->clear();
}

void Renderer::draw(const Display& display, Handle root, int outputWidth, int outputHeight) {
    impl_->draw(display, root, outputWidth, outputHeight);
}

void Renderer::clearCaches() {
    impl_->clear();
}

void Renderer::preload(const std::vector<std::string>& images) {
    for (const std::string& image : images) impl_->picture(image, std::nullopt);
}

struct PngShooter::Impl {
    Fonts& fonts;
    std::filesystem::path assetDir;
    int width = 0, height = 0;
    SDL_Surface* target = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;

    void release() {
        renderer.reset();  // its textures belong to the SDL renderer
        if (sdl) SDL_DestroyRenderer(sdl);
        if (target) SDL_FreeSurface(target);
        sdl = nullptr;
        target = nullptr;
    }
    bool prepare(int w, int h) {
        if (target && w == width && h == height) return true;
        release();
        // RGB888: an ARGB target would come out with alpha below 255 where things were blended.
        target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        if (target) sdl = SDL_CreateSoftwareRenderer(target);
        if (!sdl) {
            release();
            return false;
        }
        renderer = std::make_unique<Renderer>(sdl, fonts, assetDir);
        width = w;
        height = h;
        return true;
    }
};

PngShooter::PngShooter(Fonts& fonts, std::filesystem::path assetDir)
    : impl_(new Impl{.fonts = fonts, .assetDir = std::move(assetDir)}) {}

PngShooter::~PngShooter() {
    impl_->release();
}

bool PngShooter::shoot(const Display& display, Handle root, const std::filesystem::path& out,
                       int width, int height) {
    if (width <= 0 || height <= 0 || !impl_->prepare(width, height)) return false;
    impl_->renderer->draw(display, root, width, height);
    SDL_RenderFlush(impl_->sdl);
    return IMG_SavePNG(impl_->target, out.string().c_str()) == 0;
}

bool renderPng(const Display& display, Handle root, Fonts& fonts,
               const std::filesystem::path& assetDir, const std::filesystem::path& out, int width,
               int height) {
    PngShooter shooter(fonts, assetDir);
    return shooter.shoot(display, root, out, width, height);
}

}  // namespace brimble::platform
