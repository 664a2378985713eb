#include "platform/platform.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace brimble::platform {

namespace fs = std::filesystem;

fs::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "brimble";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "brimble";
    return fs::current_path() / "brimble-data";
}

namespace {
bool inside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    const fs::path rest = path.lexically_relative(root);
    return !rest.empty() && *rest.begin() != "..";
}
}  // namespace

// An installed game (<prefix>/bin/brimble) reads <prefix>/share/brimble, from whatever folder it
// is started. The build's asset folder serves only programs inside the build tree: an installed
// game must never quietly depend on the tree it was built in.
fs::path defaultAssetDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::path(BRIMBLE_ASSET_DIR);
    const fs::path bin = exe.parent_path();
    if (fs::path beside = bin / "assets"; fs::is_directory(beside, ec)) return beside;
    const fs::path installed = (bin / BRIMBLE_SHARE_FROM_BIN).lexically_normal();
    if (fs::is_directory(installed / "images", ec)) return installed;
    if (inside(exe, BRIMBLE_BUILD_DIR)) return fs::path(BRIMBLE_ASSET_DIR);
    // Without its pictures the game would run with blank screens: say why.
    std::fprintf(stderr, "brimble: no pictures in %s (give the asset folder with --assets)\n",
                 installed.c_str());
    return installed;
}

namespace {
std::unique_ptr<Audio> makeAudio(const PlatformConfig& c) {
    if (c.headless) return std::make_unique<SilentAudio>(c.assetDir);
    return makeOpenAlAudio(c.assetDir);
}
}  // namespace

Platform::Platform(PlatformConfig config)
    : timeline(display),
      input(display),
      physics(display),
      scenes(display, timeline, input),
      saves(config.dataDir),
      audio(makeAudio(config)),
      overlay_(display.newGroup(display.stage())),
      fields(display, overlay_),
      web(display, overlay_, http),
      alerts(display, overlay_),
      device(display, overlay_, config.dataDir),
      config_(std::move(config)) {
    display.setMetrics(&fonts);
    // Made before any alert, so every alert draws above it.
    gameServiceLayer_ = display.newGroup(overlay_);
    std::error_code ec;
    fs::create_directories(config_.dataDir, ec);
    if (config_.seed) device.fixClock(static_cast<int64_t>(*config_.seed));
    // A scripted run sees every reply in the frame after its request, whatever the network.
    http.setWaitForReplies(config_.headless);
    input.setTouchRoot([this] { return touchRoot(); });
    scenes.addOnDiscard([this](Owner owner) {
        physics.dropOwner(owner);
        audio->dropOwner(owner);
        alerts.dropOwner(owner);
        http.dropOwner(owner);
        fields.dropOwner(owner);
        web.dropOwner(owner);
    });
    fields.onFocusChange = [this](bool focused) { input.setTextFocus(focused); };
    input.setKeyFilter([this](const KeyEvent& e) {
        // The release of a key whose press went to a dialog or a field belongs to it too.
        if (e.phase == "up" && swallowed_.erase(e.keyName)) return true;
        if (!alerts.visible() && gameService && gameService->showing()) {
            // The service's screen, like a dialog, closes on the back key and keeps the rest.
            if (e.phase == "down") swallowed_.insert(e.keyName);
            if (e.keyName == "back" && e.phase == "down") gameService->closeLeaderboards();
            return true;
        }
        if (!alerts.visible()) {
            // With a field focused, Backspace still has its desktop name (it is not "back").
            bool field = fields.focused() && fields.key(e.keyName, e.phase == "down", e.ctrl);
            if (field && e.phase == "down") swallowed_.insert(e.keyName);
            return field;
        }
        // A dialog takes the back key as "cancel" and keeps every key from the screen below.
        if (e.phase == "down") swallowed_.insert(e.keyName);
        if (e.keyName == "back" && e.phase == "down") alerts.answer(0);
        return true;
    });
    input.setUnhandledKey([this](const KeyEvent& e) {
        // The device closes the application on an unhandled back press.
        if (e.keyName == "back" && e.phase == "down") device.quit();
    });
}

Platform::~Platform() {
    // Scenes first: their unloadMe and owned work may still reach the services.
    scenes.shutdown();
}

void Platform::setRoot(Obj root) {
    root_ = root;
    display.insert(display.stage(), root);
    display.toFront(overlay_);  // the overlay stays above whatever the game draws
}

Handle Platform::touchRoot() const {
    if (alerts.visible()) return alerts.touchRoot();
    if (gameService && gameService->showing()) return gameService->touchRoot();
    if (device.activityIndicator()) return {};
    // While scenes cross-fade only the incoming one takes touches; the one being left must
    // not start another move.
    if (scenes.fading()) return scenes.touchRoot();
    return display.stageHandle();
}

void Platform::frame() {
    timeline.advanceClock();
    input.dispatch();
    timeline.runTimers();
    timeline.runTweens();
    timeline.runEnterFrame();
    physics.step(kFrameMs);
    http.step();
    if (gameService) gameService->step();
    scenes.step();
    audio->update(kFrameMs);
    device.step(timeline.now());
    fields.step(timeline.now());
    web.step();
    display.advanceSprites(timeline.now());
}

}  // namespace brimble::platform
