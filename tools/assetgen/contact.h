// The contact sheet: every picture of the asset list on one PNG with its name, for review.
// A track's sixteen tiles are shown together as the 4 x 4 ground they make, so a seam shows.
#pragma once

#include <vector>

#include "output.h"
#include "shell/assets.h"

namespace brimble::assetgen {

void writeContactSheet(Output& out, const std::vector<shell::ImageAsset>& images);

}  // namespace brimble::assetgen
