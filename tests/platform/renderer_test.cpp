// The renderer and font service, headless: scenes are rendered to PNG with the software
// renderer, read back and probed at known output pixels.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/renderer.h"

namespace brimble::platform {
namespace {

namespace fs = std::filesystem;

// Builds scenes in a Display, renders them to a PNG, loads that file again as a Frame and compares
// chosen pixels with expected colours. RendererTest owns the temporary directory, the fonts and
// the display, and its helpers write source pictures, add rectangles and render. Scene tests are
// table driven: a case's build function fills the stage, then its probes are checked in output
// pixels, not logical units. Text tests instead scan the whole frame for bright pixels inside and
// outside an expected area, and the last test measures text without rendering.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

// A rendered frame read back from its PNG.
class Frame {
  public:
    // A file that fails to load leaves surface_ null, which loaded() reports. The conversion to
    // RGBA32 fixes the byte order as red, green, blue, alpha on any platform, and at() depends on
    // that.
    explicit Frame(const fs::path& png) {
        if (SDL_Surface* s = IMG_Load(png.string().c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
        }
    }
    // SDL_FreeSurface accepts null, so a frame that failed to load needs no special case.
    ~Frame() { SDL_FreeSurface(surface_); }
    // The frame owns its surface; a copy would free the same surface a second time.
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    bool loaded() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    // Rows are stepped by pitch, which is in bytes and may be larger than width times 4. Nothing
    // is range checked: the surface must be loaded and x, y must lie inside it.
    Rgb at(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    int brightness(int x, int y) const {
        Rgb c = at(x, y);
        return std::max({c.r, c.g, c.b});
    }

  private:
    SDL_Surface* surface_ = nullptr;
};

::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 6) {
    // The tolerance applies to each channel separately and absorbs rounding: half of 255 may come
    // out as 127 or 128, and both match a wanted 128.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", "
           << want.g << ", " << want.b << ")";
}

// Gives each test an empty directory and a fresh display. The helpers are public because scene
// build functions are plain lambdas that call them from outside the class.
class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterized tests have slashes in their suite and test names, which would turn one
        // directory name into nested ones.
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::temp_directory_path() / ("brimble-renderer-" + name);
        // An earlier run that ended before TearDown may have left its files here; they must not be
        // taken for this run's output.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "images");
        // The display keeps a pointer to fonts_, which is declared before display_ and therefore
        // destroyed after it.
        display_.setMetrics(&fonts_);
    }
    void TearDown() override { fs::remove_all(dir_); }

  public:
    // A picture of solid colour blocks, block x block pixels each, rows top to bottom.
    void writePicture(const std::string& image, const std::vector<std::vector<Rgb>>& rows,
                      int block = 8) {
        // The width comes from the first row, so rows must not be empty. With the default block of
        // 8, two rows of two colours make a 16 x 16 picture. The target's folder must already
        // exist; SetUp creates "images". A failed ASSERT here leaves just this helper, not the
        // calling test.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
            0, block * int(rows[0].size()), block * int(rows.size()), 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        for (size_t y = 0; y < rows.size(); ++y) {
            for (size_t x = 0; x < rows[y].size(); ++x) {
                SDL_Rect r{int(x) * block, int(y) * block, block, block};
                const Rgb& c = rows[y][x];
                SDL_FillRect(s, &r,
                             SDL_MapRGBA(s->format, Uint8(c.r), Uint8(c.g), Uint8(c.b), 255));
            }
        }
        ASSERT_EQ(IMG_SavePNG(s, (dir_ / image).string().c_str()), 0);
        SDL_FreeSurface(s);
    }

    // GoogleTest's fatal assertions need a void function, so failures here are recorded without
    // stopping. Callers must check loaded() again before they read pixels, or they would go
    // through a null surface.
    std::unique_ptr<Frame> render(int w = kLogicalWidth, int h = kLogicalHeight) {
        fs::path out = dir_ / "frame.png";
        EXPECT_TRUE(renderPng(display_, display_.stage().handle(), fonts_, dir_, out, w, h));
        auto frame = std::make_unique<Frame>(out);
        EXPECT_TRUE(frame->loaded());
        return frame;
    }

    // x and y are the rectangle's centre: 40 wide at x 100 covers 80 to 120.
    Obj rect(Obj parent, double x, double y, double w, double h, Color fill = {1, 0, 0}) {
        return display_.newRect(parent, {.x = x, .y = y, .width = w, .height = h, .fill = fill});
    }

