// The scene manager: build, cross-fade, discard, and what a discarded scene can still reach;
// alerts above every scene; keys that press a scene's controls.
#include <gtest/gtest.h>

#include "support/testgame.h"

namespace brimble::platform {
namespace {

// Held outside the scenes, so entries such as "unload a" can still be read after the scene that
// wrote them is gone.
struct Journal {
    std::vector<std::string> events;
};

// A scene that records its life and leaves a timer, a listener and a tween running.
struct Probe : Scene {
    Journal& j;
    std::string tag;
    Obj button;
    Probe(Journal& j, std::string tag) : j(j), tag(std::move(tag)) {}
    void build(Obj group) override {
        j.events.push_back("build " + tag);
        button = display().newRect(group, {.x = 240, .y = 160, .width = 100, .height = 100});
        button->onTap = [this](const TapEvent&) {
            j.events.push_back("tap " + tag);
            return true;
        };
        // The callback reads the button when it fires, so it must not outlive the scene. Nothing
        // here sets myName, which is why the expected entries end in a space, as in "timer b ".
        after(1000, [this] { j.events.push_back("timer " + tag + " " + button->myName); });
        onEnterFrame([this] { button->rotation += 1; });
        // At 2000 ms the tween is still running when a 300 ms fade ends, so discarding the scene
        // has to cope with a live one.
        tween(button, {.time = 2000, .x = 0});
    }
    void unloadMe() override { j.events.push_back("unload " + tag); }
};

struct Fixture {
    Journal j;  // first: the scenes still write to it while the platform shuts down
    test::TempDir dir;
    Platform p{PlatformConfig{.headless = true, .dataDir = dir.path(), .seed = 1}};
    Driver drive{p};
    Fixture() {
        p.setRoot(p.display.newGroup(p.display.stage()));
        p.display.insert(p.root(), p.scenes.view());
        // Each move to a name calls its factory and builds a new Probe. The factories hold a
        // pointer to this fixture, so it must stay where it was constructed.
        for (const char* name : {"a", "b", "c"})
            p.scenes.add(name, [this, name] { return std::make_unique<Probe>(j, name); });
    }
};

TEST(SceneChange, CrossFadesFor300MsThenDiscardsTheOldScene) {
    Fixture f;
    f.p.scenes.gotoScene("a");
    // gotoScene() only asks for the move; the frame carries it out, and currentScene() is read
    // after that.
    f.p.frame();
    f.drive.waitMs(500);
    Probe* a = static_cast<Probe*>(f.p.scenes.currentScene());
    // The handle is copied out of the scene because alive() can still be asked of it later, while
    // the pointer a must not be used once the scene is discarded.
    Obj aButton = a->button;
    f.p.scenes.gotoScene("b");
    f.p.frame();
    EXPECT_EQ(f.p.scenes.current(), "b");
    EXPECT_TRUE(f.p.scenes.fading());
    f.drive.waitMs(150);
    ASSERT_TRUE(aButton.alive()) << "the old scene stays on show while it fades";
    f.drive.waitMs(150);
    EXPECT_FALSE(f.p.scenes.fading());
    EXPECT_FALSE(aButton.alive());
    // The old scene's timer (due at 1000 ms) must never reach its removed objects.
    f.drive.waitMs(2000);
    // Scene b's timer fires during the long wait while a's, due earlier, does not. This shows that
    // the wait was long enough and that a's timer went with its scene.
    EXPECT_EQ(f.j.events, (std::vector<std::string>{"build a", "build b", "unload a", "timer b "}));
}

TEST(SceneChange, AMoveDuringAFadeDiscardsTheSceneBeingLeftAtOnce) {
    Fixture f;
    f.p.scenes.gotoScene("a");
    f.drive.waitMs(400);
    f.p.scenes.gotoScene("b");
    f.p.frame();
    // The fade from a to b is one frame old. Scene a is unloaded before c is built, so three
    // scenes never exist together here.
    f.p.scenes.gotoScene("c");
    f.p.frame();
    EXPECT_EQ(f.j.events, (std::vector<std::string>{"build a", "build b", "unload a", "build c"}));
    // The fade from b to c gets its own full 300 ms, and b is unloaded at its end.
    f.drive.waitMs(300);
    EXPECT_EQ(f.j.events.back(), "unload b");
}

TEST(SceneChange, TheLastMoveAskedForInAFrameWinsAndOnlyTheIncomingSceneTakesTaps) {
    Fixture f;
    f.p.scenes.gotoScene("a");
    f.drive.waitMs(400);
    f.p.scenes.gotoScene("b");
    // No frame runs between the two requests, so b is replaced before it is built and leaves no
    // "build b" in the journal.
    f.p.scenes.gotoScene("c");
    f.p.frame();
    f.drive.frames(3);  // c is fading in above a; both buttons are under the point
    f.drive.tap(240, 160);
    EXPECT_EQ(f.j.events, (std::vector<std::string>{"build a", "build c", "tap c"}));
}

TEST(Alerts, DrawAboveEverySceneSurviveASceneChangeAndTakeTheBackKey) {
    Fixture f;
    f.p.scenes.gotoScene("a");
    f.drive.waitMs(400);
    std::vector<int> answers;
    bool handlerSaw = false;
    // The assignment is also the return value, so the handler notes the key and reports true in
    // one step.
    f.p.input.setKeyHandler([&](const KeyEvent&) { return handlerSaw = true; });
    f.p.alerts.show({.title = "Network Error",
                     .message = "Error loading data, Please try again.",
                     .buttons = {"OK"},
                     .onComplete = [&](int i) { answers.push_back(i); }});
    f.p.scenes.gotoScene("b");
    f.drive.waitMs(400);
    f.drive.tap(240, 160);  // on the scene's button, under the alert's dimmer
    // The last entry is still "unload a", so the tap did not reach b's button: "tap b" would have
    // come after it.
    EXPECT_EQ(f.j.events.back(), "unload a");
    Obj ok = f.drive.findByText("OK");
    ASSERT_TRUE(ok.alive()) << f.drive.dump();
    ASSERT_TRUE(f.drive.findByText("Network Error").alive());
    f.drive.tapOn(ok);
    // Answers count buttons from 1, so the first button gives 1.
    EXPECT_EQ(answers, (std::vector<int>{1}));
    EXPECT_FALSE(f.drive.findByText("OK").alive());

    f.p.alerts.show({.title = "Exit", .buttons = {"Yes", "No"}, .onComplete = [&](int i) {
                         answers.push_back(i);
                     }});
    f.drive.press("escape");
    // Cancelling with the back key answers 0, which cannot be confused with a button because those
    // start at 1.
    EXPECT_EQ(answers, (std::vector<int>{1, 0}));
    EXPECT_FALSE(handlerSaw) << "the back key that cancels a dialog is not the screen's";
    // With no dialog left open, the same key now goes on to the screen's handler.
    f.drive.press("escape");
    EXPECT_TRUE(handlerSaw);
}

TEST(KeyBindings, HoldAndTapControlsUntilTheirSceneIsDiscarded) {
    Fixture f;
    std::vector<std::string> log;
    struct Race : Scene {
        std::vector<std::string>& log;
        explicit Race(std::vector<std::string>& l) : log(l) {}
        void build(Obj g) override {
            Obj left = display().newRect(g, {.x = 80, .y = 270, .width = 250, .height = 250});
            left->onTouch = [this](const TouchEvent& e) {
                // Any phase other than Began is logged as a release, so a hold that was repeated
                // or moved would show up as extra entries.
                log.push_back(e.phase == Phase::Began ? "hold" : "release");
                return true;
            };
            Obj nitro = display().newRect(g, {.x = 400, .y = 80, .width = 240, .height = 70});
            nitro->onTap = [this](const TapEvent&) {
                log.push_back("nitro");
                return true;
            };
            bindKey("left", left, Bind::Hold);
            // Two keys may drive one control, and each produces the same touch events as a finger
            // would.
            bindKey("a", left, Bind::Hold);
            bindKey("space", nitro, Bind::Tap);
        }
    };
    f.p.scenes.add("race", [&] { return std::make_unique<Race>(log); });
    f.p.scenes.gotoScene("race");
    f.drive.waitMs(400);
    f.drive.key("left", true);
    f.drive.key("left", true);  // auto-repeat presses nothing more
    f.drive.key("left", false);
    f.drive.press("space");
    f.drive.key("a", true);
    EXPECT_EQ(log, (std::vector<std::string>{"hold", "release", "nitro", "hold"}));
    // The "a" key is still down when its scene is left.
    f.p.scenes.gotoScene("a");
    f.drive.waitMs(400);
    f.drive.press("space");
    // The count stays at 4: the discarded scene logs neither a release for the key still held nor
    // a second "nitro" for Space.
    EXPECT_EQ(log.size(), 4u);
}

TEST(Keys, DesktopKeysStandForTheHardwareKeys) {
    Fixture f;
    struct Case {
        const char* desktop;
        const char* hardware;
    } cases[] = {{"escape", "back"},           {"backspace", "back"},
                 {"mouseback", "back"},        {"menu", "menu"},
                 {"application", "menu"},      {"volumeup", "volumeUp"},
                 {"volumedown", "volumeDown"}, {"q", "q"}};
    // A key without a hardware counterpart keeps its own name, as "q" does.
    for (const Case& c : cases) EXPECT_EQ(f.p.input.hardwareName(c.desktop), c.hardware);
    // With text focus on, Backspace keeps its name so that a field can use it for editing.
    f.p.input.setTextFocus(true);
    EXPECT_EQ(f.p.input.hardwareName("backspace"), "backspace");
}

}  // namespace
}  // namespace brimble::platform
