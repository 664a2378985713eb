/*
 * Builds the tables of pictures and sounds and answers lookups in them. buildImages runs once, on
 * the first call of gameImages, and fills the list through add, addAll and addSheet, which differ
 * in how they set scale and frames. findImage searches that same list, so its pointers lead into
 * storage that lasts for the whole run. Track names and tile paths come from small functions of
 * their own.
 */
#include "shell/assets.h"

#include <cstdio>

namespace brimble::shell {

namespace {

// Track tiles are photographs of the ground the karts drive on: twice the logical size keeps
// them sharp under the race camera in a large window.
constexpr int kTileScale = 2;

// A size in logical units; for addSheet it is one frame, whose units are also file pixels because
// sheets have scale 1.
struct Size {
    int w, h;
};

constexpr Size kButton{200, 40};
constexpr Size kSmallButton{100, 40};
constexpr Size kIcon{40, 40};
constexpr Size kTitle{240, 45};
constexpr Size kTabHeading{300, 30};
constexpr Size kEffect{32, 40};

// Leaves scale at the struct's default of 2, so a 200 x 40 button is a file of 400 x 80 pixels.
// The name must be the full path under the asset folder.
void add(std::vector<ImageAsset>& out, std::string name, Size s) {
    out.push_back({.name = std::move(name), .width = s.w, .height = s.h});
}

// Takes bare file names and puts the images/ folder in front, unlike add and addSheet, which
// expect it in the name.
void addAll(std::vector<ImageAsset>& out, std::initializer_list<const char*> names, Size s) {
    for (const char* n : names) add(out, std::string("images/") + n, s);
}

// The sheet's size is worked out from its grid: 4 columns and 3 rows of 200 x 200 frames make 800
// x 600. The frame count is passed separately and not checked against the grid, so keep the two in
// step.
void addSheet(std::vector<ImageAsset>& out, std::string name, int columns, int rows, Size frame,
              int frames) {
    out.push_back({.name = std::move(name),
                   .width = columns * frame.w,
                   .height = rows * frame.h,
                   .scale = 1,
                   .frameWidth = frame.w,
                   .frameHeight = frame.h,
                   .frames = frames});
}

// The order of the calls is the order of the list. Names are not checked for duplicates, and
// findImage would return the first of two equal ones.
std::vector<ImageAsset> buildImages() {
    std::vector<ImageAsset> v;
    // Menus and the screens around them.
    add(v, "images/menubg.jpg", {600, 400});
    add(v, "images/title.png", {600, 400});
    add(v, "images/loading.png", {200, 50});
    addAll(v, {"butsingle.png",      "butmulti.png",     "butshop.png",    "butsoundon.png",
               "butsoundoff.png",    "butvibeon.png",    "butvibeoff.png", "butpractice.png",
               "butrace.png",        "butback.png",      "butstart.png",   "butstartpractice.png",
               "butstartcreate.png", "butraceagain.png", "butmenu.png",    "butupload.png",
               "butcreate.png",      "butdownload.png",  "butsearch.png",  "butupdate.png",
               "butemail.png",       "buttry.png",       "butcontinue.png"},
           kButton);
    addAll(v,
           {"butsettings.png", "butinfo.png", "butmore.png", "butrateit.png", "butstats.png",
            "butfacebook.png", "butbacksmall.png", "butleft.png", "butright.png", "butup.png",
            "butup2.png", "butdown.png", "butdown2.png", "trackbg2.png", "loadingc.png"},
           kIcon);
    addAll(v,
           {"butprev.png", "butnext.png", "butcontinuesmall.png", "butupgrade.png",
            "butbuykart.png", "butuse.png", "selected.png", "butpaint.png", "current.png",
            "butpaintnow.png", "butback2.png"},
           kSmallButton);
    addAll(v,
           {"info.png", "selecttrack.png", "raceoptions.png", "titleresult.png", "pracover.png",
            "titleshop.png", "titlepaint.png", "friendtitle.png", "titlesetup.png"},
           kTitle);
    addAll(v, {"karttext.png", "nitrotext.png", "enginetext.png", "tyretext.png"}, kTabHeading);
    addAll(v,
           {"butsolid.png", "butghost.png", "butlaps3.png", "butlaps5.png", "butlaps7.png",
            "butsearcher.png"},
           {90, 40});
    add(v, "images/coin.png", {30, 30});
    add(v, "images/moneybg.png", {150, 30});
    add(v, "images/infotext.png", {400, 250});
    add(v, "images/prizes.png", {90, 25});
    for (int p = 1; p <= 4; ++p) add(v, "images/" + std::to_string(p) + ".png", {25, 25});
    add(v, "images/yourkart.png", {150, 25});
    // Both loops over karts follow kAssetKarts, so raising it calls for a stats picture and two
    // sheets for each added kart.
    for (int k = 1; k <= kAssetKarts; ++k)
        add(v, "images/stats" + std::to_string(k) + ".png", {70, 70});
    add(v, "images/bg1.png", {200, 120});
    add(v, "images/bg2.png", {200, 120});
    for (int p = 1; p <= 4; ++p) add(v, "images/cup" + std::to_string(p) + ".png", {80, 80});
    for (int t = 1; t <= 4; ++t) add(v, "images/shop" + std::to_string(t) + ".png", {150, 45});
    for (int l = 1; l <= 5; ++l) add(v, "images/circ" + std::to_string(l) + ".png", {30, 30});
    addAll(v, {"nitros.png", "padlock.png", "pause.png"}, {30, 30});
    addAll(v, {"engine.png", "tyre.png"}, {20, 20});
    add(v, "images/upgrade.png", {25, 25});
    add(v, "images/win.png", {300, 30});
    add(v, "images/butupdatesmall.png", {80, 40});
    add(v, "images/updatetext.png", {400, 90});
    add(v, "images/leaderboard.png", {140, 25});
    add(v, "images/search.png", {300, 45});
    add(v, "images/upload.png", {300, 45});
    add(v, "images/send.png", {400, 50});
    add(v, "images/rule.png", {400, 150});
    addAll(v, {"downloading.png", "uploading.png", "error.png"}, {200, 60});

    // The race: karts, effects, head-up display.
    for (int k = 1; k <= kAssetKarts; ++k) {
        // Five frames of 100 x 160 in one row, the same numbers that kartSheet in the race gives
        // its sheets. Change them in both places, or the frames will be cut wrongly.
        addSheet(v, "images/kart" + std::to_string(k) + ".png", 5, 1, {100, 160}, 5);
        addSheet(v, "images/kart" + std::to_string(k) + "b.png", 5, 1, {100, 160}, 5);
    }
    addSheet(v, "images/karts.png", 4, 3, {200, 200}, 12);
    addSheet(v, "images/sparks.png", 3, 1, {100, 200}, 3);
    addSheet(v, "images/nitro.png", 2, 1, {50, 50}, 2);
    add(v, "images/startfinish.png", {30, 150});
    add(v, "images/bridge.png", {140, 300});
    add(v, "images/target.png", {100, 100});
    addAll(v, {"skidmark.png", "smoke.png", "dirt.png", "dirt2.png", "turbo.png"}, kEffect);
    addAll(v, {"leftbut.png", "rightbut.png"}, {250, 250});
    add(v, "images/nitrobut.png", {240, 70});
    addAll(v, {"lightred.png", "lightgreen.png"}, {50, 50});
    addAll(v, {"carmap.png", "carmap2.png"}, {10, 10});

    // Per track: carousel icon, name, minimap and the sixteen ground tiles.
    for (int t = 1; t <= kAssetTracks; ++t) {
        std::string base = "images/track" + std::to_string(t);
        add(v, base + "icon.png", {150, 150});
        add(v, base + "title.png", {90, 25});
        add(v, base + "map.png", {50, 50});
        for (int n = 1; n <= kTrackTiles; ++n)
            v.push_back({.name = trackTileName(t, n),
                         .width = kTileSize,
                         .height = kTileSize,
                         .scale = kTileScale});
    }
    return v;
}

}  // namespace

// The local static is built on the first call and never changed afterwards, so references and
// pointers into it stay valid.
const std::vector<ImageAsset>& gameImages() {
    static const std::vector<ImageAsset> images = buildImages();
    return images;
}

// The flag marks the sounds that loop: the engine and the music. Order counts, as start-up loads
// them in this sequence.
const std::vector<SoundAsset>& gameSounds() {
    static const std::vector<SoundAsset> sounds = {
        {"engine.wav", true},   {"enginestart.mp3", false}, {"music.wav", true},
        {"skid.mp3", false},    {"crash.mp3", false},       {"highbeep.mp3", false},
        {"lowbeep.mp3", false}, {"beep.mp3", false},        {"caching.mp3", false},
    };
    return sounds;
}

// Compares whole names one after another, so the folder and the extension must be given exactly.
const ImageAsset* findImage(std::string_view name) {
    for (const auto& a : gameImages())
        if (a.name == name) return &a;
    return nullptr;
}

// Tracks count from 1 and the array from 0. A number outside 1 to 8, such as 0 or 9, gives an
// empty text instead of reading past the array.
const char* trackName(int track) {
    static constexpr const char* kNames[kAssetTracks] = {
        "Clover Meadow", "Metro Loop",  "River Bend",     "Pinewood Lakes",
        "Sunny Park",    "Misty Marsh", "Granite Quarry", "Dusty Canyon"};
    return track >= 1 && track <= kAssetTracks ? kNames[track - 1] : "";
}

// The tile number is padded to two digits, so tile 7 becomes track_07. buildWorld forms the same
// path by itself, so a change to the pattern must be made there too. Neither number is checked for
// range.
std::string trackTileName(int track, int tile) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "images/track%d/images/track_%02d.jpg", track, tile);
    return buf;
}

}  // namespace brimble::shell
