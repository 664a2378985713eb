/*
 * Runs the game in an SDL window, from opening the display to tearing it down. Each pass of the
 * loop first turns the waiting SDL events into touches, key names, wheel moves and field text,
 * then runs the platform's frame, draws it, presents it and sleeps until the next frame is due.
 * Callbacks set on the platform before the loop let the game reach SDL for rumble, the screen
 * saver, text input and the clipboard. They refer to the window and to a local table of gamepads,
 * so they are taken off again before those are destroyed.
 */
#include "platform/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "platform/renderer.h"

namespace brimble::platform {

namespace {

// The mouse is finger 0 and real fingers count from 1, so a click and a touch at the same time
// stay separate touches.
constexpr int kMouseFinger = 0;
constexpr int kFingerBase = 1;  // SDL finger ids map above the mouse
// A stick axis reaches about 32767 each way, so it counts as pushed beyond roughly 37 percent of
// its travel.
constexpr Sint16 kStickDeadZone = 12000;
// Out of 65535, so about 62 percent; the same strength goes to both motors of a pad.
constexpr Uint16 kRumbleStrength = 0xA000;
constexpr Uint32 kRumbleMs = 300;

// Gives the name under which the input and the text fields know a key: SDL's own name in lower
// case, so "Space" becomes "space" and "Left" becomes "left", the same words padName uses. The
// cases settle names first where two key codes must share one, as the application key does with
// "menu".
std::string keyName(SDL_Keycode code) {
    switch (code) {
        case SDLK_AC_BACK:
            return "ac back";
        case SDLK_APPLICATION:
        case SDLK_MENU:
            return "menu";
        case SDLK_VOLUMEUP:
            return "volumeup";
        case SDLK_VOLUMEDOWN:
            return "volumedown";
        default:
            break;
    }
    std::string n = SDL_GetKeyName(code);
    // Key names can hold UTF-8 bytes above 127. Taking each as unsigned char keeps it in the range
    // that tolower accepts; a negative char would be undefined.
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n;
}

// Maps a pad button to the key name it stands in for, so the game needs no separate pad handling.
// Null means the button has no use, and the caller then sends nothing.
const char* padName(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "right";
        case SDL_CONTROLLER_BUTTON_A:
            return "space";
        case SDL_CONTROLLER_BUTTON_START:
            return "p";
        case SDL_CONTROLLER_BUTTON_B:
            return "escape";
        default:
            return nullptr;
    }
}

// The game's work in a frame (events, the frame, the drawing commands) and the present that
// hands it to the display, apart: under Xvfb the present is a software copy that costs more
// than everything the game does.
struct FrameTime {
    // Both in milliseconds.
    double work, present;
};

// A set of frames: how many, and the median and 99th percentile of work and present.
void printWork(const std::string& what, const std::vector<FrameTime>& frames) {
    // Copies one field out of all frames and sorts it, leaving the frames in their order. The set
    // must not be empty, since the median is read without a check; runDesktop only passes sets
    // with at least one frame. With 200 frames the median is the value at index 100 and the 99th
    // percentile the one at index 198.
    auto stats = [&](double FrameTime::*field, double& median, double& p99) {
        std::vector<double> ms;
        for (const FrameTime& f : frames) ms.push_back(f.*field);
        std::sort(ms.begin(), ms.end());
        median = ms[ms.size() / 2];
        p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    };
    double wm, wp, pm, pp;
    stats(&FrameTime::work, wm, wp);
    stats(&FrameTime::present, pm, pp);
    std::fprintf(stderr,
                 "brimble: %s: %zu frames, frame work median %.2f ms, 99th percentile %.2f ms; "
                 "present median %.2f ms, 99th percentile %.2f ms\n",
                 what.c_str(), frames.size(), wm, wp, pm, pp);
}

}  // namespace

