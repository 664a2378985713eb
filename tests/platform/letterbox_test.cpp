// The letterbox: the 480 x 320 logical screen fitted uniformly into a window and centred, with
// the window's side (or top and bottom) areas showing, and taking touches for, what lies
// beyond it.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/display.h"
#include "platform/renderer.h"
#include "support/testgame.h"

namespace brimble::platform {
namespace {

struct FitCase {
    const char* name;
    int windowW, windowH;
    double scale, offsetX, offsetY;
    Letterbox::Area seen;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class LetterboxFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(LetterboxFit, FitsCentresAndShowsBeyondTheLogicalScreen) {
    const FitCase& c = GetParam();
    Letterbox box = Letterbox::fit(c.windowW, c.windowH);
    EXPECT_DOUBLE_EQ(box.scale, c.scale);
    EXPECT_NEAR(box.offsetX, c.offsetX, 1e-9);
    EXPECT_NEAR(box.offsetY, c.offsetY, 1e-9);

    Letterbox::Area a = box.visibleArea();
    EXPECT_NEAR(a.left, c.seen.left, 1e-9);
    EXPECT_NEAR(a.top, c.seen.top, 1e-9);
    EXPECT_NEAR(a.right, c.seen.right, 1e-9);
    EXPECT_NEAR(a.bottom, c.seen.bottom, 1e-9);

    // The window's corners are the visible area's corners; the centre stays the centre.
    Letterbox::Point topLeft = box.toLogical(0, 0);
    Letterbox::Point bottomRight = box.toLogical(c.windowW, c.windowH);
    Letterbox::Point centre = box.toLogical(c.windowW / 2.0, c.windowH / 2.0);
    EXPECT_NEAR(topLeft.x, c.seen.left, 1e-9);
    EXPECT_NEAR(topLeft.y, c.seen.top, 1e-9);
    EXPECT_NEAR(bottomRight.x, c.seen.right, 1e-9);
    EXPECT_NEAR(bottomRight.y, c.seen.bottom, 1e-9);
    EXPECT_NEAR(centre.x, kLogicalWidth / 2.0, 1e-9);
    EXPECT_NEAR(centre.y, kLogicalHeight / 2.0, 1e-9);

    Letterbox::Point back = box.toWindow(topLeft.x, topLeft.y);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LetterboxFit,
    ::testing::Values(
        // The default window: 2 pixels a unit, 44.5 units beyond each side.
        FitCase{"Wide1138x640", 1138, 640, 2, 89, 0, {-44.5, 0, 524.5, 320}},
        FitCase{"Wide1280x720", 1280, 720, 2.25, 100, 0, {-100 / 2.25, 0, 480 + 100 / 2.25, 320}},
        // 4:3: the width fits, 20 units show above and below.
        FitCase{"Square640x480", 640, 480, 4.0 / 3, 0, 80.0 / 3, {0, -20, 480, 340}},
        FitCase{"Exact960x640", 960, 640, 2, 0, 0, {0, 0, 480, 320}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LetterboxFit, EmptyWindowMapsWithoutDividingByZero) {
    Letterbox box = Letterbox::fit(0, 0);
    Letterbox::Point p = box.toLogical(10, 10);
    EXPECT_DOUBLE_EQ(p.x, 10);
    EXPECT_DOUBLE_EQ(p.y, 10);
}

// Taps in the window's side areas reach the objects the game put beyond the logical screen.
TEST(LetterboxTouch, TapsBeyondTheLogicalScreenReachObjectsThere) {
    Display d;
    auto tappable = [&](double x, double y) {
        Obj o = d.newRect(d.stage(), {.x = x, .y = y, .width = 60, .height = 40});
        o->onTap = [](const TapEvent&) { return true; };
        return o.handle();
    };
    Handle pastRight = tappable(500, 300);  // a button running past the right edge
    Handle pastLeft = tappable(-20, 20);
    Handle below = tappable(240, 350);

    struct Tap {
        int windowW, windowH;
        double px, py;
        Handle want;
    };
    const Tap taps[] = {
        {1138, 640, 1130, 600, pastRight},  // logical (520.5, 300)
        {1138, 640, 10, 40, pastLeft},      // logical (-39.5, 20)
        {640, 480, 320, 470, below},        // logical (240, 332.5)
    };
    for (const Tap& t : taps) {
        Letterbox::Point at = Letterbox::fit(t.windowW, t.windowH).toLogical(t.px, t.py);
        EXPECT_EQ(d.hitTest(d.stage().handle(), at.x, at.y, Display::Want::Tap), t.want)
            << t.windowW << "x" << t.windowH << " at (" << t.px << ", " << t.py << ")";
    }
}

// Screenshots show the logical screen unless asked for a wider output, which shows beyond it.
TEST(LetterboxShot, ScriptScreenshotsTakeTheWiderViewOnlyWhenAsked) {
    test::TempDir dir;
    Platform p{PlatformConfig{.headless = true, .dataDir = dir.path(), .seed = 1}};
    Driver drive{p};
    p.display.newRect(p.display.stage(),
                      {.x = 510, .y = 160, .width = 20, .height = 20, .fill = {1, 0, 0}});
    const std::string plain = (dir.path() / "plain.png").string();
    const std::string wide = (dir.path() / "wide.png").string();
    std::string error;
    ASSERT_TRUE(
        drive.runScript("screenshot " + plain + "\nscreenshot " + wide + " 1138 640\n", error))
        << error;

    struct Shot {
        std::string file;
        int width;
        bool redPastTheRightEdge;  // logical (510, 160)
    };
    for (const Shot& s : {Shot{plain, 960, false}, Shot{wide, 1138, true}}) {
        SDL_Surface* png = IMG_Load(s.file.c_str());
        ASSERT_NE(png, nullptr) << s.file;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(png);
        EXPECT_EQ(rgba->w, s.width);
        EXPECT_EQ(rgba->h, 640);
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + 320 * rgba->pitch;
        int x = rgba->w - 30;  // right beyond 480 in the wide shot, inside the plain one
        EXPECT_EQ(row[x * 4] > 200, s.redPastTheRightEdge) << s.file;
        SDL_FreeSurface(rgba);
    }

    for (const char* bad : {"screenshot x.png 1138", "screenshot x.png 0 640",
                            "screenshot x.png 1138 640 2", "screenshot x.png wide"}) {
        EXPECT_FALSE(drive.runScript(bad, error)) << bad;
    }
}

}  // namespace
}  // namespace brimble::platform
