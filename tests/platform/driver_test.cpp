// Scripted sessions: every action of the script language, and malformed lines named.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include "support/testgame.h"

namespace brimble::platform {
namespace {

// A headless platform with one pad and a key handler that write what reaches them to the log. The
// members are built in order, each from the one before: folder, platform, driver.
struct Scripted {
    test::TempDir dir;
    Platform p{PlatformConfig{.headless = true, .dataDir = dir.path(), .seed = 1}};
    Driver drive{p};
    std::vector<std::string> log;
    Scripted() {
        // Centred on (100, 100), so it covers 75 to 125 both ways; the script's points are chosen
        // around that.
        Obj pad =
            p.display.newRect(p.display.stage(), {.x = 100, .y = 100, .width = 50, .height = 50});
        pad->onTouch = [this](const TouchEvent& e) {
            log.push_back(e.phase == Phase::Began   ? "began"
                          : e.phase == Phase::Ended ? "ended"
                                                    : "moved");
            return true;
        };
        pad->onTap = [this](const TapEvent&) {
            log.push_back("tap");
            return true;
        };
        p.input.setKeyHandler([this](const KeyEvent& e) {
            log.push_back(e.keyName + " " + e.phase);
            return true;
        });
    }
};

TEST(Script, ReplaysEveryActionInOrder) {
    Scripted s;
    std::string shot = (s.dir.path() / "shot.png").string();
    std::string error;
    ASSERT_TRUE(
        s.drive.runScript("# a session\n"
                          "wait 500\n"
                          "\n"
                          "tap 100 100\n"
                          "touch 100 100 began\n"
                          "touch 110 100 moved\n"
                          "touch 300 300 ended\n"
                          "key escape down\n"
                          "key volumeUp up\n"
                          "screenshot " +
                              shot + "\n",
                          error))
        << error;
    // The tap action gives the first three entries. The later touch begins and moves on the pad
    // but ends at (300, 300), off it, so there is neither an "ended" nor a second tap. The escape
    // key arrives under the name "back".
    EXPECT_EQ(s.log, (std::vector<std::string>{"began", "ended", "tap", "began", "moved",
                                               "back down", "volumeUp up"}));
    // At least, not exactly: the wait alone accounts for 500 ms, and other actions may let time
    // pass too.
    EXPECT_GE(s.p.timeline.now(), 500);
    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 960);
    EXPECT_EQ(png->h, 640);
    SDL_FreeSurface(png);
}

TEST(Script, AMalformedLineStopsTheScriptAndIsNamed) {
    // The second text only has to occur somewhere in the error. Lines count from 1, and the number
    // with twenty nines is too large for 64 bits yet must be reported as over the limit.
    struct Case {
        const char* script;
        const char* mention;
    } cases[] = {{"wait\n", "line 1"},
                 {"wait 10\ntap 1\n", "line 2"},
                 {"touch 1 2 sideways\n", "began, moved or ended"},
                 {"key back pressed\n", "key NAME down|up"},
                 {"jump 1 2\n", "unknown action"},
                 {"wait -5\n", "wait MS"},
                 {"tap 1 2 3\n", "tap X Y"},
                 {"wait 99999999999999999999\n", "at most 3600000 ms"},
                 {"wait 10\nkey Left down\n", "line 2: key names are lower case: left"},
                 {"key LEFT down\n", "lower case: left"},
                 {"key nosuchkey down\n", "unknown key \"nosuchkey\" (known: back, menu"}};
    for (const Case& c : cases) {
        // A new session for each script, so nothing done before one bad line carries over to the
        // next.
        Scripted s;
        std::string error;
        EXPECT_FALSE(s.drive.runScript(c.script, error)) << c.script;
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace brimble::platform
