// The scene "selecttrack": the track carousel, the prize list, Continue and Back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/scenenames.h"
#include "support/testgame.h"

namespace brimble::frontend {
namespace {

using platform::Obj;

// The tests open the track choice on a given track and session, step the carousel with its arrows,
// and read which icon ended up in the middle. Stepping changes only what is shown: the stored
// track changes with Continue and stays as it was with Back. Since a slide takes time and drops
// taps made during it, the tests call settle() between steps unless the slide itself is under
// test.
constexpr int kSingleRace = 1, kPractice = 2;

std::string icon(int track) {
    return "images/track" + std::to_string(track) + "icon.png";
}
std::string title(int track) {
    return "images/track" + std::to_string(track) + "title.png";
}

struct SelectTrack {
    test::TestGame t;
    platform::Driver& d = t.driver();

    // The session and the starting track are handed over with the opening, so the carousel already
    // stands on that track.
    explicit SelectTrack(int track, int session = kSingleRace) {
        t.openScreen(scene::selecttrack, {{"Session", session}, {"CurrentTrack", track}});
    }
    void next() { d.tapOn(d.findByImage("images/butnext.png")); }
    void previous() { d.tapOn(d.findByImage("images/butprev.png")); }
    // Longer than a slide: a tap 500 ms after the previous one is already accepted.
    void settle() { d.waitMs(600); }
    double storedTrack() { return t.game().profileNumber("CurrentTrack"); }
    // Asks the display for the effective alpha instead of reading the object's own field, which
    // shownTrack() uses.
    double alpha(Obj o) { return t.pf().display.effectiveAlpha(o.handle()); }

