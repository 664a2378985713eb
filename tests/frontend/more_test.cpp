// The scene "more": the store links of the page, the load error, the back button's half
// second, the back key, and the page address that follows the game server.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frontend/more.h"
#include "shell/scenenames.h"
#include "support/localserver.h"
#include "support/testgame.h"

namespace brimble::frontend {
namespace {

using platform::WebAnswer;

constexpr double kFadeMs = 400;  // the scene cross-fade, with a frame to spare
// One frame at 30 per second, about 33.3 ms; the tests use it to look just before and just after a
// moment.
constexpr double kFrameMs = 1000.0 / 30;
constexpr const char* kMessage =
    "Oops! Cannot load the page.\nPlease make sure you have\na active data connection";
// The "Get it" button of the first game on the server's page, as the popup lays it out.
constexpr struct { double x, y; } kBrimbleGetIt{206, 167};
constexpr const char* kNobody = "http://127.0.0.1:1";  // nothing listens there

TEST(More, AStoreLinkNamesTheStorePageOfThePrefixAndTheName) {
    struct Case {
        const char* address;
        std::optional<std::string> page;
    } cases[] = {
        {"quorva:brimble/", "market://details?id=games.brimble.brimble"},
        {"quorva:tinytanks/", "market://details?id=games.brimble.tinytanks"},
        {"quorva://x/", "market://details?id=games.brimble.//x"},
        {"quorva:a/", "market://details?id=games.brimble.a"},
        {"quorva:/", "market://details?id=games.brimble."},  // eight characters: no name
        {"quorva", "market://details?id=games.brimble."},
        {"http://127.0.0.1:8080/quorva:brimble/", std::nullopt},
        {"Quorva:brimble/", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storePageFor(c.address, "games.brimble."), c.page) << c.address;
}

// "more" just built over the menu, its page asked of `server`.
struct More {
    test::TestGame t;
    platform::Driver& d = t.driver();

    explicit More(const std::string& server) {
        // Set before the scene is built, because the page is asked for during the build.
        t.game().settings.GameServerBase = server;
        t.start();
        t.game().gotoScene(scene::more);
        // After this single frame the popup is already open, and it counts towards the times
        // measured in the tests.
        d.frames(1);  // built
    }
    const std::string& scene() { return t.pf().scenes.current(); }
    bool popupOpen() { return t.pf().web.isOpen(); }
    // The cast is to a reference, so it throws std::bad_cast when another scene is current.
    MoreScene& screen() { return dynamic_cast<MoreScene&>(*t.pf().scenes.currentScene()); }
    // The message is part of the scene from the start, with alpha 0. Its text must match kMessage
    // exactly, since the lookup result is dereferenced unchecked.
    double messageAlpha() { return d.findByText(kMessage)->alpha; }
};

TEST(More, TheHandlerOpensStoreLinksInTheSystemAndLetsThePopupLoadTheRest) {
    test::LocalServer server;
    More m(server.url());
    // Taken from the settings, so the expected addresses follow a change of the prefix.
    const std::string prefix = m.t.game().settings.PackagePrefix;
    struct Case {
        const char* address;
        std::vector<std::string> opened;
    } cases[] = {
        {"quorva:skyhop/", {"market://details?id=" + prefix + "skyhop"}},
        {"quorva:/", {"market://details?id=" + prefix}},
        {"http://127.0.0.1:8080/quorva:skyhop/", {}},
        {"http://127.0.0.1:8080/apps/android.asp?game=brimble", {}},
    };
    for (const Case& c : cases) {
        // The list of opened addresses grows over the rows, so each row compares just the part
        // behind this mark: the second row starts at 1.
        const size_t before = m.t.pf().device.openedUrls().size();
        // Store links and ordinary addresses get the same answer; what tells them apart is whether
        // the system was asked to open something.
        EXPECT_EQ(m.screen().onAddress({.url = c.address}), WebAnswer::StayOpen) << c.address;
        std::vector<std::string> opened(m.t.pf().device.openedUrls().begin() + before,
                                        m.t.pf().device.openedUrls().end());
        EXPECT_EQ(opened, c.opened) << c.address;
    }
    EXPECT_EQ(m.messageAlpha(), 0);
}

TEST(More, AStoreLinkTappedOnTheServersPageOpensItsStorePageAndThePageStays) {
    test::LocalServer server;
    More m(server.url());
    m.d.waitMs(kFadeMs);
    ASSERT_TRUE(m.popupOpen());
    std::vector<std::string> hrefs;
    for (const auto& l : m.t.pf().web.links()) hrefs.push_back(l.href);
    // Checks that the page carries the link before tapping by position, so a changed page fails
    // here and not with a puzzling result of the tap.
    ASSERT_NE(std::find(hrefs.begin(), hrefs.end(), "quorva:brimble/"), hrefs.end());
    m.d.tap(kBrimbleGetIt.x, kBrimbleGetIt.y);
    m.d.waitMs(kFadeMs);
    EXPECT_EQ(m.t.pf().device.openedUrls(),
              std::vector<std::string>{"market://details?id=" + m.t.game().settings.PackagePrefix +
                                       "brimble"});
    EXPECT_TRUE(m.popupOpen());
    EXPECT_EQ(m.messageAlpha(), 0);
}

TEST(More, ALoadErrorClosesThePopupAndFadesTheMessageInAfterHalfASecond) {
    More m(kNobody);
    // Gives the connection up to 30 frames, about a second, to fail. The loop ends in the frame
    // that closes the popup, so the half second below is counted from there.
    for (int i = 0; i < 30 && m.popupOpen(); ++i) m.d.frames(1);
    ASSERT_FALSE(m.popupOpen());
    // About 467 ms after the close the message must still be hidden. Two frames on, at about 533
    // ms, it has begun to show, and at about 1033 ms it is fully there.
    m.d.waitMs(500 - kFrameMs);
    EXPECT_EQ(m.messageAlpha(), 0);
    m.d.waitMs(2 * kFrameMs);
    EXPECT_GT(m.messageAlpha(), 0);
    EXPECT_LT(m.messageAlpha(), 1);
    m.d.waitMs(500);
    EXPECT_EQ(m.messageAlpha(), 1);
    EXPECT_EQ(m.scene(), scene::more);
}

TEST(More, TheBackButtonTakesTapsOnlyAfterHalfASecond) {
    More m(kNobody);
    // With the frame from the constructor this makes 400 ms since the build, still inside the half
    // second, so the tap is ignored. After the next wait about 800 ms have passed and the same tap
    // works.
    m.d.waitMs(400 - kFrameMs);
    m.d.tap(30, 160);
    m.d.waitMs(kFadeMs);
    EXPECT_EQ(m.scene(), scene::more);
    m.d.tap(30, 160);
    m.d.waitMs(kFadeMs);
    EXPECT_EQ(m.scene(), scene::menu);
}

TEST(More, TheBackKeyWorksAtOnceAndClosesThePopupFirst) {
    test::LocalServer server;
    More m(server.url());
    // No further wait here: the key is pressed one frame after the build, when the back button
    // would not yet take a tap.
    ASSERT_TRUE(m.popupOpen());
    m.d.press("escape");
    // The popup has to be gone as soon as the key is handled, ahead of the change of scene.
    EXPECT_FALSE(m.popupOpen());
    m.d.waitMs(kFadeMs);
    EXPECT_EQ(m.scene(), scene::menu);
}

// More enters the scene from the menu, so this test takes the way through "info" itself; the key
// does not lead back to where the player came from.
TEST(More, TheBackKeyLeadsToTheMenuAlsoWhenEnteredFromInfo) {
    test::TestGame t;
    t.game().settings.GameServerBase = kNobody;
    t.openScreen(scene::info);
    ASSERT_TRUE(t.driver().tapOn(t.driver().findByImage("images/butmore.png")));
    t.driver().waitMs(kFadeMs);
    ASSERT_EQ(t.pf().scenes.current(), scene::more);
    t.driver().press("escape");
    t.driver().waitMs(kFadeMs);
    EXPECT_EQ(t.pf().scenes.current(), scene::menu);
}

// The page the popup asks for: the game server's own, wherever the server is, unless the
// settings name another.
TEST(More, ThePageFollowsTheGameServerUnlessTheSettingsNameOne) {
    // Lowest to highest: the built-in server, the server from the settings file, the server given
    // at launch, and a MoreGamesUrl, which wins even when a server is given as well.
    struct Case {
        const char* settings;
        const char* server;  // as --server gives it; "" for none
        const char* page;
    } cases[] = {
        {"{}", "", "http://127.0.0.1:8080/apps/android.asp?game=brimble"},
        {R"({"GameServerBase": "http://games.example:9000"})", "",
         "http://games.example:9000/apps/android.asp?game=brimble"},
        {"{}", "http://127.0.0.1:1", "http://127.0.0.1:1/apps/android.asp?game=brimble"},
        {R"({"GameServerBase": "http://games.example:9000", "MoreGamesUrl": "http://other.example/more"})",
         "http://127.0.0.1:1", "http://other.example/more"},
    };
    for (const Case& c : cases) {
        test::TempDir data;
        std::ofstream(data.path() / "settings.json") << c.settings;
        shell::Settings s = shell::Settings::load(data.path() / "settings.json");
        // The server is replaced after loading, so the page has to be put together when asked for
        // and not while the file is read.
        if (*c.server) s.GameServerBase = c.server;
        EXPECT_EQ(s.moreGamesUrl(), c.page) << c.settings << " " << c.server;
    }
    // The rows above test the settings alone; this part confirms that the scene really asks for
    // that page.
    More m(kNobody);
    ASSERT_FALSE(m.t.pf().http.sent().empty());
    // The last request is taken, as start-up may have sent others before the scene was opened.
    EXPECT_EQ(m.t.pf().http.sent().back().url,
              std::string(kNobody) + "/apps/android.asp?game=brimble");
}

}  // namespace
}  // namespace brimble::frontend
