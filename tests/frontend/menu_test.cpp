// The scene "menu": the entry slide, the two panels, the toggles, the routes and the exit
// question.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/savebox.h"
#include "shell/scenenames.h"
#include "support/testgame.h"

namespace brimble::frontend {
namespace {

using platform::Obj;

// Long enough for a slide to end; tests that want to catch objects on their way wait a fraction of
// it.
constexpr double kSlideMs = 1500;
constexpr double kFadeMs = 400;  // the scene cross-fade, with a frame to spare

// Logical spots of the controls once the entry slide has ended.
struct Spot {
    double x, y;
};
// Three of these spots serve twice: a tap at 120, 280 reaches the shop in the closed menu and the
// back button of an open panel. What a tap does therefore depends on which slide has ended.
constexpr Spot kSingle{120, 160}, kOnline{120, 220}, kShop{120, 280}, kSettings{260, 280},
    kInfo{320, 280}, kStats{380, 280}, kMore{440, 280}, kRate{440, 220};
// An open panel's buttons, top to bottom.
constexpr Spot kPanelTop{120, 160}, kPanelMiddle{120, 220}, kPanelBack{120, 280};

struct Rest {
    const char* image;
    Spot at;
};
// Where the moving objects stand while no panel is open.
const std::vector<Rest> kClosed = {
    {"images/butsingle.png", kSingle},      {"images/butmulti.png", kOnline},
    {"images/butshop.png", kShop},          {"images/butsettings.png", kSettings},
    {"images/coin.png", {30, 270}},         {"images/butrace.png", {120, 480}},
    {"images/butpractice.png", {120, 540}}, {"images/butsoundon.png", {120, 480}},
    {"images/butvibeoff.png", {120, 540}},  {"images/butback.png", {120, 600}},
};

// Writes the profile to disk before the game exists, so that the game loads it as it would at a
// launch. The stream is a temporary and closes at the end of its statement, so the file is
// complete on return. The directory must outlive the game that gets these options.
test::TestGameOptions startingFrom(const test::TempDir& data, const std::string& scores) {
    std::ofstream(data.path() / "scores.json") << scores;
    return {.dataDir = data.path(), .testSounds = true};
}

// The menu as start-up builds it from the given profile, its entry slide over.
struct Menu {
    // Must stay ahead of t: the constructor hands the directory to t's options, and in reverse
    // order of destruction the game goes before its directory does.
    test::TempDir data;
    test::TestGame t;
    platform::Driver& d = t.driver();

