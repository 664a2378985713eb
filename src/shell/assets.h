// The game's asset list: every picture and sound the game loads, by the name it loads it
// under, with the picture's size. The build's asset generator draws exactly this list and the
// asset tests check the generated folder against it, so a name is added here first.
//
// Rules: names are paths under the asset folder ("images/coin.png", "engine.wav"). Plain
// pictures are stored at `scale` file pixels per logical unit (UI art at twice its logical size,
// so it stays crisp in a large window); the game draws them at their logical size. Image sheets
// are stored at scale 1, because a sheet's frame size in the file is also the frame's drawn
// size; they are drawn scaled down in play, which keeps them sharp. Plain data, no SDL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brimble::shell {

struct ImageAsset {
    std::string name;
    int width = 0, height = 0;  // logical size (for a sheet: the whole sheet)
    int scale = 2;              // file pixels per logical unit
    // Sheets: frame size in file pixels and frame count, frames left to right, then top to
    // bottom. All 0 for a plain picture.
    int frameWidth = 0, frameHeight = 0, frames = 0;

    int pixelWidth() const { return width * scale; }
    int pixelHeight() const { return height * scale; }
    bool isSheet() const { return frames > 0; }
};

struct SoundAsset {
    const char* name;
    bool loops;  // played as a seamless loop (the engine, the music)
};

constexpr int kAssetTracks = 8;
constexpr int kAssetKarts = 9;
constexpr int kTrackTiles = 16;
constexpr int kTileSize = 500;  // logical size of one track tile

// Every picture, in a stable order (menu and shared art, race art, per-track art).
const std::vector<ImageAsset>& gameImages();
// The nine sounds in the order start-up loads them.
const std::vector<SoundAsset>& gameSounds();
// The entry of `name`, or nullptr when the game loads no picture by that name.
const ImageAsset* findImage(std::string_view name);

// The name of track 1..8, as its title picture shows it and the leaderboards list it.
const char* trackName(int track);

// "images/track3/images/track_07.jpg" for track 3, tile 7 (tiles 1..16, rows of four).
std::string trackTileName(int track, int tile);

}  // namespace brimble::shell
