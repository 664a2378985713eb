// Every scene of the game by the name the scene manager knows it under, in one place, so a
// move to a scene is a name the compiler checks. A name that is not an identifier ("300rule")
// takes the nearest one that is.
#pragma once

namespace brimble::scene {

// Shell and race.
inline constexpr const char* ad = "ad";
inline constexpr const char* loadrace = "loadrace";
inline constexpr const char* loadrace2 = "loadrace2";
inline constexpr const char* game = "game";
inline constexpr const char* game2 = "game2";

// Single-player front end.
inline constexpr const char* menu = "menu";
inline constexpr const char* selecttrack = "selecttrack";
inline constexpr const char* raceoptions = "raceoptions";
inline constexpr const char* raceover = "raceover";
inline constexpr const char* shop = "shop";
inline constexpr const char* paint = "paint";
inline constexpr const char* info = "info";
inline constexpr const char* more = "more";

// Online play.
inline constexpr const char* multi = "multi";
inline constexpr const char* signup = "signup";
inline constexpr const char* signup2 = "signup2";
inline constexpr const char* update = "update";
inline constexpr const char* downloadrace = "downloadrace";
inline constexpr const char* searchrace = "searchrace";
inline constexpr const char* download = "download";
inline constexpr const char* selecttrack2 = "selecttrack2";
inline constexpr const char* upload = "upload";
inline constexpr const char* upload2 = "upload2";
inline constexpr const char* uploadcomplete = "uploadcomplete";
inline constexpr const char* uploadcomplete2 = "uploadcomplete2";
inline constexpr const char* uploaderror = "uploaderror";
inline constexpr const char* uploaderror2 = "uploaderror2";
inline constexpr const char* rule300 = "300rule";
inline constexpr const char* rule300_2 = "300rule2";
inline constexpr const char* raceover2 = "raceover2";

}  // namespace brimble::scene
