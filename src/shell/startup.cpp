/*
 * Brings the game from launch to its first scene and holds the table of values a new profile
 * starts with. startUp fills the globals, seeds the random generator, loads the sounds, and has
 * writeProfileDefaults fill the gaps in the profile before saving it. Only then does it route the
 * keys and open the menu. The table is built once and also tells profile.cpp which keys the game
 * knows, so a new key belongs in a row here.
 */
#include "shell/startup.h"
#include "shell/scenenames.h"

namespace brimble::shell {

namespace {

// Both start values equal the upper limit and fallback of the reading rules in profile.cpp. Keep
// the two files in step: a larger value here would fall outside the range there.
constexpr double kNoLapTime = 100000;
constexpr double kNoRaceTime = 1000000;
constexpr int kTracks = 8;
constexpr int kKarts = 9;

// File order is load order; the music is the one stream.
struct SoundFile {
    // A pointer to a member of Sounds, so one loop in startUp can fill every slot from this table.
    platform::Sound Sounds::*slot;
    const char* file;
    bool stream;
};
constexpr SoundFile kSoundFiles[] = {
    {&Sounds::EngineSound, "engine.wav", false},
    {&Sounds::EngineStart, "enginestart.mp3", false},
    {&Sounds::bgmusic, "music.wav", true},
    {&Sounds::SkidSound, "skid.mp3", false},
    {&Sounds::CrashSound, "crash.mp3", false},
    {&Sounds::HighSound, "highbeep.mp3", false},
    {&Sounds::LowSound, "lowbeep.mp3", false},
    {&Sounds::BeepSound, "beep.mp3", false},
    {&Sounds::chachingSound, "caching.mp3", false},
};

// Numbering starts at 1, so family("Stats", 4, 0) gives Stats1 to Stats4, all with the same value.
std::vector<ProfileDefault> family(const std::string& name, int count, Value value) {
    std::vector<ProfileDefault> out;
    for (int i = 1; i <= count; ++i) out.push_back({name + std::to_string(i), value});
    return out;
}

ProfileRow single(const std::string& key, Value value) {
    return {key, {{key, value}}};
}

std::vector<ProfileRow> buildRows() {
    std::vector<ProfileRow> rows;
    rows.push_back(single("SuperKart", false));

    // The 0 in these entries is never stored: the flag makes writeProfileDefaults draw a number
    // for each kart instead.
    ProfileRow paint{"PaintJob1", {}};
    for (int k = 1; k <= kKarts; ++k)
        paint.keys.push_back({"PaintJob" + std::to_string(k), 0, /*randomPaintJob=*/true});
    rows.push_back(paint);

    rows.push_back({"FastestLap1", family("FastestLap", kTracks, kNoLapTime)});
    // The finishing counts hang on the online counts' key, not on one of their own.
    rows.push_back({"StatsMulti1", family("Stats", 4, 0)});
    rows.push_back({"StatsMulti1", family("StatsMulti", 2, 0)});

    // One trigger covers all 48 keys, 6 families for each of 8 tracks.
    ProfileRow times{"MyTimesC1", {}};
    for (int t = 1; t <= kTracks; ++t) {
        for (const char* fam :
             {"MyTimesC", "MyTimesB", "MyTimesA", "OnlineTimesC", "OnlineTimesB", "OnlineTimesA"})
            times.keys.push_back({fam + std::to_string(t), kNoRaceTime});
    }
    rows.push_back(times);

    rows.push_back({"TrackWins1", family("TrackWins", kTracks, false)});
    rows.push_back(single("Engines", 1));
    rows.push_back(single("Tyress", 1));
    rows.push_back(single("SoundOn", true));
    rows.push_back(single("VibeOn", true));
    rows.push_back(single("Coins", 1000));
    rows.push_back(single("Nitro", 1));
    rows.push_back(single("Tyres", 1));
    rows.push_back(single("Engine", 1));
    rows.push_back(single("Session", 1));
    rows.push_back(single("CurrentTrack", 1));
    rows.push_back(single("GhostMode", false));
    rows.push_back(single("GhostModeMulti", true));
    rows.push_back(single("NumLaps", 5));
    rows.push_back(single("NumLapsMulti", 5));
    // The two share a trigger, so a missing UserID also sets UserName back to empty.
    rows.push_back({"UserID", {{"UserID", 0}, {"UserName", std::string()}}});

    ProfileRow karts{"Kart1", {}};
    // Kart1 and Kart2 start true, Kart3 to Kart9 false.
    for (int k = 1; k <= kKarts; ++k) karts.keys.push_back({"Kart" + std::to_string(k), k <= 2});
    karts.keys.push_back({"CurrentKart", 1});
    rows.push_back(karts);

    // These keys differ from the TrackWins family above by one letter; the two families have
    // separate triggers.
    rows.push_back({"TrackWin1", family("TrackWin", kTracks, false)});
    return rows;
}

}  // namespace

const std::vector<ProfileRow>& profileRows() {
    static const std::vector<ProfileRow> rows = buildRows();
    return rows;
}

int writeProfileDefaults(platform::SaveBox& profile, platform::Random& random) {
    // Every trigger is read before anything is written: rows sharing a trigger all see it.
    const auto& rows = profileRows();
    std::vector<bool> missing;
    for (const auto& row : rows) missing.push_back(!profile.has(row.trigger));
    int stored = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A key missing from a skipped row stays missing; if it is numeric, readProfileNumber
        // gives its fallback.
        if (!missing[i]) continue;
        // Keys that already exist are overwritten too: without StatsMulti1, stored Stats1 to
        // Stats4 go back to 0. Changing a row's trigger can therefore reset players' values.
        for (const auto& d : rows[i].keys) {
            profile.set(d.key, d.randomPaintJob ? Value(random.range(1, 5)) : d.value);
            ++stored;
        }
    }
    return stored;
}

