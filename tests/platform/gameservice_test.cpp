// The desktop's local game service: its answers, its boards' file and its screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/driver.h"
#include "platform/gameservice.h"
#include "platform/platform.h"
#include "support/testgame.h"

namespace brimble::platform {
namespace {

namespace fs = std::filesystem;

// Each entry is a board's id, used when submitting, and its title, shown on the screen in this
// order.
const std::vector<BoardLine> kBoards = {{"b1", "Track 1"}, {"b2", "Track 2"}, {"b3", "Track 3"}};

// A platform with the local service on a data folder that outlives relaunches.
struct Local {
    // Declared first because the platform takes its path, and destroyed last, after the platform
    // and its service are gone.
    test::TempDir data;
    Platform pf{{.headless = true, .dataDir = data.path()}};
    Driver d{pf};

    Local() { launch(); }
    fs::path file() const { return data.path() / "leaderboards.json"; }
    // A new service on the same file, as the next run of the game would have.
    void launch() {
        // The new service is built, and reads the file, before it takes the old one's place.
        // Nothing carries over between them but what the old one had written.
        pf.gameService =
            makeLocalGameService(pf.display, pf.gameServiceLayer(),
                                 {.file = file(), .boards = kBoards, .playerName = "Pat"});
    }
    GameService& service() { return *pf.gameService; }
    void submit(const std::string& board, long long score) {
        service().submitScore(board, score, [] {});
    }
    // The texts of the service's screen, in drawing order.
    std::vector<std::string> screen() {
        std::vector<std::string> out;
        // Walks the service's layer only, so texts of the game itself would not appear. An empty
        // result means that the screen is closed.
        for (Obj o : d.all(pf.gameServiceLayer()))
            if (o->kind == Kind::Text) out.push_back(o->text);
        return out;
    }
    // Names only and sorted, so a test can compare the whole folder at once and notice any extra
    // file.
    std::set<std::string> files() {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(data.path()))
            out.insert(e.path().filename().string());
        return out;
    }
};

std::string contents(const fs::path& file) {
    // Binary, so the bytes come back unchanged for an exact comparison.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LocalGameService, EveryOperationAnswersInALaterFrame) {
    struct Case {
        const char* op;
        // Starts one operation and calls the given function when its answer comes, so operations
        // with different callbacks can share one check.
        std::function<void(GameService&, std::function<void()>)> ask;
    };
    const Case cases[] = {
        {"init",
         [](GameService& s, auto answered) {
             // The callback runs frames after this function has returned, so it holds its own copy
             // of answered.
             s.init([answered](bool isError) {
                 EXPECT_FALSE(isError);
                 answered();
             });
         }},
        {"login", [](GameService& s, auto answered) { s.login(answered); }},
        {"loadLocalPlayer",
         [](GameService& s, auto answered) {
             s.loadLocalPlayer([answered](std::optional<GamePlayer> player) {
                 // On failure this leaves the callback before answered() is called, so the count
                 // below fails as well.
                 ASSERT_TRUE(player.has_value());
                 EXPECT_EQ(player->alias, "Pat");
                 answered();
             });
         }},
        {"submitScore",
         [](GameService& s, auto answered) { s.submitScore("b1", 35400, answered); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        Local l;
        int answers = 0;
        c.ask(l.service(), [&answers] { ++answers; });
        EXPECT_EQ(answers, 0) << "within the call";
        // The answer must not come inside the call or in the first frame; it has to be there,
        // once, after the third.
        l.d.frames(1);
        EXPECT_EQ(answers, 0) << "in the first frame after the call";
        l.d.frames(2);
        EXPECT_EQ(answers, 1);
    }
}

TEST(LocalGameService, TheLocalPlayerIsTheSystemUserWhenNoneIsNamed) {
    test::TempDir data;
    Display display;
    auto service = makeLocalGameService(display, display.newGroup(display.stage()),
                                        {.file = data.path() / "leaderboards.json"});
    std::optional<GamePlayer> player;
    service->loadLocalPlayer([&player](std::optional<GamePlayer> p) { player = p; });
    // No platform runs this service, so the test steps it by hand; the answer must be there after
    // two steps.
    service->step();
    service->step();
    ASSERT_TRUE(player.has_value());
    EXPECT_FALSE(player->alias.empty());
}

TEST(LocalGameService, EachBoardKeepsItsBestScoreAcrossARelaunch) {
    Local l;
    // Scores are lap times in milliseconds and lower is better: b1 keeps 35400 over 36000, and
    // 61000 replaces 62100 on b2. Neither 100001 nor -5 is kept, so b3 shows no lap and b1 stays
    // as it was.
    const std::pair<const char*, long long> submitted[] = {
        {"b1", 35400}, {"b1", 36000}, {"b2", 62100}, {"b2", 61000}, {"b3", 100001}, {"b1", -5}};
    for (auto [board, score] : submitted) l.submit(board, score);
    l.d.frames(2);

    // The new service knows only the file, so the texts below show what was really saved.
    l.launch();
    l.service().showLeaderboards();
    EXPECT_EQ(l.screen(),
              (std::vector<std::string>{"Leaderboards", "Track 1", "0m 35.4s", "Track 2", "1m 1s",
                                        "Track 3", "No lap set", "Close"}));
}

TEST(LocalGameService, AnUnreadableFileIsKeptAsideAndTheBoardsStartEmpty) {
    // Cut off, not an object, a text for a score, a fraction and a negative number: one bad value
    // is enough to reject the whole file.
    for (const char* bytes :
         {"{\"b1\": 354", "[35400]", "{\"b1\": \"fast\"}", "{\"b1\": 35.4}", "{\"b1\": -1}"}) {
        SCOPED_TRACE(bytes);
        Local l;
        std::ofstream(l.file(), std::ios::binary) << bytes;
        l.launch();

        std::set<std::string> files = l.files();
        // One file means that the bad one was renamed, not copied, and that no new one is written
        // until there is a score.
        ASSERT_EQ(files.size(), 1u);
        const std::string aside = *files.begin();
        // Searching backwards from position 0 can only match at the start, so this checks the
        // prefix.
        ASSERT_EQ(aside.rfind("leaderboards.corrupt-", 0), 0u) << aside;
        EXPECT_EQ(contents(l.data.path() / aside), bytes);

        l.service().showLeaderboards();
        // Entry 0 is the heading and entry 1 the first board's title, so entry 2 is that board's
        // score.
        EXPECT_EQ(l.screen()[2], "No lap set");
        l.submit("b2", 50000);
        // The score is on disk as soon as submit returns, with no frame run, and the file set
        // aside is still there.
        EXPECT_EQ(l.files(), (std::set<std::string>{aside, "leaderboards.json"}));
    }
}

// Shown, the screen takes every touch and key; the back key and its button close it.
TEST(LocalGameService, TheScreenClosesWithTheBackKeyOrItsCloseButton) {
    struct Case {
        const char* way;
        std::function<void(Driver&)> close;
    };
    const Case cases[] = {
        {"Esc", [](Driver& d) { d.press("escape"); }},
        {"the back key", [](Driver& d) { d.press("ac back"); }},
        {"the close button", [](Driver& d) { d.tap(240, 280); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Local l;
        Obj root = l.pf.display.newGroup(l.pf.display.stage());
        l.pf.setRoot(root);
        int below = 0;
        // Centred at (240, 160), so it covers 0 to 480 by 0 to 320 and would catch any tap in that
        // area that got past the service's screen.
        Obj scene = l.pf.display.newRect(root, {.x = 240, .y = 160, .width = 480, .height = 320});
        scene->onTap = [&below](const TapEvent&) { return ++below, true; };

        l.service().showLeaderboards();
        ASSERT_TRUE(l.service().showing());
        l.d.tap(240, 100);
        l.d.tap(20, 20);
        EXPECT_EQ(below, 0) << "a touch reached the screen below";
        EXPECT_TRUE(l.service().showing());

        c.close(l.d);
        EXPECT_FALSE(l.service().showing());
        EXPECT_TRUE(l.screen().empty());
        // The key that closes the screen must be used up there; passed on, it would ask the game
        // to quit.
        EXPECT_FALSE(l.pf.device.quitRequested()) << "the back key went on to the game";
        // The same spot as before, now reaching the scene, which shows that the closed screen
        // leaves nothing behind that blocks touches.
        l.d.tap(240, 100);
        EXPECT_EQ(below, 1);
    }
}

}  // namespace
}  // namespace brimble::platform