    explicit Menu(const std::string& scores = "{}") : t(startingFrom(data, scores)) {
        t.start();
        // Fade and slide add up to 1900 ms. The sign-in chain of the menu has also finished by
        // then, which the leaderboards tests below rely on.
        d.waitMs(kFadeMs + kSlideMs);
    }
    void tap(Spot s) { d.tap(s.x, s.y); }
    // Waits until the panel has come to rest, since its buttons can be tapped at the panel spots
    // only then.
    void openPanel(Spot opener) {
        tap(opener);
        d.waitMs(kSlideMs);
    }
    const std::string& scene() { return t.pf().scenes.current(); }
    // The picture must exist, because the result is dereferenced unchecked. Hidden pictures are
    // found as well, with an alpha of 0.
    double alpha(const char* image) { return d.findByImage(image)->alpha; }
    // What the saved file holds, read as the next launch would.
    std::optional<platform::Value> saved(const std::string& key) {
        // Opens the file anew for each question, so a value changed in memory but not saved is not
        // seen here.
        return platform::SaveBox(data.path() / "scores.json", "scores").get(key);
    }
    std::vector<platform::AudioCall> plays() {
        std::vector<platform::AudioCall> out;
        for (const auto& c : t.audio().log())
            if (c.op == "play") out.push_back(c);
        return out;
    }
    // Compares without tolerance: a slide has to end exactly on its target, and being nearly there
    // counts as not there.
    bool at(const char* image, Spot s) {
        double x, y;
        d.screenPos(d.findByImage(image), x, y);
        return x == s.x && y == s.y;
    }
};

void expectMenuMusic(const platform::AudioCall& c) {
    EXPECT_EQ(c.file, "music.wav");
    // The same channel on which the tests ask isPlaying(3), so the two checks speak of the same
    // sound.
    EXPECT_EQ(c.channel, 3);
    EXPECT_EQ(c.loops, -1);
    EXPECT_EQ(c.value, 500) << "fade-in";
}

TEST(Menu, TheEntrySlideBringsEveryObjectToItsRest) {
    Menu m;
    // A copy, so that kClosed keeps to the objects that panels move. The four icons and the title
    // are added because the entry slide brings them in too.
    std::vector<Rest> rests = kClosed;
    rests.insert(rests.end(), {{"images/butinfo.png", kInfo},
                               {"images/butstats.png", kStats},
                               {"images/butmore.png", kMore},
                               {"images/butrateit.png", kRate},
                               {"images/title.png", {225, 160}}});
    for (const Rest& r : rests) EXPECT_TRUE(m.at(r.image, r.at)) << r.image << "\n" << m.d.dump();
    EXPECT_EQ(m.alpha("images/title.png"), 1);
}

TEST(Menu, BuildStartsTheMusicOnlyWhileSoundIsOn) {
    for (bool sound : {true, false}) {
        Menu m(sound ? R"({"SoundOn": true})" : R"({"SoundOn": false})");
        auto plays = m.plays();
        ASSERT_EQ(plays.size(), sound ? 1u : 0u) << "SoundOn " << sound;
        if (sound) expectMenuMusic(plays[0]);
        EXPECT_EQ(m.t.audio().isPlaying(3), sound);
        // The off picture stays in the scene in both states and is switched by its alpha alone.
        EXPECT_EQ(m.alpha("images/butsoundoff.png"), sound ? 0 : 1);
    }
}

TEST(Menu, TheTogglesFlipStoreAndSaveTheirSetting) {
    struct Case {
        const char* key;
        bool before;
        Spot toggle;  // in the open settings panel
        const char* offPicture;
        bool stopsAudio, startsMusic;
        int vibrations;
    };
    // The setting is flipped from both sides. Sound going off stops the audio, sound coming on
    // starts the music, and vibration coming on shakes once as a sample; vibration going off does
    // none of these.
    const Case cases[] = {
        {"SoundOn", true, kPanelTop, "images/butsoundoff.png", true, false, 0},
        {"SoundOn", false, kPanelTop, "images/butsoundoff.png", false, true, 0},
        {"VibeOn", true, kPanelMiddle, "images/butvibeoff.png", false, false, 0},
        {"VibeOn", false, kPanelMiddle, "images/butvibeoff.png", false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.before ? " on" : " off"));
        Menu m(std::string("{\"") + c.key + "\": " + (c.before ? "true" : "false") + "}");
        m.openPanel(kSettings);
        // Building the menu may already have started the music; without this the play would be
        // counted as the toggle's doing.
        m.t.audio().clearLog();

        m.tap(c.toggle);  // lands on the off picture when it shows
        m.d.waitMs(300);

        EXPECT_EQ(m.alpha(c.offPicture), c.before ? 1 : 0);
        // The old value is passed as the fallback, so a toggle that stored nothing reads as
        // unchanged and fails. With SoundOn true before, the fallback is true and the expected
        // answer false.
        EXPECT_EQ(m.t.game().profileBool(c.key, c.before), !c.before);
        EXPECT_EQ(m.saved(c.key), platform::Value(!c.before));
        EXPECT_EQ(m.t.pf().device.vibrations(), c.vibrations);
        const auto& log = m.t.audio().log();
        // Here a stop on channel 0 as the first entry in the log counts as stopping everything.
        // The check further down confirms that channel 3 has gone silent with it.
        bool stoppedAll = !log.empty() && log.front().op == "stop" && log.front().channel == 0;
        EXPECT_EQ(stoppedAll, c.stopsAudio);
        auto plays = m.plays();
        ASSERT_EQ(plays.size(), c.startsMusic ? 1u : 0u);
        if (c.startsMusic) expectMenuMusic(plays[0]);
        if (c.stopsAudio) {
            EXPECT_FALSE(m.t.audio().isPlaying(3));
        }
    }
}

TEST(Menu, TheOnlineButtonGoesBySignUpWithoutAnAccount) {
    struct Case {
        int userId;
        const char* scene;
    };
    // UserID 0 means no account and leads to the sign-up; 7 stands for an existing account.
    for (const Case& c : {Case{0, scene::signup}, Case{7, scene::multi}}) {
        Menu m("{\"UserID\": " + std::to_string(c.userId) + "}");
        m.tap(kOnline);
        // Checked in the frame of the move: the sign-up screen then asks the server at once.
        EXPECT_EQ(m.scene(), c.scene) << "UserID " << c.userId;
    }
}

TEST(Menu, RaceAndPracticeStoreTheSessionBeforeTheTrackSelection) {
    struct Case {
        Spot button;  // in the open single-player panel
        int session;
    };
    for (const Case& c : {Case{kPanelTop, 1}, Case{kPanelMiddle, 2}}) {
        // The profile starts with 4, which neither button stores, so finding 1 or 2 afterwards
        // proves that the tap wrote it.
        Menu m(R"({"Session": 4})");
        m.openPanel(kSingle);
        m.tap(c.button);
        EXPECT_EQ(m.scene(), scene::selecttrack) << "Session " << c.session;
        // Read from the file with no wait after the tap, so the session has to be saved in the tap
        // itself.
        EXPECT_EQ(m.saved("Session"), platform::Value(c.session));
    }
}

TEST(Menu, TheShopButtonTellsTheGarageToComeBackToTheMenu) {
    Menu m;
    m.tap(kShop);
    m.d.waitMs(kFadeMs);
    EXPECT_EQ(m.scene(), scene::shop);
    // The garage can be entered from more than one place, and this field carries the name of the
    // scene to return to.
    EXPECT_EQ(m.t.game().g.GoFromShop, std::optional<std::string>(scene::menu));
}

TEST(Menu, WithAPanelOpenTheInformationIconIsInertAndTheOtherIconsWork) {
    for (Spot opener : {kSingle, kSettings}) {
        SCOPED_TRACE(opener.x == kSingle.x ? "single-player panel" : "settings panel");
        Menu m;
        m.openPanel(opener);

        m.tap(kInfo);
        // Gives an unwanted move to "info" the time to happen before the scene is checked.
        m.d.waitMs(kFadeMs);
        EXPECT_EQ(m.scene(), scene::menu);

        m.tap(kStats);  // signed in by now: the boards come over the menu
        m.d.frames(3);
        EXPECT_TRUE(m.t.pf().gameService->showing());
        // Puts the boards away, so that the next taps are meant for the icons again.
        m.d.press("escape");

        // Opening the store page leaves the scene as it is; the icon that changes the scene
        // therefore comes last.
        m.tap(kRate);
        EXPECT_EQ(m.t.pf().device.openedUrls(),
                  std::vector<std::string>{"market://details?id=" + m.t.game().settings.PackageId});

        m.tap(kMore);
        m.d.waitMs(kFadeMs);
        EXPECT_EQ(m.scene(), scene::more);
    }
}

TEST(Menu, ThePanelBackButtonHandsTheTapsBackToTheMainControls) {
    Menu m;
    m.openPanel(kSettings);
    m.tap(kPanelBack);
    m.d.waitMs(kSlideMs);
    EXPECT_TRUE(m.at("images/butsettings.png", kSettings));
    EXPECT_TRUE(m.at("images/butback.png", {120, 600}));
    // The information icon is the one that an open panel makes inert, so this tap tells whether
    // the main controls are truly back.
    m.tap(kInfo);
    m.d.waitMs(kFadeMs);
    EXPECT_EQ(m.scene(), scene::info);
}

// A slide started while another still runs ends where it would have ended alone.
TEST(Menu, TapsInMidSlideLeaveEveryObjectInItsPlace) {
    Menu m;
    m.openPanel(kSingle);
    m.tap(kPanelBack);
    // Stops 750 ms into the panel's way down, with objects still between their two places.
    m.d.waitMs(kSlideMs / 2);
    // Taps the object and not kSettings, because the button has not reached its spot yet.
    ASSERT_TRUE(m.d.tapOn(m.d.findByImage("images/butsettings.png")));  // on its way back
    m.d.waitMs(kSlideMs * 2 / 3);
    ASSERT_TRUE(m.d.tapOn(m.d.findByImage("images/butback.png")));  // nearly up
    // The second panel was sent back before it had fully risen. After one more slide time all
    // objects must be at their closed places, with no offset left from the interrupted slides.
    m.d.waitMs(kSlideMs);
    for (const Rest& r : kClosed) EXPECT_TRUE(m.at(r.image, r.at)) << r.image << "\n" << m.d.dump();
}

TEST(Menu, APanelOpenedDuringTheEntrySlideStillRisesToItsPlace) {
    test::TempDir data;
    // Built by hand, because Menu's constructor would wait until the entry slide is over.
    test::TestGame t(startingFrom(data, "{}"));
    t.start();
    // 400 + 1000 ms, so 1400 of the 1900 that Menu waits.
    t.driver().waitMs(kFadeMs + kSlideMs * 2 / 3);  // the single-player button is on show
    Obj single = t.driver().findByImage("images/butsingle.png");
    ASSERT_TRUE(t.driver().tapOn(single));
    t.driver().waitMs(kSlideMs);
    // The panel pushes the main controls 400 to the left: 120 - 400 = -280. The entry slide, still
    // running at the tap, must not pull the button back to 120.
    EXPECT_EQ(single->x, kSingle.x - 400);
    EXPECT_EQ(single->y, kSingle.y);
    EXPECT_EQ(t.driver().findByImage("images/butrace.png")->y, kPanelTop.y);
}

TEST(Menu, TheBackKeyAsksBeforeLeavingAndCancelKeepsThePanelOpen) {
    Menu m;
    m.openPanel(kSingle);

    m.d.press("escape");
    const platform::AlertDef* question = m.t.pf().alerts.top();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title, "Exit Game?");
    EXPECT_EQ(question->message, "Are you sure you would like to exit this game?");
    EXPECT_EQ(question->buttons, (std::vector<std::string>{"OK", "Cancel"}));
    // The second button, "Cancel": no quit, and the panel stays up as the checks below show.
    m.t.pf().alerts.answer(2);
    m.d.waitMs(kFadeMs);
    EXPECT_FALSE(m.t.pf().device.quitRequested());
    EXPECT_EQ(m.scene(), scene::menu);
    EXPECT_TRUE(m.at("images/butrace.png", kPanelTop));