bool onKeyEvent(Game& game, const platform::KeyEvent& event) {
    if (event.keyName == "back") {
        // Other phases of the key are swallowed without acting, so a press and its release run
        // backFunc once.
        if (event.phase == "down") game.g.backFunc();
        return true;
    }
    if (event.keyName == "menu") return true;
    return false;
}

void startUp(Game& game) {
    auto& pf = game.pf;
    Globals& g = game.g;

    pf.device.setStatusBarHidden(true);
    Obj root = pf.display.newGroup(pf.display.stage());
    pf.setRoot(root);
    pf.device.setMultitouch(true);
    g.GoogleInit = false;
    g.IsAndroid = true;
    g.TrackID = 1;
    // The audio service always lets the race set the pitch of a playing source, so the
    // low-level audio switch needs nothing here.

    g.OpGame.clear();
    g.OpGame2.clear();
    g.OpGame3.clear();
    g.OpGame4.clear();
    g.OpKart2 = 2;
    g.OpKart3 = 3;
    g.OpKart4 = 4;
    g.Path2.clear();
    g.Path3.clear();
    g.Path4.clear();
    g.FinalPosition = 4;
    g.FinalTime = 300;
    g.BestLap = 200;
    g.NewRecord = false;
    g.OtherCar = 2;
    g.SideID = 1;

    // Seeding must come before writeProfileDefaults, which draws the paint jobs from this
    // generator.
    pf.random.seed(static_cast<uint64_t>(pf.device.clockSeconds()));
    (void)pf.random.range(0, 255);
    g.WriteFile = false;

    for (const SoundFile& s : kSoundFiles)
        game.sounds.*s.slot = s.stream ? pf.audio->loadStream(s.file) : pf.audio->loadSound(s.file);

    // A run killed mid-race leaves its unfinished recording beside the last whole race.
    platform::removeStaleTemp(game.raceFile());
    platform::SaveBox& profile = game.profile();
    writeProfileDefaults(profile, pf.random);
    g.SceneToGo = scene::menu;
    // Saving after the defaults keeps the drawn paint jobs: the next launch finds PaintJob1 and
    // does not draw again.
    profile.save();

    // Cleared before the move to the menu, so that a back action set by that scene is not wiped.
    g.backFunc.clear();
    // The handler holds game by reference, so game must outlive it.
    pf.input.setKeyHandler([&game](const platform::KeyEvent& e) { return onKeyEvent(game, e); });
    pf.display.insert(root, pf.scenes.view());
    pf.scenes.gotoScene(scene::menu);
}

}  // namespace brimble::shell
