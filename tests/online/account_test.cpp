// The account screens against the real game server: the sign-up on the first visit online, the
// cleaning and storing of a typed name, names taken in another case, and the failures (no
// server, the server's rate limits) with where they lead and that they store nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/protocol.h"
#include "platform/savebox.h"
#include "shell/helpers.h"
#include "shell/scenenames.h"
#include "support/localserver.h"
#include "support/testgame.h"

namespace brimble::online {
namespace {

using platform::Obj;
using Profile = test::TestGame::Profile;

constexpr const char* kUpdate = "images/butupdatesmall.png";
constexpr const char* kConnectFailed =
    "Error trying to connect. Please check your connection and try again.";
constexpr const char* kUpdateFailed =
    "Error trying to update username. Please check your connection and try again.";
constexpr const char* kTakenMessage =
    "The Username has already been used, please select a different Username.";

// One player's game on the server given; each has a data folder of its own.
struct Player {
    test::LocalServer& server;
    test::TestGame t;
    platform::Driver& d = t.driver();

    explicit Player(test::LocalServer& server) : server(server) {
        t.game().settings.GameServerBase = server.url();
    }

    // A first launch, then the menu's online button, as a new player finds it.
    void goOnline() {
        t.start();
        d.waitMs(1600);  // the menu's entry slide
        ASSERT_TRUE(d.tapOn(d.findByImage("images/butmulti.png")));
        d.waitMs(400);
    }
    void open(const char* scene, const Profile& profile = {}) { t.openScreen(scene, profile); }

    std::string scene() { return t.pf().scenes.current(); }
    std::string fieldText() { return t.pf().fields.text(t.field()); }
    void type(const std::string& name) {
        t.pf().fields.setText(t.field(), "");
        t.pf().fields.focus(t.field());
        t.pf().fields.typeText(name);
    }
    // The update tap; the reply is handled within the frame of the tap.
    void update() { ASSERT_TRUE(d.tapOn(d.findByImage(kUpdate))) << d.dump(); }

