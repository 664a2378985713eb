// The system font service. Each Fonts holds one SDL_ttf initialisation (SDL_ttf counts them)
// and the fonts it opened, one per (face, pixel size). A missing font file never stops the
// game: measurement falls back to a fixed-pitch estimate and font() answers nullptr, which
// the renderer treats as "draw no text".
#include "platform/fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace brimble::platform {

namespace {

constexpr const char* kSystemPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSystemBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Hinting snaps glyphs to whole pixels; measuring at four times the size and dividing keeps
// layout close to what any output size shows.
constexpr int kMeasureOversample = 4;
// Huge texts are measured at this size and scaled, which is exact enough and stays in range.
constexpr long kMaxMeasurePixels = 1024;
// The estimate used without a font file, per character and per line, in units of font size.
constexpr double kFallbackAdvance = 0.6;
constexpr double kFallbackLineSkip = 1.2;

const char* pathOf(Font which) {
    return which == Font::SystemBold ? kSystemBoldPath : kSystemPath;
}

// Code points, not bytes, so the estimate does not grow with UTF-8 accents.
size_t codePoints(const std::string& s) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? nl : nl - start));
        if (nl == std::string::npos) return lines;
        start = nl + 1;
    }
}

}  // namespace

Fonts::Fonts() {
    TTF_Init();
}

Fonts::~Fonts() {
    for (auto& [key, f] : open_)
        if (f) TTF_CloseFont(f);
    TTF_Quit();
}

TTF_Font* Fonts::font(Font which, int pixelSize) {
    pixelSize = std::max(pixelSize, 1);
    auto key = std::make_pair(static_cast<int>(which), pixelSize);
    auto it = open_.find(key);
    if (it != open_.end()) return it->second;
    // A failed open is remembered too, so a missing file costs one attempt, not one a frame.
    TTF_Font* f = TTF_WasInit() ? TTF_OpenFont(pathOf(which), pixelSize) : nullptr;
    open_.emplace(key, f);
    return f;
}

void Fonts::measure(const Node& text, double& width, double& height) {
    std::vector<std::string> lines = splitLines(text.text);
    double size = std::isfinite(text.fontSize) ? std::max(text.fontSize, 0.0) : 0.0;
    long px = std::clamp(std::lround(size * kMeasureOversample), 1L, kMaxMeasurePixels);
    TTF_Font* f = size > 0 ? font(text.font, static_cast<int>(px)) : nullptr;
    if (!f) {
        size_t widest = 0;
        for (const std::string& l : lines) widest = std::max(widest, codePoints(l));
        width = kFallbackAdvance * size * static_cast<double>(widest);
        height = kFallbackLineSkip * size * static_cast<double>(lines.size());
        return;
    }
    // Scale by the size actually opened, which is rounded to whole pixels.
    double perPixel = size / static_cast<double>(px);
    int widest = 0;
    for (const std::string& l : lines) {
        int w = 0, h = 0;
        if (!l.empty() && TTF_SizeUTF8(f, l.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    }
    width = widest * perPixel;
    height =
        static_cast<double>(TTF_FontLineSkip(f)) * static_cast<double>(lines.size()) * perPixel;
}

}  // namespace brimble::platform