// Failures before the loop return 1 after undoing what was already set up. The callbacks are
// installed only after the last of these exits, so no early return leaves one behind on the
// platform.
int runDesktop(Platform& p, const DesktopOptions& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "brimble: cannot start the display: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads this when a texture is created, so it has to be set before the renderer below
    // loads any picture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Touch and mouse are handled separately; synthesised copies would double every tap.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // An IME's composition arrives whole, however long.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // With high DPI allowed, the window's size in coordinates and its output size in pixels can
    // differ. That is why the loop asks for both.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow("Brimble", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, flags);
    if (!window) {
        std::fprintf(stderr, "brimble: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // Vertical sync is not requested, so the pace comes from the sleep at the end of the loop. A
    // machine without usable acceleration falls back to the software renderer.
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        std::fprintf(stderr, "brimble: cannot draw to the window: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }

    std::map<SDL_JoystickID, SDL_GameController*> pads;
    p.device.hooks.idleTimer = [](bool on) {
        // The idle timer "on" lets the screen saver run; off keeps the screen awake.
        if (on)
            SDL_EnableScreenSaver();
        else
            SDL_DisableScreenSaver();
    };
    // Holds the table by reference, so pads plugged in later rumble too. The hook must not outlive
    // this function's local table.
    p.device.hooks.vibrate = [&pads] {
        for (auto& [id, pad] : pads)
            SDL_GameControllerRumble(pad, kRumbleStrength, kRumbleStrength, kRumbleMs);
    };
    p.device.hooks.openUrl = [](const std::string& url) {
        if (!openWithDesktop(url))
            std::fprintf(stderr, "brimble: could not open %s\n", url.c_str());
    };
    // SDL starts with text input on; it is on only while a field has focus, so that an IME
    // never pops up over a race.
    SDL_StopTextInput();
    // Called with true when a field gains focus and with false when typing ends. If the focused
    // field has no box, text input still starts, only without a position for the candidate window.
    p.fields.onTextInput = [&p, window](bool on) {
        if (!on) {
            SDL_StopTextInput();
            return;
        }
        if (auto b = p.fields.box(p.fields.focused())) {
            // The IME's candidate window goes beside the field, in window coordinates.
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            Letterbox box = Letterbox::fit(w, h);
            // A field's x and y are its centre, so half the size is taken off to reach the top
            // left corner. A box 100 wide at x 240 starts at 190, and at scale 2 it is 200 wide in
            // the window.
            Letterbox::Point corner = box.toWindow(b->x - b->width / 2, b->y - b->height / 2);
            SDL_Rect r{static_cast<int>(corner.x), static_cast<int>(corner.y),
                       static_cast<int>(b->width * box.scale),
                       static_cast<int>(b->height * box.scale)};
            SDL_SetTextInputRect(&r);
        }
        SDL_StartTextInput();
    };
    p.fields.clipboard = [] {
        std::string text;
        // SDL returns a copy that the caller must free, and it can be null, from which a
        // std::string must not be built.
        if (char* clip = SDL_GetClipboardText()) {
            text = clip;
            SDL_free(clip);
        }
        return text;
    };

    {
        // The enclosing block ends the Renderer's life before SDL_DestroyRenderer is called on the
        // SDL renderer it was given.
        Renderer renderer(sdl, p.fonts, p.config().assetDir);
        renderer.preload(options.preload);
        const Uint64 freq = SDL_GetPerformanceFrequency();
        const Uint64 frameTicks = freq / 30;
        // The clock starts after the pictures are preloaded, so loading counts neither as lateness
        // nor in the frame rate printed at exit.
        Uint64 next = SDL_GetPerformanceCounter();
        const Uint64 started = next;
        std::vector<FrameTime> workMs;       // per frame
        std::vector<std::string> workScene;  // the scene on show in that frame
        int stickX = 0;  // -1, 0, +1: the stick's side, so crossing the dead zone presses once
        std::set<std::string> fieldKeys;  // keys whose press went to a text field
        bool running = true;
        // A quit requested during a frame is seen here on the next pass, so that frame is still
        // drawn and presented.
        while (running && !p.device.quitRequested()) {
            const Uint64 frameStart = SDL_GetPerformanceCounter();
            int winW = 0, winH = 0, outW = 0, outH = 0;
            SDL_GetWindowSize(window, &winW, &winH);
            SDL_GetRendererOutputSize(sdl, &outW, &outH);
            // Two fits of the same logical screen: this one is in window coordinates, for input,
            // while the next line uses output pixels, the measure for drawing. On a high DPI
            // display their scales differ, and mixing them would put touches in the wrong place.
            Letterbox box = Letterbox::fit(winW, winH);
            p.web.setPixelScale(Letterbox::fit(outW, outH).scale);
            SDL_Event ev;
            // The queue is emptied before the frame runs, so everything that has arrived by now
            // reaches this frame.
            while (SDL_PollEvent(&ev)) {
                Letterbox::Point at;
                switch (ev.type) {
                    case SDL_QUIT:
                        running = false;
                        break;
                    case SDL_MOUSEBUTTONDOWN:
                    case SDL_MOUSEBUTTONUP: {
                        bool down = ev.type == SDL_MOUSEBUTTONDOWN;
                        if (ev.button.button == SDL_BUTTON_X1) {
                            p.input.pushKey("mouseback", down);
                        } else if (ev.button.button == SDL_BUTTON_LEFT) {
                            at = box.toLogical(ev.button.x, ev.button.y);
                            p.input.pushTouch(kMouseFinger, down ? Phase::Began : Phase::Ended,
                                              at.x, at.y);
                        }
                        break;
                    }
                    case SDL_MOUSEWHEEL: {
                        // Over a dialog or the activity indicator the page stays put.
                        if (p.alerts.visible() || p.device.activityIndicator()) break;
                        int mx = 0, my = 0;
                        // The pointer's position is asked for separately, then converted like a
                        // click so that the page under it can be found.
                        SDL_GetMouseState(&mx, &my);
                        at = box.toLogical(mx, my);
                        double dy = ev.wheel.preciseY;
                        // With the system's reversed scrolling SDL flips the sign and says so;
                        // turning it back gives one meaning to the direction everywhere.
                        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
                        p.web.wheel(at.x, at.y, dy);
                        break;
                    }
                    case SDL_MOUSEMOTION:
                        // Movement without the left button held is no touch, so hovering sends
                        // nothing.
                        if (ev.motion.state & SDL_BUTTON_LMASK) {
                            at = box.toLogical(ev.motion.x, ev.motion.y);
                            p.input.pushTouch(kMouseFinger, Phase::Moved, at.x, at.y);
                        }
                        break;
                    case SDL_FINGERDOWN:
                    case SDL_FINGERUP:
                    case SDL_FINGERMOTION: {
                        // Finger positions come normalised to the window.
                        at = box.toLogical(ev.tfinger.x * winW, ev.tfinger.y * winH);
                        Phase ph = ev.type == SDL_FINGERDOWN ? Phase::Began
                                   : ev.type == SDL_FINGERUP ? Phase::Ended
                                                             : Phase::Moved;
                        // The remainder keeps SDL's 64-bit finger ids small: id 1000 leaves 1 and
                        // becomes finger 2.
                        int id = kFingerBase + static_cast<int>(ev.tfinger.fingerId % 999);
                        p.input.pushTouch(id, ph, at.x, at.y);
                        break;
                    }
                    case SDL_TEXTINPUT:
                        p.fields.typeText(ev.text.text);
                        break;
                    case SDL_TEXTEDITING:
                        p.fields.setComposition(ev.edit.text);
                        break;
                    case SDL_TEXTEDITING_EXT:
                        // For this long form of the event SDL allocates the text and leaves
                        // freeing it to the receiver, once the field has been given it.
                        p.fields.setComposition(ev.editExt.text ? ev.editExt.text : "");
                        SDL_free(ev.editExt.text);
                        break;
                    case SDL_KEYDOWN:
                    case SDL_KEYUP: {
                        bool down = ev.type == SDL_KEYDOWN;
                        std::string name = keyName(ev.key.keysym.sym);
                        // Field keys go to the field at once, in order with the typed text;
                        // a held Backspace repeats there.
                        bool ctrl = (ev.key.keysym.mod & KMOD_CTRL) != 0;
                        // A release follows its press. If a field took the press, the release is
                        // swallowed here even when focus has moved since, so the game never sees a
                        // release without a press. A key pressed before a field got focus still
                        // releases to the game. This comes before the repeat check because fields
                        // do want repeats.
                        if (down ? p.fields.focused() && p.fields.key(name, true, ctrl)
                                 : fieldKeys.erase(name) > 0) {
                            if (down) fieldKeys.insert(name);
                            break;
                        }
                        // The game gets one press for a held key, however long it is held.
                        if (ev.key.repeat) break;
                        // Both the press and the release of F11 stop here; only the press toggles.
                        if (ev.key.keysym.sym == SDLK_F11) {
                            if (down) {
                                bool full =
                                    SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                                SDL_SetWindowFullscreen(window,
                                                        full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                            }
                            break;
                        }
                        p.input.pushKey(name, down, ctrl);
                        break;
                    }
                    case SDL_CONTROLLERDEVICEADDED:
                        // SDL also sends this event for pads already connected at the start. Here
                        // "which" is a device index, valid only for opening, so the pad is stored
                        // under its instance id.
                        if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which))
                            pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                        break;
                    case SDL_CONTROLLERDEVICEREMOVED:
                        // On removal "which" is the instance id, the key used in the table. A pad
                        // that was never opened is not found and is ignored.
                        if (auto it = pads.find(ev.cdevice.which); it != pads.end()) {
                            SDL_GameControllerClose(it->second);
                            pads.erase(it);
                        }
                        break;
                    case SDL_CONTROLLERBUTTONDOWN:
                    case SDL_CONTROLLERBUTTONUP:
                        if (const char* name = padName(ev.cbutton.button))
                            p.input.pushKey(name, ev.type == SDL_CONTROLLERBUTTONDOWN);
                        break;
                    case SDL_CONTROLLERAXISMOTION:
                        if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                            int side = ev.caxis.value < -kStickDeadZone  ? -1
                                       : ev.caxis.value > kStickDeadZone ? 1
                                                                         : 0;
                            // Only a change of side sends keys, and the old side is released
                            // before the new one is pressed. Going from -20000 to 20000 in one
                            // step sends "left" up, then "right" down; a further move to 25000
                            // sends nothing.
                            if (side != stickX) {
                                if (stickX) p.input.pushKey(stickX < 0 ? "left" : "right", false);
                                if (side) p.input.pushKey(side < 0 ? "left" : "right", true);
                                stickX = side;
                            }
                        }
                        break;
                    default:
                        break;
                }
            }
            // Leaves at once when the window was closed, without running another frame.
            if (!running) break;
            if (options.beforeFrame) options.beforeFrame();
            p.frame();
            renderer.draw(p.display, p.display.stage().handle(), outW, outH);
            Uint64 drawn = SDL_GetPerformanceCounter();
            SDL_RenderPresent(sdl);
            if (options.printStats) {
                auto ms = [&](Uint64 ticks) { return double(ticks) * 1000.0 / double(freq); };
                // Work runs from the top of the loop to the end of drawing, beforeFrame included;
                // the sleep below is in neither figure.
                workMs.push_back({ms(drawn - frameStart), ms(SDL_GetPerformanceCounter() - drawn)});
                // Grows in step with workMs, so the same index in both lists means the same frame.
                workScene.push_back(p.scenes.current());
            }

            // Frame-locked: the game runs 30 frames a second of virtual time; when the machine
            // falls behind it slows down rather than skipping simulation.
            next += frameTicks;
            // The due time advances by whole frames, so a sleep rounded down to milliseconds does
            // not build up drift. A short delay is made good by frames without sleep. Once more
            // than five frames late, about 167 ms, the schedule restarts from now, so a long stall
            // is not followed by a burst of fast frames.
            Uint64 now = SDL_GetPerformanceCounter();
            if (now < next) {
                SDL_Delay(static_cast<Uint32>((next - now) * 1000 / freq));
            } else if (now - next > frameTicks * 5) {
                next = now;
            }
        }
        if (options.printStats && !workMs.empty()) {
            // Wall time includes the sleeps, so on a machine that keeps up the rate comes out near
            // 30.
            double wall = double(SDL_GetPerformanceCounter() - started) / double(freq);
            std::fprintf(stderr, "brimble: %zu frames in %.2f s (%.1f a second)\n", workMs.size(),
                         wall, double(workMs.size()) / wall);
            printWork("all scenes", workMs);
            std::map<std::string, std::vector<FrameTime>> byScene;
            for (size_t i = 0; i < workMs.size(); ++i) byScene[workScene[i]].push_back(workMs[i]);
            for (auto& [name, ms] : byScene) printWork(name, ms);
        }
        renderer.clearCaches();
    }
    // The platform outlives this call, while the pads and the window do not, so the callbacks go
    // before anything they use is closed.
    p.device.hooks = {};
    p.fields.onTextInput = nullptr;
    p.fields.clipboard = nullptr;
    // Pads, renderer and window are released before SDL_Quit shuts down the subsystems they belong
    // to.
    for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace brimble::platform
