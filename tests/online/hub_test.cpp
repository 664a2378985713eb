// The scene "multi": where every control leads and what it stores, the user name line, and the
// garage round trip that shows the new balance, kart and paint.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/savebox.h"
#include "race/painthue.h"
#include "shell/scenenames.h"
#include "support/testgame.h"

namespace brimble::online {
namespace {

using platform::Obj;
using Profile = test::TestGame::Profile;

const Profile kAccount = {{"UserID", 7}, {"UserName", "Speedy"}, {"Session", 1}};

struct Hub {
    test::TestGame t;
    platform::Driver& d = t.driver();

    explicit Hub(const Profile& profile = kAccount) {
        // The lists behind the hub ask the server on entry: here nobody answers.
        t.game().settings.GameServerBase = "http://127.0.0.1:1";
        t.openScreen(scene::multi, profile);
    }
    void tap(const char* image) { ASSERT_TRUE(d.tapOn(d.findByImage(image))) << image; }
    std::string scene() { return t.pf().scenes.current(); }
    // What the next launch would read.
    double saved(const char* key) {
        platform::SaveBox box(t.dataDir() / "scores.json", "scores");
        auto v = box.get(key);
        return v ? v->numberOr(-1) : -1;
    }
    Obj kart() {
        for (Obj o : d.all())
            if (o->kind == platform::Kind::Sprite) return o;
        return {};
    }
    std::string kartFrame() { return kart()->sheet->sequences[kart()->sequence].name; }
};

TEST(Hub, EveryControlLeadsToItsSceneAndOnlyTheRaceButtonsStoreTheSession) {
    struct Case {
        const char* control;  // a picture, or "back key"
        const char* to;
        double session;  // as saved when the next scene is shown
        bool fromShop;
    } cases[] = {
        {"images/butcreate.png", scene::selecttrack2, shell::OnlineCreate, false},
        {"images/butdownload.png", scene::downloadrace, shell::OnlineChallenge, false},
        {"images/butsearch.png", scene::searchrace, shell::OnlineChallenge, false},
        {"images/butshop.png", scene::shop, 1, true},
        {"images/butupdate.png", scene::update, 1, false},
        {"images/butbacksmall.png", scene::menu, 1, false},
        {"back key", scene::menu, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Hub h;
        if (std::string(c.control) == "back key")
            h.d.press("escape");
        else
            h.tap(c.control);
        h.d.waitMs(400);
        EXPECT_EQ(h.scene(), c.to);
        EXPECT_EQ(h.saved("Session"), c.session);
        EXPECT_EQ(h.t.game().g.GoFromShop,
                  c.fromShop ? std::optional<std::string>(scene::multi) : std::nullopt);
    }
}

TEST(Hub, TheNameLineShowsTheStoredNameEvenWhenEmpty) {
    for (const char* name : {"Speedy", ""}) {
        Hub h({{"UserID", 7}, {"UserName", name}});
        EXPECT_TRUE(h.d.findByText(std::string("Username: ") + name)) << h.d.dump();
    }
}

TEST(Hub, BackFromTheGarageShowsTheNewBalanceKartAndPaint) {
    Hub h({{"UserID", 7},
           {"UserName", "Speedy"},
           {"Coins", 20000},
           {"CurrentKart", 1},
           {"PaintJob1", 2},
           {"PaintJob3", 4}});
    EXPECT_EQ(h.kartFrame(), "1");
    EXPECT_EQ(h.kart()->hue, race::PaintHue(1, 2));

    h.tap("images/butshop.png");
    h.d.waitMs(400);
    // Two steps right to kart 3 (9,950 coins); buying it puts it in use.
    for (int i = 0; i < 2; ++i) {
        h.tap("images/butright.png");
        h.d.waitMs(500);
    }
    h.tap("images/butbuykart.png");
    h.tap("images/butbacksmall.png");
    h.d.waitMs(400);

    ASSERT_EQ(h.scene(), scene::multi);
    EXPECT_TRUE(h.d.findByText("10,050"));
    EXPECT_EQ(h.kartFrame(), "3");
    EXPECT_EQ(h.kart()->hue, race::PaintHue(3, 4));
    EXPECT_NEAR(h.kart()->xScale, 0.15, 1e-9);
}

}  // namespace
}  // namespace brimble::online
