// The desktop backend: an SDL2 window titled "Brimble" (resizable, the 480 x 320 logical
// screen letterboxed with what lies beyond it showing at the sides, F11 for full screen) running
// the platform's frames at 30 a second. Mouse and touch become touches in logical units, beyond
// the logical screen too; keys and a gamepad become key names (the stick and shoulder buttons
// are "left"/"right", A is "space", Start is "p", B is back).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace brimble::platform {

struct DesktopOptions {
    bool fullscreen = false;
    // 16:9, the shape of most screens: the game's art reaches beyond the 3:2 logical screen.
    int width = 1138, height = 640;
    bool printStats = false;  // at exit: frames drawn, frames a second, frame work per scene
    // Pictures decoded before the first frame (the menus' art), so that no screen stalls the
    // first time it shows them.
    std::vector<std::string> preload;
    // Runs before each frame (a developer's computer driver at the player's keys, say).
    std::function<void()> beforeFrame;
};

// Runs until the game quits or the window is closed; returns the process exit status.
int runDesktop(Platform& platform, const DesktopOptions& options);

}  // namespace brimble::platform
