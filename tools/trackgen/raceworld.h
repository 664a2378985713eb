// What the race builds around every track's data, as far as the track design must respect it:
// the start line and its sensor, the grid slots with the karts' sensor strips, and the rails
// of the bridge picture.
#pragma once

#include <algorithm>
#include <array>

#include "geom.h"

namespace trackgen {

constexpr Vec kStartLine{1370, 1435};
constexpr double kStartSensorWidth = 20;
constexpr double kStartPictureWidth = 30, kStartPictureHeight = 150;
constexpr std::array<Vec, 4> kGridSlots{{{1440, 1395}, {1440, 1475}, {1520, 1395}, {1520, 1475}}};

// The player's kart at rotation 0 (its front toward smaller y), about its centre: the front
// strip that the walls stop and the box that counts the gates.
constexpr double kStripHalfWidth = 8, kStripFront = -22, kStripBack = -15;
constexpr double kBoxHalfWidth = 12, kBoxHalfLength = 22;
// The middle of the strip's back edge never enters a wall, and the box holds the disc of this
// radius about it (7: as far as the box reaches ahead of that edge).
constexpr double kBoxReachPastStrip = std::min(kBoxHalfWidth, kStripBack + kBoxHalfLength);

// A kart at rotation 270 faces smaller x: its front strip and its whole body about its slot.
inline Ring frontStrip(Vec slot) {
    return {{slot.x + kStripFront, slot.y - kStripHalfWidth},
            {slot.x + kStripBack, slot.y - kStripHalfWidth},
            {slot.x + kStripBack, slot.y + kStripHalfWidth},
            {slot.x + kStripFront, slot.y + kStripHalfWidth}};
}
inline Ring wholeKart(Vec slot) {
    return {{slot.x - kBoxHalfLength, slot.y - kBoxHalfWidth},
            {slot.x + kBoxHalfLength, slot.y - kBoxHalfWidth},
            {slot.x + kBoxHalfLength, slot.y + kBoxHalfWidth},
            {slot.x - kBoxHalfLength, slot.y + kBoxHalfWidth}};
}

constexpr double kBridgeWidth = 140, kBridgeHeight = 300;
// The two rails, relative to the bridge picture's centre at rotation 0: top edge, bottom edge.
inline std::array<Ring, 2> bridgeRails() {
    return {{{{38, -119}, {-42, -122}, {-40, -145}, {38, -145}, {53, -138}, {52, -119}},
             {{53, 126}, {39, 134}, {-41, 133}, {-42, 113}, {40, 108}, {54, 109}}}};
}

}  // namespace trackgen
