// The scene "info": its pictures, the social page opened in the system, the way to the
// more-games screen, and back to the menu by button and key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/scenenames.h"
#include "support/testgame.h"

namespace brimble::frontend {
namespace {

constexpr double kFadeMs = 400;  // the scene cross-fade, with a frame to spare

struct Info {
    // Declared ahead of d, whose initialiser calls t.driver(); members are set up in this order,
    // so swapping the two would use t before it exists.
    test::TestGame t;
    platform::Driver& d = t.driver();

    // The balance is seeded here for all tests of the file; the first one looks for it again as
    // "1,234".
    Info() { t.openScreen(scene::info, {{"Coins", 1234}}); }
    const std::string& scene() { return t.pf().scenes.current(); }
    // ASSERT_TRUE returns from this helper alone. A missing picture marks the test as failed, but
    // the test body runs on after the call.
    void tap(const char* image) {
        ASSERT_TRUE(d.tapOn(d.findByImage(image))) << image << " is not on show\n" << d.dump();
    }
};

TEST(Info, ShowsTheTitleTheTextAndTheCoinBalance) {
    Info s;
    struct Spot {
        const char* image;
        double x, y, width, height;
    };
    for (const Spot& p : std::vector<Spot>{{"images/info.png", 240, 70, 240, 45},
                                           {"images/butfacebook.png", 440, 120, 40, 40},
                                           {"images/butmore.png", 440, 175, 40, 40},
                                           {"images/infotext.png", 205, 190, 400, 250},
                                           {"images/butbacksmall.png", 30, 70, 40, 40}}) {
        platform::Obj o = s.d.findByImage(p.image);
        ASSERT_TRUE(o) << p.image;
        double x, y;
        s.d.screenPos(o, x, y);
        // The comparison is exact, without tolerance, so a picture half a unit off its place
        // fails.
        EXPECT_EQ(x, p.x) << p.image;
        EXPECT_EQ(y, p.y) << p.image;
        EXPECT_EQ(o->width, p.width) << p.image;
        EXPECT_EQ(o->height, p.height) << p.image;
    }
    EXPECT_TRUE(s.d.findByText("1,234")) << s.d.dump();
}

TEST(Info, TheSocialButtonOpensTheMakersPageAndStaysHere) {
    Info s;
    // Set after the constructor has opened the scene, so the test passes only if the address is
    // read at the tap and not while the scene is built.
    s.t.game().settings.SocialUrl = "https://social.example/brimble";
    s.tap("images/butfacebook.png");
    // Waits out a whole cross-fade so that an unwanted change of scene would show in the check
    // below.
    s.d.waitMs(kFadeMs);
    EXPECT_EQ(s.t.pf().device.openedUrls(),
              std::vector<std::string>{"https://social.example/brimble"});
    EXPECT_EQ(s.scene(), scene::info);
}

TEST(Info, TheMoreGamesButtonLeadsToMore) {
    Info s;
    s.tap("images/butmore.png");
    s.d.waitMs(kFadeMs);
    EXPECT_EQ(s.scene(), scene::more);
}

TEST(Info, TheBackButtonAndTheBackKeyLeadToTheMenu) {
    // Each way back gets its own Info, because the first pass ends in the menu.
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "back button");
        Info s;
        if (key)
            s.d.press("escape");
        else
            s.tap("images/butbacksmall.png");
        s.d.waitMs(kFadeMs);
        EXPECT_EQ(s.scene(), scene::menu);
    }
}

}  // namespace
}  // namespace brimble::frontend
