// brimble_icon: the desktop icon, drawn at build time from one of the game's own pictures.
//
//   brimble_icon PICTURE X Y W H DEGREES OUT SIZE...
//
// Takes the part X Y W H of PICTURE, trims its transparent margin, turns it by DEGREES and fits
// it into a transparent square of each SIZE, written as OUT-SIZE.png. SDL's software renderer
// does the scaling and turning, so no display is needed.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What is left of the picture's cell once the fully transparent rows and columns are gone.
SDL_Rect opaqueBounds(SDL_Surface* s, SDL_Rect cell) {
    int left = cell.x + cell.w, right = cell.x - 1, top = cell.y + cell.h, bottom = cell.y - 1;
    for (int y = cell.y; y < cell.y + cell.h; ++y) {
        const auto* row = static_cast<const Uint32*>(s->pixels) + y * (s->pitch / 4);
        for (int x = cell.x; x < cell.x + cell.w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            if (a == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < left) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

bool drawIcon(SDL_Surface* picture, SDL_Rect part, double degrees, int size,
              const std::string& file) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return false;
    SDL_FillRect(icon, nullptr, SDL_MapRGBA(icon->format, 0, 0, 0, 0));
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(icon);
    SDL_Texture* texture = renderer ? SDL_CreateTextureFromSurface(renderer, picture) : nullptr;
    bool ok = texture != nullptr;
    if (ok) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        // The turned part's bounding box, fitted with a small margin so no edge touches.
        const double turn = degrees * M_PI / 180.0, c = std::fabs(std::cos(turn)),
                     s = std::fabs(std::sin(turn));
        const double boxW = part.w * c + part.h * s, boxH = part.w * s + part.h * c;
        const double scale = size * 0.94 / std::max(boxW, boxH);
        const double w = part.w * scale, h = part.h * scale;
        const SDL_FRect to{static_cast<float>((size - w) / 2), static_cast<float>((size - h) / 2),
                           static_cast<float>(w), static_cast<float>(h)};
        ok = SDL_RenderCopyExF(renderer, texture, &part, &to, degrees, nullptr, SDL_FLIP_NONE) == 0;
        SDL_RenderPresent(renderer);
    }
    ok = ok && IMG_SavePNG(icon, file.c_str()) == 0;
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(icon);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 9) {
        std::fprintf(stderr, "usage: brimble_icon PICTURE X Y W H DEGREES OUT SIZE...\n");
        return 2;
    }
    // Smooth scaling and turning: the icon is drawn larger than the picture's cell.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Surface* loaded = IMG_Load(argv[1]);
    if (!loaded) {
        std::fprintf(stderr, "brimble_icon: cannot read %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!picture) return 1;

    SDL_Rect cell{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    SDL_Rect whole{0, 0, picture->w, picture->h}, inside;
    if (!SDL_IntersectRect(&cell, &whole, &inside)) inside = SDL_Rect{0, 0, 0, 0};
    const SDL_Rect part = opaqueBounds(picture, inside);
    if (part.w == 0) {
        std::fprintf(stderr, "brimble_icon: nothing drawn in that part of %s\n", argv[1]);
        SDL_FreeSurface(picture);
        return 1;
    }
    const double degrees = std::atof(argv[6]);
    int status = 0;
    for (int i = 8; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const std::string file = std::string(argv[7]) + "-" + argv[i] + ".png";
        if (size < 16 || size > 1024 || !drawIcon(picture, part, degrees, size, file)) {
            std::fprintf(stderr, "brimble_icon: could not write %s: %s\n", file.c_str(),
                         SDL_GetError());
            status = 1;
        }
    }
    SDL_FreeSurface(picture);
    return status;
}