    // What the profile holds, and what the next launch would read.
    platform::Value key(const char* k) { return t.game().profile().get(k).value_or("(none)"); }
    platform::Value saved(const char* k) {
        platform::SaveBox box(t.dataDir() / "scores.json", "scores");
        return box.get(k).value_or("(none)");
    }
    double userId() { return key("UserID").numberOr(-1); }
};

// Sends `times` requests of the player's own client straight to the endpoint, so that the
// screen's next one is over the server's allowance.
void burn(Player& p, const char* file, const std::string& body, int times) {
    for (int i = 0; i < times; ++i) {
        p.t.pf().http.post(endpoint(p.t.game().settings, file), body, [](auto&) {});
        p.d.frames(1);
    }
}

TEST(Account, TheFirstVisitOnlineSignsUpAndStoresTheAccountAtOnce) {
    test::LocalServer server;
    Player p(server);
    p.goOnline();
    ASSERT_EQ(p.scene(), scene::signup);

    EXPECT_GT(p.userId(), 0);
    std::string name = p.key("UserName").text();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(p.saved("UserID"), p.key("UserID"));
    EXPECT_EQ(p.saved("UserName"), p.key("UserName"));
    EXPECT_EQ(p.fieldText(), name);
    EXPECT_EQ(p.d.findByImage(kUpdate)->alpha, 1);
    EXPECT_FALSE(p.t.pf().device.activityIndicator());

    // Leaving without a name keeps the account: the next visit goes straight to the hub.
    p.d.press("escape");
    p.d.waitMs(1600);
    EXPECT_EQ(p.scene(), scene::menu);
    EXPECT_EQ(p.t.field(), 0u) << "the field goes with the screen";
    ASSERT_TRUE(p.d.tapOn(p.d.findByImage("images/butmulti.png")));
    p.d.waitMs(400);
    EXPECT_EQ(p.scene(), scene::multi);
    EXPECT_TRUE(p.d.findByText("Username: " + name));
}

TEST(Account, ATypedNameIsSentAndStoredCleanedWithItsSpaces) {
    test::LocalServer server;
    Player p(server);
    p.goOnline();
    // Spaces at the ends are sent as typed and refused by the server: shown as a taken name.
    p.type(" Speedy Sam ");
    p.update();
    EXPECT_EQ(p.t.pf().http.sent().back().body,
              "userid=" + shell::numText(p.userId()) + "&game=User&username= Speedy Sam ");
    EXPECT_EQ(p.t.alertTitle(), "Username Taken");
    p.t.pf().alerts.answer(1);
    p.d.waitMs(400);

    p.type("Sp,ee'dy/  \"Sam\"&");
    // The keyboard's done key only closes the keyboard.
    const size_t sent = p.t.pf().http.sent().size();
    p.d.press("return");
    EXPECT_EQ(p.t.pf().fields.focused(), 0u);
    EXPECT_EQ(p.t.pf().http.sent().size(), sent);
    p.update();

    EXPECT_EQ(p.t.pf().http.sent().back().body,
              "userid=" + shell::numText(p.userId()) + "&game=User&username=Speedy  Sam");
    EXPECT_EQ(p.key("UserName"), "Speedy  Sam");
    EXPECT_EQ(p.saved("UserName"), "Speedy  Sam");
    EXPECT_EQ(p.t.field(), 0u) << "removed before the scene changes";
    p.d.waitMs(400);
    EXPECT_EQ(p.scene(), scene::multi);
    EXPECT_TRUE(p.d.findByText("Username: Speedy  Sam"));
    EXPECT_FALSE(p.t.pf().alerts.visible());
}

TEST(Account, ANameTakenInAnyCaseIsRefusedAndTheSecondSignUpGoesOnToTheUpload) {
    test::LocalServer server;
    Player first(server);
    first.goOnline();
    first.type("Speedy");
    first.update();
    ASSERT_EQ(first.key("UserName"), "Speedy");

    Player second(server);
    second.open(scene::signup2);
    std::string serverName = second.key("UserName").text();
    second.type("sPEEDY,");
    second.update();
    EXPECT_EQ(second.t.alertTitle(), "Username Taken");
    EXPECT_EQ(second.t.alertMessage(), kTakenMessage);
    EXPECT_EQ(second.fieldText(), "sPEEDY,") << "the field keeps what was typed";
    EXPECT_EQ(second.key("UserName"), serverName);
    EXPECT_EQ(second.saved("UserName"), serverName);
    EXPECT_FALSE(second.t.pf().device.activityIndicator());
    second.t.pf().alerts.answer(1);
    second.d.waitMs(400);
    EXPECT_EQ(second.scene(), scene::signup2);

    // An empty name is one the server cannot take: refused the same way, the name kept.
    second.type("&&,,");
    second.update();
    EXPECT_EQ(second.t.alertTitle(), "Username Taken");
    EXPECT_EQ(second.key("UserName"), serverName);
    second.t.pf().alerts.answer(1);

    second.type("Speedy2");
    second.update();
    EXPECT_EQ(second.key("UserName"), "Speedy2");
    EXPECT_EQ(second.scene(), scene::upload2) << "the race that waited for an account is next";
}

TEST(Account, WithoutAServerTheSignUpEndsOnTheMenuAndANameChangeStays) {
    test::LocalServer server;
    Player p(server);
    server.stop();
    p.goOnline();
    EXPECT_EQ(p.t.alertTitle(), "Network Error");
    EXPECT_EQ(p.t.alertMessage(), kConnectFailed);
    EXPECT_EQ(p.t.pf().alerts.top()->buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(p.scene(), scene::menu);
    EXPECT_EQ(p.userId(), 0);
    EXPECT_EQ(p.saved("UserID").numberOr(-1), 0);
    EXPECT_EQ(p.t.field(), 0u);
    EXPECT_FALSE(p.t.pf().device.activityIndicator());

    Player q(server);
    q.open(scene::update, {{"UserID", 7}, {"UserName", "Speedy"}});
    q.type("Speedy Sam");
    q.update();
    EXPECT_EQ(q.t.alertTitle(), "Network Error");
    EXPECT_EQ(q.t.alertMessage(), kUpdateFailed);
    q.t.pf().alerts.answer(1);
    q.d.waitMs(400);
    EXPECT_EQ(q.scene(), scene::update);
    EXPECT_EQ(q.fieldText(), "Speedy Sam");
    EXPECT_EQ(q.key("UserName"), "Speedy");
}

TEST(Account, OverTheServersRateLimitNothingIsStoredAndNoNameReadsAsTaken) {
    test::LocalServer server({.rateLimits = true});
    // Ten sign-ups at once are the allowance.
    Player p(server);
    p.t.start();
    burn(p, kSignUp, "userid=0&game=User", 10);
    p.t.game().gotoScene(scene::signup);
    p.d.waitMs(400);
    EXPECT_EQ(p.t.alertTitle(), "Network Error");
    EXPECT_EQ(p.t.alertMessage(), kConnectFailed);
    EXPECT_EQ(p.scene(), scene::menu);
    EXPECT_EQ(p.userId(), 0);
    EXPECT_EQ(p.saved("UserID").numberOr(-1), 0);

    // Twenty name changes at once; refused attempts count too.
    test::LocalServer other({.rateLimits = true});
    Player q(other);
    q.open(scene::signup);
    const platform::Value account = q.key("UserID"), name = q.key("UserName");
    ASSERT_GT(q.userId(), 0);
    burn(q, kUpdateName, "userid=1&game=User&username=x", 20);
    q.type("Speedy");
    q.update();
    EXPECT_EQ(q.t.alertTitle(), "Network Error");
    EXPECT_EQ(q.t.alertMessage(), kUpdateFailed);
    EXPECT_EQ(q.key("UserName"), name);
    EXPECT_EQ(q.saved("UserName"), name);
    EXPECT_EQ(q.key("UserID"), account);
    q.t.pf().alerts.answer(1);
    q.d.waitMs(400);
    EXPECT_EQ(q.scene(), scene::signup);
    EXPECT_EQ(q.fieldText(), "Speedy");
}

TEST(Account, BackLeavesWithoutTouchingTheName) {
    test::LocalServer server;
    struct Case {
        const char* screen;
        const char* to;
    } cases[] = {{scene::update, scene::multi}, {scene::signup2, scene::menu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Player p(server);
        p.open(c.screen, {{"UserID", 0}, {"UserName", ""}});
        const platform::Value name = p.key("UserName");
        p.type("Typed But Not Sent");
        const size_t sent = p.t.pf().http.sent().size();
        ASSERT_TRUE(p.d.tapOn(p.d.findByImage("images/butbacksmall.png")));
        p.d.waitMs(400);
        EXPECT_EQ(p.scene(), c.to);
        EXPECT_EQ(p.t.field(), 0u);
        EXPECT_EQ(p.key("UserName"), name);
        EXPECT_EQ(p.t.pf().http.sent().size(), sent);
    }
}

}  // namespace
}  // namespace brimble::online
