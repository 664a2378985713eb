// The race HUD's texts at their longest values: each stays on one line, whole, on the screen,
// clear of its neighbours.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>

#include "race_support.h"

namespace brimble::test {
namespace {

namespace pf = brimble::platform;

struct Extent {
    double left, right, top, bottom;
};

// Where a text's letters lie on the screen, from the font's own measure (not the box).
Extent inkOf(TestGame& t, pf::Obj text) {
    double w = 0, h = 0;
    t.pf().fonts.measure(*text, w, h);
    double x = text->x, y = text->y;
    double boxW = text->boxed ? text->width : w;
    double left = text->align == pf::Align::Left    ? x - boxW / 2
                  : text->align == pf::Align::Right ? x + boxW / 2 - w
                                                    : x - w / 2;
    return {left, left + w, y - h / 2, y + h / 2};
}

bool overlap(const Extent& a, const Extent& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(HudText, LongestTimesAndLapsStayWholeOnOneLineAndApart) {
    TestRace r({.laps = 7});
    r.toStart();
    auto& race = r.race();
    auto& d = r.t.pf().display;
    struct Shown {
        pf::Obj obj;
        const char* longest;
    } texts[] = {{race.timeText_, "Time: 12m 59.9s"},
                 {race.lastLapText, "Last Lap: 12m 59.9s"},
                 {race.lapText, "Lap: 7/7"}};
    std::vector<Extent> inks;
    for (const Shown& s : texts) {
        d.setText(s.obj, s.longest);
        EXPECT_FALSE(s.obj->boxed && s.obj->wraps) << s.longest << " would wrap";
        Extent e = inkOf(r.t, s.obj);
        EXPECT_GE(e.left, 0) << s.longest;
        EXPECT_LE(e.right, 480) << s.longest;
        inks.push_back(e);
    }
    pf::Obj icon = race.pauseIcon;
    inks.push_back({icon->x - icon->width / 2, icon->x + icon->width / 2,
                    icon->y - icon->height / 2, icon->y + icon->height / 2});
    for (size_t i = 0; i < inks.size(); ++i)
        for (size_t j = i + 1; j < inks.size(); ++j)
            EXPECT_FALSE(overlap(inks[i], inks[j])) << i << " overlaps " << j;

    // The drawn HUD shows the last lap's seconds: the right end of its letters changes when
    // the text is hidden (the same frame drawn twice).
    const Extent& lastLap = inks[1];
    auto endOfLastLap = [&] {
        std::string shot = (r.t.dataDir() / "hud.png").string();
        EXPECT_TRUE(r.t.driver().screenshot(shot));
        std::vector<Uint32> pixels;
        SDL_Surface* png = IMG_Load(shot.c_str());
        if (!png) return pixels;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(png);
        double scale = argb->w / 480.0;
        for (int y = int(lastLap.top * scale); y < int(lastLap.bottom * scale); ++y)
            for (int x = int((lastLap.right - 8) * scale); x < int(lastLap.right * scale); ++x)
                pixels.push_back(static_cast<Uint32*>(argb->pixels)[y * argb->pitch / 4 + x]);
        SDL_FreeSurface(argb);
        return pixels;
    };
    std::vector<Uint32> shown = endOfLastLap();
    if (const char* keep = std::getenv("HUD_SHOT")) r.t.driver().screenshot(keep);
    race.lastLapText->isVisible = false;
    std::vector<Uint32> hidden = endOfLastLap();
    race.lastLapText->isVisible = true;
    ASSERT_EQ(shown.size(), hidden.size());
    ASSERT_FALSE(shown.empty());
    size_t changed = 0;
    for (size_t i = 0; i < shown.size(); ++i) changed += shown[i] != hidden[i];
    EXPECT_GT(changed, shown.size() / 10) << "the end of \"Last Lap: 12m 59.9s\" is not drawn";
}

}  // namespace
}  // namespace brimble::test