    // The one icon at alpha 1; every other icon is hidden, and the shown one stands in the
    // middle.
    int shownTrack() {
        // Returns 0 if no icon is shown. Call it after settle(), because a half-faded icon or one
        // away from the middle fails the checks inside.
        int shown = 0;
        for (int track = 1; track <= 8; ++track) {
            Obj o = d.findByImage(icon(track));
            if (o->alpha == 0) continue;
            EXPECT_EQ(o->alpha, 1) << "track " << track;
            EXPECT_EQ(shown, 0) << "tracks " << shown << " and " << track << " both shown";
            EXPECT_DOUBLE_EQ(o->x, 240) << "track " << track;
            EXPECT_DOUBLE_EQ(o->y, 173) << "track " << track;
            shown = track;
        }
        return shown;
    }
    // A shown object lies on the screen with an alpha above 0.
    bool visible(Obj o) {
        double x, y;
        d.screenPos(o, x, y);
        // The position is the object's centre, so half its width is allowed on either side: an
        // object 100 wide counts as on screen for x between -50 and 530. Only the horizontal
        // position is tested.
        return alpha(o) > 0 && x > -o->width / 2 && x < 480 + o->width / 2;
    }
};

TEST(SelectTrack, StartingOnTheLastTrackOnlyThePreviousArrowSteps) {
    SelectTrack s(8);
    // There is no wrap-around: next on track 8 stays on 8, and the arrow remains visible.
    s.next();
    s.settle();
    EXPECT_EQ(s.shownTrack(), 8);
    s.previous();
    s.settle();
    EXPECT_EQ(s.shownTrack(), 7);
    EXPECT_EQ(s.alpha(s.d.findByImage(title(7))), 1);
    EXPECT_EQ(s.alpha(s.d.findByImage(title(8))), 0);
    for (const char* arrow : {"images/butprev.png", "images/butnext.png"})
        EXPECT_TRUE(s.visible(s.d.findByImage(arrow))) << arrow;
}

TEST(SelectTrack, ATapDuringASlideIsDroppedOneAfterItsEndIsTaken) {
    SelectTrack s(2);
    s.next();
    s.next();  // the very next frame: the slide has just begun
    // Only the first tap counted, so the carousel moved from 2 to 3 and not to 4.
    s.settle();
    EXPECT_EQ(s.shownTrack(), 3);

    s.next();
    // The tap itself takes one frame, which is subtracted so that the gap between the two taps is
    // exactly 500 ms. Both count: 3 goes to 4 and then to 5.
    s.d.waitMs(500 - platform::kFrameMs);  // the next tap lands 500 ms after this one
    s.next();
    s.settle();
    EXPECT_EQ(s.shownTrack(), 5);
}

TEST(SelectTrack, AfterAnyStepsOneIconStandsInTheMiddle) {
    SelectTrack s(4);
    // The walk runs into both ends. From 4 it goes 5, 6, 5, 6, 7, 8 and stays on 8; then seven
    // steps lead down to 1 and the eighth has no effect.
    for (int dir : {+1, +1, -1, +1, +1, +1, +1, -1, -1, -1, -1, -1, -1, -1, -1}) {
        dir > 0 ? s.next() : s.previous();
        s.settle();
    }
    EXPECT_EQ(s.shownTrack(), 1);
}

TEST(SelectTrack, ContinueStoresTheShownTrackEvenWhileItSlidesIn) {
    struct Case {
        int start, steps;
        double stored;
    } cases[] = {{3, 0, 3}, {3, 1, 4}};
    for (const Case& c : cases) {
        SelectTrack s(c.start);
        for (int i = 0; i < c.steps; ++i) s.next();
        s.d.frames(2);  // mid-slide
        s.d.tapOn(s.d.findByImage("images/butcontinuesmall.png"));
        // Read directly after the tap, so the track must be stored then and not when the scene
        // changes.
        EXPECT_EQ(s.storedTrack(), c.stored) << c.start << " + " << c.steps;
        s.d.waitMs(400);
        EXPECT_EQ(s.t.pf().scenes.current(), scene::raceoptions);
    }
}

TEST(SelectTrack, BackLeavesTheStoredTrackAndTheNextVisitStartsThere) {
    for (bool key : {false, true}) {
        SelectTrack s(2);
        s.next();
        s.settle();
        s.next();
        s.settle();
        if (key)
            s.d.press("escape");
        else
            s.d.tapOn(s.d.findByImage("images/butbacksmall.png"));
        s.d.waitMs(400);
        EXPECT_EQ(s.t.pf().scenes.current(), scene::menu) << (key ? "key" : "button");
        // The carousel had reached 4, but Back stores nothing, so both this value and the next
        // visit are back at 2.
        EXPECT_EQ(s.storedTrack(), 2);
        s.t.game().gotoScene(scene::selecttrack);
        s.d.waitMs(400);
        EXPECT_EQ(s.shownTrack(), 2);
    }
}

TEST(SelectTrack, PrizeAmountsArePaddedToOneColumn) {
    // Amounts are filled with leading blanks to four characters, so " 750" lines up under "1000".
    // The cases with a step arrive at tracks 6 and 1 and must show the same texts as opening there
    // directly.
    struct Case {
        int start, steps;
        std::vector<std::string> amounts;  // places 1 to 4
    } cases[] = {{1, 0, {" 750", " 400", " 200", "  50"}},
                 {6, 0, {"1000", " 650", " 450", " 300"}},
                 {5, 1, {"1000", " 650", " 450", " 300"}},  // rewritten by a step
                 {2, -1, {" 750", " 400", " 200", "  50"}}};
    for (const Case& c : cases) {
        SelectTrack s(c.start);
        // No settle() follows, so the amounts have to be rewritten when the step begins, not when
        // the slide ends.
        if (c.steps) c.steps > 0 ? s.next() : s.previous();
        for (int p = 1; p <= 4; ++p) {
            Obj amount = s.d.findByText(c.amounts[p - 1]);
            ASSERT_TRUE(amount.alive()) << c.amounts[p - 1] << "\n" << s.d.dump();
            EXPECT_TRUE(s.visible(amount));
            EXPECT_DOUBLE_EQ(amount->x, 100);
            EXPECT_DOUBLE_EQ(amount->y, 216 + 24 * (p - 1)) << "place " << p;
        }
    }
}

TEST(SelectTrack, PracticeShowsNoPrizeAndTheTitleUnderTheIcon) {
    SelectTrack s(1, kPractice);
    s.next();
    s.settle();
    EXPECT_EQ(s.shownTrack(), 2);
    Obj shownTitle = s.d.findByImage(title(2));
    EXPECT_EQ(shownTitle->alpha, 1);
    EXPECT_DOUBLE_EQ(shownTitle->x, 240);
    EXPECT_DOUBLE_EQ(shownTitle->y, 273);

    // Every picture and text of the prize list: heading, places, amounts (of track 2 now),
    // and the coins of the rows (the coin panel's stands at y 70).
    const std::set<std::string> prizeImages = {"images/prizes.png", "images/1.png", "images/2.png",
                                               "images/3.png", "images/4.png"};
    const std::set<std::string> amounts = {" 800", " 450", " 250", " 100"};
    int seen = 0;
    for (Obj o : s.d.all()) {
        // The row coins share their picture with the coin panel, so the height tells them apart:
        // the rows begin at y 216, the panel's coin is at 70.
        bool rowCoin = o->image == "images/coin.png" && o->y > 200;
        if (!prizeImages.contains(o->image) && !amounts.contains(o->text) && !rowCoin) continue;
        ++seen;
        EXPECT_FALSE(s.visible(o)) << o->image << o->text;
        // The row items must stand far to the right as well as be invisible; the heading only has
        // to be invisible.
        if (o->image != "images/prizes.png") {
            EXPECT_GT(o->x, 1480) << o->image << o->text;
        }
    }
    // One heading plus a place picture, an amount and a coin for each of four places makes 13. The
    // count keeps the loop from passing when it matches too little.
    EXPECT_EQ(seen, 13) << "heading and four rows of three, the amounts those of track 2";

    s.d.tapOn(s.d.findByImage("images/butcontinuesmall.png"));
    EXPECT_EQ(s.storedTrack(), 2);
}

}  // namespace
}  // namespace brimble::frontend
