// The system font (DejaVu Sans, regular and bold) through SDL_ttf: text measurement in
// logical units for layout, and rasterising at any pixel size for the renderer.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "platform/display.h"

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace brimble::platform {

class Fonts : public TextMetrics {
  public:
    Fonts();
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Logical size of a text node's text laid out without a box ("\n" breaks lines).
    void measure(const Node& text, double& width, double& height) override;
    // An open font at a whole pixel size, cached; nullptr when the font file is missing.
    TTF_Font* font(Font which, int pixelSize);

  private:
    std::map<std::pair<int, int>, TTF_Font*> open_;
};

}  // namespace brimble::platform
