// Draws the display list with an SDL renderer: the 480 x 320 logical screen letterboxed into
// the output (and whatever lies beyond it, as far as the output reaches), every object with its
// full affine transform and alpha (RenderCopyEx where a rotation and scale suffice, RenderGeometry
// for skewed quads), off-screen objects culled, hue-rotated pictures and rasterised texts cached.
// Texts are rasterised at the output's pixel size, so they stay sharp at any window size.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/fonts.h"

struct SDL_Renderer;

namespace brimble::platform {

constexpr int kLogicalWidth = 480;
constexpr int kLogicalHeight = 320;

// The 480 x 320 logical screen scaled uniformly to fit a window and centred in it. The window
// is not clipped to the logical screen: the side (or top and bottom) areas show what the game
// puts beyond it, and touches there land at logical coordinates outside 0..480 x 0..320.
struct Letterbox {
    struct Point {
        double x = 0, y = 0;
    };
    // The part of the logical plane the window shows.
    struct Area {
        double left = 0, top = 0, right = 0, bottom = 0;
    };

    double scale = 1;                 // window pixels per logical unit
    double offsetX = 0, offsetY = 0;  // window position of logical (0, 0)
    int windowWidth = 0, windowHeight = 0;

    static Letterbox fit(int windowWidth, int windowHeight);
    Point toLogical(double windowX, double windowY) const;
    Point toWindow(double logicalX, double logicalY) const;
    Area visibleArea() const;
};

class Renderer {
  public:
    Renderer(SDL_Renderer* sdl, Fonts& fonts, std::filesystem::path assetDir);
    ~Renderer();
    // Clears to black and draws root and everything in it into an output of w x h pixels.
    void draw(const Display& display, Handle root, int outputWidth, int outputHeight);
    // Drops cached textures (the SDL renderer is about to go away).
    void clearCaches();
    // Decodes these pictures now, so that a screen's first frame does not stall on them.
    void preload(const std::vector<std::string>& images);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Screenshots with the software renderer, no window and no display needed. It keeps its
// renderer and its caches from shot to shot, so a session of many screenshots decodes each
// picture once.
class PngShooter {
  public:
    PngShooter(Fonts& fonts, std::filesystem::path assetDir);
    ~PngShooter();
    PngShooter(const PngShooter&) = delete;
    PngShooter& operator=(const PngShooter&) = delete;
    // Draws root into a w x h PNG; false when the file cannot be written.
    bool shoot(const Display& display, Handle root, const std::filesystem::path& out,
               int width = 960, int height = 640);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Renders one frame of the display with the software renderer into a PNG of w x h pixels.
// Works with no window and no display. False when the file cannot be written.
bool renderPng(const Display& display, Handle root, Fonts& fonts,
               const std::filesystem::path& assetDir, const std::filesystem::path& out,
               int width = 960, int height = 640);

}  // namespace brimble::platform
