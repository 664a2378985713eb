// The profile and the settings: the input is written as scores.json and as settings.json in a
// fresh data folder, and the game starts on them as a launch would: the settings read, start-up
// (defaults written, the profile saved), then every screen that reads the profile, the race's
// build and its first frames among them. The saved profile must read back whole.
#include <filesystem>
#include <limits>

#include "headless.h"
#include "platform/savebox.h"
#include "race/game.h"
#include "shell/scenenames.h"
#include "shell/startup.h"

namespace {

using namespace brimble;
namespace fs = std::filesystem;

// The screens that read the profile, in an order a player could visit them.
constexpr const char* kScreens[] = {scene::selecttrack,  scene::raceoptions, scene::shop,
                                    scene::paint,        scene::info,        scene::multi,
                                    scene::selecttrack2, scene::game};

size_t keptAside(const fs::path& folder) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One game for the whole run, started once; each input is a launch's profile and settings.
    static fuzz::HeadlessGame hg(fuzz::freshFolder("first"), fuzz::offlineSettings());
    static const bool started = (hg.start(), true);
    (void)started;

    const fs::path folder = fuzz::freshFolder("data");
    const std::string text = fuzz::asText(data, size);
    fuzz::writeFile(folder / "scores.json", text);
    fuzz::writeFile(folder / "settings.json", text);

    // The settings as the command line reads them; the harness keeps the game off the network.
    shell::Settings settings = shell::Settings::load(folder / "settings.json");
    shell::Settings offline = fuzz::offlineSettings();
    settings.GameServerBase = offline.GameServerBase;
    settings.MoreGamesUrl = offline.MoreGamesUrl;
    settings.SocialUrl = offline.SocialUrl;
    settings.WebUrl = offline.WebUrl;
    hg.game.settings = settings;

    // The profile as a launch opens it, and start-up's part in it: the missing rows written,
    // the box saved.
    hg.pf.saves = platform::SaveStore(folder);
    platform::SaveBox& profile = hg.game.profile();
    hg.pf.random.seed(1234);
    shell::writeProfileDefaults(profile, hg.pf.random);
    profile.save();

    for (const char* screen : kScreens) {
        hg.open(screen);
        if (hg.pf.scenes.current() == scene::game) hg.driver.frames(3);
    }
    hg.open(scene::menu);
    hg.forgetAudio();

    // What the game saved reads back as a profile, never as a file to keep aside.
    const size_t aside = keptAside(folder);
    platform::SaveBox reread(folder / "scores.json", "scores");
    fuzz::check(keptAside(folder) == aside);
    fuzz::check(!reread.values().empty());
    return 0;
}