    m.d.press("escape");
    m.t.pf().alerts.answer(1);
    // Checked without a wait, so the request has to be made while the answer is handled.
    EXPECT_TRUE(m.t.pf().device.quitRequested());
}

TEST(Menu, TheLeaderboardsIconAsksForALoginUntilSignedIn) {
    struct Case {
        bool googleInit;
        std::optional<std::string> eventLog;
        bool alert;
    };
    // Two things ask for a login: GoogleInit being false, or EventLog standing at "login". An
    // unset EventLog with GoogleInit true, as left by a failed initialisation, passes without an
    // alert.
    const Case cases[] = {
        {false, std::nullopt, true},
        {true, "login", true},
        {true, std::nullopt, false},
        {true, "loadLocalPlayer", false},
    };
    for (const Case& c : cases) {
        Menu m;
        // Overwrites what the start-up chain has left. This works because the constructor has
        // waited for the chain to end; a running chain could write over these values.
        m.t.game().g.GoogleInit = c.googleInit;
        m.t.game().g.EventLog = c.eventLog;
        m.tap(kStats);
        const platform::AlertDef* shown = m.t.pf().alerts.top();
        ASSERT_EQ(shown != nullptr, c.alert)
            << "GoogleInit " << c.googleInit << ", EventLog " << c.eventLog.value_or("unset");
        // The signed-in cases end here, having no alert whose text could be compared.
        if (!shown) continue;
        EXPECT_EQ(shown->title, "Login Required!");
        EXPECT_EQ(shown->message,
                  "Please close the app and reopen it to enable Google Play Game Services");
        EXPECT_EQ(shown->buttons, std::vector<std::string>{"Dismiss"});
    }
}

}  // namespace
}  // namespace brimble::frontend
