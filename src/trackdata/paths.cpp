/*
 * Names the file of one recorded drive under dataDir() and reads it whole, afresh on every call.
 */
#include "trackdata/paths.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "trackdata/shapes.h"

namespace brimble::trackdata {

std::string drivePath(int track, int slot, int kart) {
    return dataDir() + "/paths/track" + std::to_string(track) + "/slot" + std::to_string(slot) +
           "_kart" + std::to_string(kart) + ".txt";
}

std::optional<std::string> PathModule::drive(int slot, int kart) const {
    // Numbers out of range give nothing silently; a file that cannot be opened also leaves a line
    // on stderr.
    if (track < 1 || track > 8 || slot < 2 || slot > 4 || kart < 1 || kart > 8) return std::nullopt;
    std::ifstream in(drivePath(track, slot, kart), std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "brimble: no recorded drive %s\n",
                     drivePath(track, slot, kart).c_str());
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file gives an empty text, not nullopt.
    text << in.rdbuf();
    return text.str();
}

PathModule trackPaths(int track) {
    return {track};
}

}  // namespace brimble::trackdata
