// Hit testing and taps: who gets a touch, and what blocks it.
#include <gtest/gtest.h>

#include <set>

#include "platform/display.h"
#include "platform/input.h"

namespace brimble::platform {
namespace {

// The display comes before the input because the input is built on it. The buttons' listeners keep
// a pointer to this object, so it must not be copied or moved once it has buttons.
struct Taps {
    Display d;
    Input input{d};
    std::vector<std::string> log;

    // x and y are the centre of the box: a 40 x 40 button at (100, 100) covers 80 to 120 both
    // ways. The listener returns true to mark the tap as handled.
    Obj button(Obj parent, const std::string& name, double x, double y, double w = 40,
               double h = 40) {
        Obj o = d.newRect(parent, {.x = x, .y = y, .width = w, .height = h});
        o->myName = name;
        o->onTap = [this, name](const TapEvent&) {
            log.push_back("tap " + name);
            return true;
        };
        return o;
    }
    // Press and release are queued first and delivered by dispatch, so the log is only worth
    // reading after this returns.
    void tap(double x, double y) {
        input.pushTouch(0, Phase::Began, x, y);
        input.pushTouch(0, Phase::Ended, x, y);
        input.dispatch();
    }
};

TEST(HitTest, TopMostListenerWinsAndObjectsWithoutListenerNeverBlock) {
    Taps t;
    t.button(t.d.stage(), "below", 100, 100);
    // Same place, added later, so it is drawn above the first and must win the tap.
    t.button(t.d.stage(), "above", 100, 100);
    t.tap(100, 100);
    // A picture with no listener on top of both does not block them.
    t.d.newRect(t.d.stage(), {.x = 100, .y = 100, .width = 400, .height = 400});
    t.tap(100, 100);
    EXPECT_EQ(t.log, (std::vector<std::string>{"tap above", "tap above"}));
}

TEST(HitTest, AlphaZeroTakesNoTapsButAHundredthDoes) {
    // A tap the top button cannot take has to reach the one under it and not get lost, so each
    // case expects exactly one entry.
    struct Case {
        double alpha;
        bool visible;
        const char* expected;
    } cases[] = {{1, true, "tap top"},
                 {0.01, true, "tap top"},
                 {0, true, "tap under"},
                 {1, false, "tap under"}};
    for (const Case& c : cases) {
        Taps t;
        t.button(t.d.stage(), "under", 50, 50);
        Obj top = t.button(t.d.stage(), "top", 50, 50);
        top->alpha = c.alpha;
        top->isVisible = c.visible;
        t.tap(50, 50);
        // Fatal, because the next line reads the first entry.
        ASSERT_EQ(t.log.size(), 1u) << "alpha " << c.alpha;
        EXPECT_EQ(t.log[0], c.expected) << "alpha " << c.alpha << " visible " << c.visible;
    }
}

TEST(HitTest, GroupTransformAppliesAndHiddenGroupHidesChildren) {
    Taps t;
    Obj g = t.d.newGroup(t.d.stage());
    g->x = 200;
    g->y = 100;
    g->xScale = g->yScale = 2;
    // Scale comes first, then rotation, then position: the child's (10, 0) becomes (20, 0), turns
    // to (0, 20) and lands at (200, 120). Its box covers 190 to 210 across and 110 to 130 down, so
    // (200, 128) hits and (210, 100) misses.
    g->rotation = 90;
    t.button(g, "inner", 10, 0, 10, 10);  // lands at (200, 120), 20 x 20 on screen
    t.tap(200, 128);
    t.tap(210, 100);  // where it would be without the rotation
    EXPECT_EQ(t.log, (std::vector<std::string>{"tap inner"}));
    // The child's own alpha is untouched; the group's zero alone must keep the tap from it, so the
    // log stays at one entry.
    g->alpha = 0;
    t.tap(200, 120);
    EXPECT_EQ(t.log.size(), 1u);
}

TEST(HitTest, GroupListenerTakesHitsOnItsChildrenBelowChildListeners) {
    Taps t;
    Obj g = t.d.newGroup(t.d.stage());
    g->onTap = [&](const TapEvent&) {
        t.log.push_back("tap group");
        return true;
    };
    // Covers 50 to 150 across and 80 to 120 down and has no listener, so a tap on it at (80, 100)
    // goes up to the group.
    t.d.newImage(g, {.image = "a.png", .width = 100, .height = 40, .x = 100, .y = 100});
    t.button(g, "child", 130, 100, 20, 20);
    t.tap(80, 100);
    // Hits both the image and the child. The child's listener handles the tap, so the group does
    // not hear of it.
    t.tap(130, 100);
    // Outside both children: the group has no area of its own to hit.
    t.tap(300, 300);
    EXPECT_EQ(t.log, (std::vector<std::string>{"tap group", "tap child"}));
}

TEST(Taps, PressAndReleaseMustBeOnTheSameObject) {
    Taps t;
    t.button(t.d.stage(), "a", 50, 50);
    t.button(t.d.stage(), "b", 150, 50);
    t.input.pushTouch(0, Phase::Began, 50, 50);
    // Pressed on a and released on b, so neither gets a tap.
    t.input.pushTouch(0, Phase::Ended, 150, 50);
    t.input.pushTouch(0, Phase::Began, 150, 50);
    // Sliding off the button in between does not spoil the tap; what counts is the object under
    // the press and under the release.
    t.input.pushTouch(0, Phase::Moved, 300, 300);
    t.input.pushTouch(0, Phase::Ended, 152, 48);
    t.input.dispatch();
    EXPECT_EQ(t.log, (std::vector<std::string>{"tap b"}));
}

TEST(Touches, EachPhaseGoesToTheObjectUnderThatPoint) {
    Display d;
    Input input(d);
    std::vector<std::string> log;
    // The name is captured by value because the listener outlives this call. The pads cover 30 to
    // 130 and 350 to 450 across, which leaves x = 240 between them.
    auto pad = [&](const std::string& name, double x) {
        Obj o = d.newRect(d.stage(), {.x = x, .y = 100, .width = 100, .height = 100});
        o->onTouch = [&log, name](const TouchEvent& e) {
            // Indexed by the numeric value of Phase, so the order must match the enum's.
            static const char* phases[] = {"began", "moved", "ended", "cancelled"};
            log.push_back(name + " " + phases[static_cast<int>(e.phase)]);
            return true;
        };
    };
    pad("left", 80);
    pad("right", 400);
    input.pushTouch(0, Phase::Began, 80, 100);
    // The pad that got the press does not hold on to the touch: this move is not sent to the left
    // pad.
    input.pushTouch(0, Phase::Moved, 240, 100);  // between the pads: nobody
    input.pushTouch(0, Phase::Ended, 400, 100);  // released over the other pad
    // A second finger at the same time.
    input.pushTouch(1, Phase::Began, 400, 90);
    input.pushTouch(1, Phase::Ended, 400, 90);
    input.dispatch();
    EXPECT_EQ(
        log, (std::vector<std::string>{"left began", "right ended", "right began", "right ended"}));
}

TEST(Display, RemovedObjectsHandlesDieAndSlotsAreReused) {
    Display d;
    Obj g = d.newGroup(d.stage());
    Obj child = d.newRect(g, {.width = 10, .height = 10});
    // Removing a group removes its children too, so both handles die at once.
    d.remove(g);
    EXPECT_FALSE(child.alive());
    EXPECT_FALSE(g.alive());
    // Two new objects take both freed slots, whichever order they are handed out in.
    Obj fresh1 = d.newRect(d.stage(), {});
    Obj fresh2 = d.newRect(d.stage(), {});
    EXPECT_TRUE(fresh1.alive());
    EXPECT_TRUE(fresh2.alive());
    // A set, so that the comparison does not depend on which slot is handed out first.
    const std::set<uint32_t> reused = {fresh1.handle().index, fresh2.handle().index};
    ASSERT_EQ(reused, (std::set<uint32_t>{g.handle().index, child.handle().index}));
    // The index is in use again at this point, so alive() has to go by more than the index.
    EXPECT_FALSE(g.alive()) << "a reused slot must not revive an old handle";
    EXPECT_FALSE(child.alive()) << "a reused slot must not revive an old handle";
}

TEST(Display, ToFrontAndInsertChangeDrawingOrder) {
    Display d;
    Obj a = d.newRect(d.stage(), {});
    Obj b = d.newRect(d.stage(), {});
    Obj g = d.newGroup(d.stage());
    d.toFront(a);
    // A reference to the stage's own list, so it shows the changes made by insert below without
    // being fetched again.
    auto& kids = d.stage()->children;
    ASSERT_EQ(kids.size(), 3u);
    // The last child is drawn on top; the order is now b, g, a.
    EXPECT_EQ(kids.back(), a.handle());
    // An object has one parent: b leaves the stage as it enters the group, so g and a remain
    // there.
    d.insert(g, b);
    EXPECT_EQ(kids.size(), 2u);
    EXPECT_EQ(g->children.front(), b.handle());
}

TEST(Display, OnlyABoxWithRoomForTwoLinesWraps) {
    // Without a font service a line is 1.2 font sizes high.
    struct Case {
        // Two lines at size 16 need 2 * 1.2 * 16 = 38.4, so a height of 38 is too small and 40 is
        // enough. A height of 0 sets no limit, and a width of 0 does not turn wrapping off.
        double size, boxWidth, boxHeight;
        bool wraps;
    } cases[] = {{11, 100, 14, false},
                 {16, 80, 38, false},
                 {16, 80, 40, true},
                 {11, 200, 0, true},
                 {11, 0, 60, true}};
    Display d;
    for (const Case& c : cases) {
        Obj o = d.newText(d.stage(), {.text = "Last Lap: 12m 59.9s",
                                      .size = c.size,
                                      .boxWidth = c.boxWidth,
                                      .boxHeight = c.boxHeight});
        EXPECT_EQ(o->wraps, c.wraps) << c.size << " in " << c.boxWidth << " x " << c.boxHeight;
    }
}

TEST(Sprites, SequencesLoopOrPlayOnceAndHold) {
    Display d;
    // timeMs covers the whole sequence, so both show a frame for 100 ms: 300 / 3 and 200 / 2. A
    // loopCount of 0 repeats without end.
    auto sheet = std::make_shared<SheetDef>(
        SheetDef{.image = "s.png",
                 .frameWidth = 10,
                 .frameHeight = 10,
                 .frameCount = 5,
                 .sequences = {{.name = "loop", .frames = {1, 2, 3}, .timeMs = 300, .loopCount = 0},
                               {.name = "once", .frames = {4, 5}, .timeMs = 200, .loopCount = 1}}});
    Obj s = d.newSprite(d.stage(), {.sheet = sheet, .sequence = "loop"});
    d.play(s);
    std::vector<int> seen;
    // These are points in time, not steps. At 250 the third frame shows, 300 starts over at frame
    // 1, and 450 is 150 ms into the second round, on frame 2.
    for (double t : {0.0, 100.0, 250.0, 300.0, 450.0}) {
        d.advanceSprites(t);
        seen.push_back(s->frame());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1, 2}));
    d.setSequence(s, "once");
    d.play(s);
    seen.clear();
    // The new sequence counts from 450: 560 is 110 ms in and shows frame 5, and from 650 on it has
    // ended and holds that frame.
    for (double t : {450.0, 560.0, 700.0, 2000.0}) {
        d.advanceSprites(t);
        seen.push_back(s->frame());
    }
    EXPECT_EQ(seen, (std::vector<int>{4, 5, 5, 5}));
    EXPECT_FALSE(s->playing);
}

}  // namespace
}  // namespace brimble::platform
