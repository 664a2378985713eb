// Writing a track's data file (the game's format: road at a quarter of world size about the
// carriers' centre, walls and gates about the centre at world size) and the track figures page.
#pragma once

#include <string>
#include <vector>

#include "centreline.h"
#include "checks.h"
#include "layout.h"

namespace trackgen {

// The data file's text. Deterministic: the same shapes always give the same bytes.
std::string trackJson(const Layout& layout, const Centreline& line, const TrackShapes& shapes);

struct TrackSummary {
    Layout layout;
    Figures figures;
};
std::string figuresMarkdown(const std::vector<TrackSummary>& tracks);

}  // namespace trackgen