  protected:
    fs::path dir_;
    Fonts fonts_;
    Display display_;
};

struct Probe {
    int x, y;
    Rgb want;
};

struct SceneCase {
    const char* name;
    int outW, outH;
    // Receives the fixture for its helpers, and the display and stage for objects the helpers
    // don't cover.
    std::function<void(RendererTest&, Display&, Obj stage)> build;
    std::vector<Probe> probes;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name rather
// than the raw bytes of the struct.
void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

// RendererTest already derives from Test, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class RendererScene : public RendererTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(RendererScene, DrawsTheSceneWhereItBelongs) {
    const SceneCase& c = GetParam();
    c.build(*this, display_, display_.stage());
    auto frame = render(c.outW, c.outH);
    ASSERT_TRUE(frame->loaded());
    for (const Probe& p : c.probes)
        EXPECT_TRUE(near(frame->at(p.x, p.y), p.want)) << "at (" << p.x << ", " << p.y << ")";
}

using Self = RendererTest;

INSTANTIATE_TEST_SUITE_P(
    Scenes, RendererScene,
    ::testing::Values(
        // 800 x 600: scale 5/3, the logical screen spans y 33.3 .. 566.7; what lies beyond it
        // shows above and below.
        SceneCase{
            "LetterboxShowsWhatLiesBeyondTheLogicalScreen",
            800,
            600,
            [](Self& t, Display& d, Obj stage) {
                // Blue covers the whole output including the strips above and below, so a black
                // pixel there would mean the area was clipped.
                t.rect(stage, 240, 160, 2000, 2000, {0, 0, 1});
                // Covers logical y 25 to 55, which is output y 75 to 125 (33.3 + y * 5/3), so the
                // probe at 135 falls just below it.
                d.newRect(stage, {.x = 60, .y = 40, .width = 60, .height = 30, .fill = {1, 0, 0}});
                d.newRect(stage,
                          {.x = 240, .y = -10, .width = 20, .height = 20, .fill = {0, 1, 0}});
            },
            {{100, 100, kRed},   // (60, 40) logical
             {100, 135, kBlue},  // just below the red rect
             {400, 17, kGreen},  // (240, -10) logical, above the logical screen
             {300, 10, kBlue},   // above the logical screen
             {400, 590, kBlue},  // below it
             {400, 300, kBlue}}},
        // 1138 x 640 (16:9): scale 2, 89 pixels beyond each side.
        SceneCase{"WideOutputShowsBothSides",
                  1138,
                  640,
                  [](Self& t, Display& d, Obj) {
                      // Logical x -20 lands at output 89 - 40 = 49, and 510 at 89 + 1020 = 1109;
                      // both are outside the logical screen.
                      t.rect(d.stage(), -20, 160, 20, 20, {0, 1, 0});
                      t.rect(d.stage(), 510, 160, 20, 20, {1, 0, 0});
                  },
                  {{49, 320, kGreen}, {1109, 320, kRed}, {5, 320, kBlack}, {569, 320, kBlack}}},
        SceneCase{
            "RotationByNinetyTurnsAWideRectUpright",
            480,
            320,
            [](Self& t, Display&, Obj stage) { t.rect(stage, 240, 160, 100, 20)->rotation = 90; },
            {{240, 200, kRed}, {240, 120, kRed}, {280, 160, kBlack}, {200, 160, kBlack}}},
        // The right ends of the rect and the picture dip below their centres.
        SceneCase{
            "PositiveRotationTurnsClockwise",
            480,
            320,
            [](Self& t, Display& d, Obj stage) {
                t.writePicture("images/red.png", {{kRed}});
                // At 30 degrees the right end of the rect lies about 43 across and 25 down from
                // the centre, so the probe at (+35, +20) is on the bar. A counterclockwise turn
                // would colour (+35, -20) instead.
                t.rect(stage, 140, 160, 100, 10)->rotation = 30;
                d.newImage(
                     stage,
                     {.image = "images/red.png", .width = 100, .height = 10, .x = 340, .y = 160})
                    ->rotation = 30;
            },
            {{140 + 35, 160 + 20, kRed},
             {140 + 35, 160 - 20, kBlack},
             {340 + 35, 160 + 20, kRed},
             {340 + 35, 160 - 20, kBlack}}},
        SceneCase{
            "NegativeXScaleMirrorsAPicture",
            480,
            320,
            [](Self& t, Display& d, Obj stage) {
                // Red top left only: a mirror is told apart from a half turn.
                t.writePicture("images/corner.png", {{kRed, kBlue}, {kBlue, kBlue}});
                // The picture spans x 200 to 280 and y 140 to 180. Mirroring moves the red quarter
                // to the top right, where (260, 150) finds it; a half turn would put it at the
                // bottom right and colour (260, 170).
                d.newImage(
                     stage,
                     {.image = "images/corner.png", .width = 80, .height = 40, .x = 240, .y = 160})
                    ->xScale = -1;
            },
            {{260, 150, kRed}, {260, 170, kBlue}, {220, 150, kBlue}}},
        SceneCase{"HalfAlphaOverBlackIsHalfIntensity",
                  480,
                  320,
                  [](Self& t, Display&, Obj stage) {
                      t.rect(stage, 240, 160, 40, 40, {1, 1, 1})->alpha = 0.5;
                  },
                  {{240, 160, {128, 128, 128}}}},
        SceneCase{"GroupScaleAppliesToChildren",
                  480,
                  320,
                  [](Self& t, Display& d, Obj stage) {
                      Obj g = d.newGroup(stage);
                      // The scale must apply to the child's offset as well as its size: 20 becomes
                      // 40, which centres the child at x 280. With the offset left unscaled, the
                      // child would cover 240 to 280 and the probe at 250 would be red.
                      g->x = 240, g->y = 160;
                      g->scale(2);
                      t.rect(g, 20, 0, 20, 20);  // screen 260 .. 300 x 140 .. 180
                  },
                  {{262, 142, kRed}, {297, 177, kRed}, {303, 160, kBlack}, {250, 160, kBlack}}},
        SceneCase{"HiddenObjectsAndGroupsDrawNothing",
                  480,
                  320,
                  [](Self& t, Display& d, Obj stage) {
                      // The child's own isVisible is left alone, so its absence from the picture
                      // shows that hiding a group hides its contents.
                      Obj g = d.newGroup(stage);
                      t.rect(g, 100, 100, 40, 40);
                      g->isVisible = false;
                      t.rect(stage, 300, 100, 40, 40)->isVisible = false;
                  },
                  {{100, 100, kBlack}, {300, 100, kBlack}}},
        SceneCase{
            "HueOf120TurnsARedPictureGreen",
            480,
            320,
            [](Self& t, Display& d, Obj stage) {
                t.writePicture("images/red.png", {{kRed}});
                // The untinted copy uses the same file, so a hue that carried over to other uses
                // of the picture would show at (100, 100).
                d.newImage(
                    stage,
                    {.image = "images/red.png", .width = 40, .height = 40, .x = 100, .y = 100});
                d.newImage(
                     stage,
                     {.image = "images/red.png", .width = 40, .height = 40, .x = 300, .y = 100})
                    ->hue = 120;
            },
            // hue-rotate(120) of pure red: (0, 0.213 + 0.5 * 0.213 + 0.866 * 0.143, 0)
            {{100, 100, kRed}, {300, 100, {0, 113, 0}}}},
        SceneCase{"SkewedPictureIsDrawnAsAQuad",
                  480,
                  320,
                  [](Self& t, Display& d, Obj stage) {
                      t.writePicture("images/red.png", {{kRed}});
                      Obj g = d.newGroup(stage);
                      g->x = 240, g->y = 160;
                      // Stretching only x around a rotated child gives a shear, which no width,
                      // height and angle can describe. A point is inside the rhombus while |dx|/85
                      // + |dy|/28 stays below 1: (75, 0) gives 0.88 and is red, while (60, 20)
                      // gives about 1.42 and is black.
                      g->xScale = 3;
                      Obj img =
                          d.newImage(g, {.image = "images/red.png", .width = 40, .height = 40});
                      img->rotation = 45;  // a rhombus reaching 85 across and 28 up and down
                  },
                  {{240, 160, kRed},
                   {240 + 75, 160, kRed},
                   {240, 160 + 20, kRed},
                   {240 + 60, 160 + 20, kBlack},
                   {240, 160 + 32, kBlack}}},
        SceneCase{"SpriteShowsItsCurrentFrame",
                  480,
                  320,
                  [](Self& t, Display& d, Obj stage) {
                      // The sheet is 16 x 16 pixels, four frames of 8 x 8 counted from 1 along the
                      // rows: red, blue, green, red.
                      t.writePicture("images/sheet.png", {{kRed, kBlue}, {kGreen, kRed}});
                      auto sheet = std::make_shared<SheetDef>(
                          SheetDef{.image = "images/sheet.png",
                                   .frameWidth = 8,
                                   .frameHeight = 8,
                                   .frameCount = 4,
                                   .sequences = {{.name = "blink", .frames = {1, 2, 3}}}});
                      Obj s =
                          d.newSprite(stage, {.sheet = sheet, .sequence = {}, .x = 100, .y = 100});
                      s->width = s->height = 40;
                      // The index counts from 0 within the sequence, so 2 selects the third entry
                      // of {1, 2, 3}.
                      s->frameIndex = 2;  // frame 3: second row, first column
                  },
                  {{100, 100, kGreen}, {85, 85, kGreen}}},
        SceneCase{
            "MissingPictureDrawsNothing",
            480,
            320,
            [](Self&, Display& d, Obj stage) {
                // Tried with a hue and without one. render() still expects renderPng to succeed,
                // so a missing file must not fail the whole frame.
                d.newImage(
                     stage,
                     {.image = "images/nowhere.png", .width = 40, .height = 40, .x = 100, .y = 100})
                    ->hue = 90;
                d.newImage(
                    stage,
                    {.image = "images/nowhere.png", .width = 40, .height = 40, .x = 200, .y = 100});
            },
            {{100, 100, kBlack}, {200, 100, kBlack}}}),
    [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    // For boxed text the area is the box around its centre: x 240 with boxWidth 200 gives 140 to
    // 340. For unboxed text it is a loose margin around (100, 100).
    TextDef def;
    // The logical area the text must stay inside.
    double left, top, right, bottom;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class RendererText : public RendererTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(RendererText, WhiteTextLandsInsideItsBoxOnly) {
    const TextCase& c = GetParam();
    display_.newText(display_.stage(), c.def);
    auto frame = render(960, 640);  // two output pixels per logical unit
    ASSERT_TRUE(frame->loaded());
    int inside = 0, outside = 0;
    for (int y = 0; y < frame->height(); ++y) {
        for (int x = 0; x < frame->width(); ++x) {
            // Skips the black background and the faint antialiased rims of glyphs, so only clearly
            // lit pixels are counted.
            if (frame->brightness(x, y) < 128) continue;
            // Bounds are doubled to output pixels with one pixel of slack: 140 to 340 becomes 279
            // to 681.
            bool in = x >= c.left * 2 - 1 && x <= c.right * 2 + 1 && y >= c.top * 2 - 1 &&
                      y <= c.bottom * 2 + 1;
            (in ? inside : outside) += 1;
        }
    }
    // A blank frame would also have nothing outside the box, so some lit pixels are required
    // inside it.
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RendererText,
    ::testing::Values(TextCase{"BoxedLeftAligned",
                               {.text = "Hello there, racer",
                                .x = 240,
                                .y = 160,
                                .size = 16,
                                .align = Align::Left,
                                .boxWidth = 200,
                                .boxHeight = 60},
                               140,
                               130,
                               340,
                               190},
                      // Wraps inside a narrow box and is cut at the box's bottom.
                      TextCase{"BoxedWrappedAndCut",
                               {.text = "one two three four five six seven eight nine ten",
                                .x = 240,
                                .y = 160,
                                .size = 16,
                                .align = Align::Right,
                                .boxWidth = 80,
                                .boxHeight = 40},
                               200,
                               140,
                               280,
                               180},
                      TextCase{"UnboxedTwoLines",
                               {.text = "LAP 1\nBEST 0:42", .x = 100, .y = 100, .size = 12},
                               60,
                               80,
                               140,
                               120}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(FontsMeasure, GrowsWithLengthAndSizeAndLines) {
    Fonts fonts;
    auto measure = [&](const std::string& text, double size) {
        // A bare Node that belongs to no display is enough; kind, text and fontSize are set, and
        // measure() returns its results through w and h.
        Node n;
        n.kind = Kind::Text;
        n.text = text;
        n.fontSize = size;
        double w = 0, h = 0;
        fonts.measure(n, w, h);
        return std::make_pair(w, h);
    };
    auto [w1, h1] = measure("Race", 12);
    auto [w2, h2] = measure("Race on", 12);
    auto [w3, h3] = measure("Race", 24);
    auto [w4, h4] = measure("Race\nRace", 12);
    EXPECT_GT(w1, 0);
    EXPECT_GT(w2, w1);
    // Doubling the font size need not scale glyph metrics exactly, so 5 percent of the smaller
    // text's value is allowed. Repeating the same line at the same size must match almost exactly:
    // equal width, twice the height.
    EXPECT_NEAR(w3, 2 * w1, 0.05 * w1);
    EXPECT_NEAR(h3, 2 * h1, 0.05 * h1);
    EXPECT_NEAR(w4, w1, 1e-9);
    EXPECT_NEAR(h4, 2 * h1, 1e-9);
    // Accepts a line height from 12.72 to 15.12 around the expected 13.92.
    EXPECT_NEAR(h1, 12 * 1.16, 12 * 0.1);  // DejaVu's line skip is a little over its size
}

}  // namespace
}  // namespace brimble::platform
