// The scene "selecttrack2": the track carousel, the best-time label of the shown track for the
// online lap count, start (stores the track, records the race) and back (stores nothing).
#include <gtest/gtest.h>

#include <string>

#include "platform/savebox.h"
#include "shell/scenenames.h"
#include "support/testgame.h"

namespace brimble::online {
namespace {

using Profile = test::TestGame::Profile;

// Opens the track selection with a given profile, taps its buttons and reads the result from the
// pictures, the label, the current scene and scores.json. The arrow helpers return while the icons
// are still sliding, so a test calls settle() before shownTrack(), or leaves it out to act in the
// middle of a slide. saved() opens the file anew and therefore sees only what was written to disk,
// with -1 for a missing key.
struct SelectTrack2 {
    test::TestGame t;
    platform::Driver& d = t.driver();

    explicit SelectTrack2(Profile profile) {
        profile.push_back({"Session", 4});
        t.openScreen(scene::selecttrack2, profile);
    }
    void next() { ASSERT_TRUE(d.tapOn(d.findByImage("images/butnext.png"))); }
    void previous() { ASSERT_TRUE(d.tapOn(d.findByImage("images/butprev.png"))); }
    void start() { ASSERT_TRUE(d.tapOn(d.findByImage("images/butstartcreate.png"))); }
    void settle() { d.waitMs(600); }
    std::string scene() { return t.pf().scenes.current(); }
    bool labelShows(const std::string& text) { return static_cast<bool>(d.findByText(text)); }

    // The one icon and the one title at alpha 1 name the same track.
    int shownTrack() {
        // All eight icons and titles are dereferenced, so they must exist whichever track is
        // shown. If none is at alpha 1, as may happen during a slide, the result is 0.
        int icon = 0, title = 0;
        for (int track = 1; track <= 8; ++track) {
            std::string n = std::to_string(track);
            if (d.findByImage("images/track" + n + "icon.png")->alpha == 1) icon = track;
            if (d.findByImage("images/track" + n + "title.png")->alpha == 1) title = track;
        }
        EXPECT_EQ(icon, title);
        return icon;
    }
    double saved(const char* key) {
        platform::SaveBox box(t.dataDir() / "scores.json", "scores");
        auto v = box.get(key);
        return v ? v->numberOr(-1) : -1;
    }
};

// The step back from 8 has to give 7: had the tap past the end been counted, one tap back would
// only return to 8.
TEST(SelectTrack2, TheArrowsStopAtBothEndsOfTheRow) {
    SelectTrack2 last({{"CurrentTrack", 8}});
    last.next();
    last.settle();
    EXPECT_EQ(last.shownTrack(), 8);
    last.previous();
    last.settle();
    EXPECT_EQ(last.shownTrack(), 7);

    SelectTrack2 first({{"CurrentTrack", 1}});
    first.previous();
    first.settle();
    EXPECT_EQ(first.shownTrack(), 1);
}

// Seconds are not padded, so 62.5 gives 1m 2.5s, and whole seconds show no decimal: 799 = 13 * 60
// + 19. That is also the last time shown, as 799.1 already gives dashes. Four laps have no slot,
// so a stored time does not help.
TEST(SelectTrack2, TheBestTimeIsTheShownTracksForTheOnlineLapCount) {
    struct Case {
        double laps;
        const char* key;  // of track 3
        double time;
        const char* shown;
    } cases[] = {
        {5, "MyTimesB3", 95.3, "Best Time: 1m 35.3s"}, {3, "MyTimesC3", 62.5, "Best Time: 1m 2.5s"},
        {7, "MyTimesA3", 799, "Best Time: 13m 19s"},   {5, "MyTimesB3", 799.1, "Best Time: --.-"},
        {5, "MyTimesB3", 1000000, "Best Time: --.-"},  {4, "MyTimesB3", 95.3, "Best Time: --.-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The lap count's time on track 3; the other slots of track 3 and track 4 hold others.
        SelectTrack2 s({{"CurrentTrack", 3},
                        {"NumLapsMulti", c.laps},
                        {"MyTimesC3", 11},
                        {"MyTimesB3", 22},
                        {"MyTimesA3", 33},
                        {c.key, c.time},
                        {"MyTimesC4", 44.4},
                        {"MyTimesB4", 55.5},
                        {"MyTimesA4", 66.6}});
        EXPECT_TRUE(s.labelShows(c.shown)) << s.d.dump();
        s.next();
        const char* track4 = c.laps == 3   ? "Best Time: 0m 44.4s"
                             : c.laps == 5 ? "Best Time: 0m 55.5s"
                             : c.laps == 7 ? "Best Time: 1m 6.6s"
                                           : "Best Time: --.-";
        EXPECT_TRUE(s.labelShows(track4)) << "at once, while the icons slide";
        s.settle();
        s.previous();
        EXPECT_TRUE(s.labelShows(c.shown));
    }
}

TEST(SelectTrack2, StartStoresTheTrackBeingShownAndRecordsTheRace) {
    SelectTrack2 s({{"CurrentTrack", 2}});
    s.next();
    s.start();  // during the slide
    // Checked before any waiting, so the track must be saved by the tap itself, although the slide
    // from 2 to 3 is unfinished.
    EXPECT_EQ(s.saved("CurrentTrack"), 3);
    EXPECT_TRUE(s.t.game().g.WriteFile);
    s.d.waitMs(400);
    EXPECT_EQ(s.scene(), scene::loadrace2);
}

TEST(SelectTrack2, BackStoresNothing) {
    for (const char* way : {"button", "key"}) {
        SCOPED_TRACE(way);
        SelectTrack2 s({{"CurrentTrack", 2}});
        // Writes the starting track to disk, so the later check finds 2 there instead of a missing
        // key.
        s.t.game().profile().save();
        s.next();
        s.settle();
        s.next();
        if (std::string(way) == "key")
            s.d.press("escape");
        else
            ASSERT_TRUE(s.d.tapOn(s.d.findByImage("images/butbacksmall.png")));
        s.d.waitMs(400);
        EXPECT_EQ(s.scene(), scene::multi);
        EXPECT_EQ(s.saved("CurrentTrack"), 2);
        EXPECT_EQ(s.t.game().profileNumber("CurrentTrack"), 2);
        EXPECT_FALSE(s.t.game().g.WriteFile);
    }
}

}  // namespace
}  // namespace brimble::online
