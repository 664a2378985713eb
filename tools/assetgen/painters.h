// What each family of painters offers the generator: a painter per picture name, or a job
// that draws several pictures from one shared drawing (a track's tiles, map and icon).
//
// Rules: a painter draws into a context already scaled to logical units, on a transparent
// surface of exactly the picture's size; it must not depend on anything but its inputs.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "canvas.h"
#include "shell/assets.h"

namespace brimble::assetgen {

using Painter = std::function<void(cairo_t*, const shell::ImageAsset&)>;
using PainterTable = std::map<std::string, Painter>;

// A job drawing several pictures at once; it returns one surface per name, in order, each at
// the pixel size the asset list gives.
struct GroupJob {
    std::vector<std::string> names;
    std::function<std::vector<Surface>()> run;
};

void addUiPainters(PainterTable& t);
void addScreenPainters(PainterTable& t);
void addKartPainters(PainterTable& t);
void addRacePainters(PainterTable& t);
void addTrackPainters(PainterTable& t);  // names and icons that need no track drawing
// Kart k (1..9) seen from above, nose up, in a 100 x 160 box at the origin.
void drawKartPicture(cairo_t* cr, int kart);

std::vector<GroupJob> trackJobs(const std::filesystem::path& trackDir);

}  // namespace brimble::assetgen
