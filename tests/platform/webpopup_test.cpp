// The web popup against the real game server: every address and load error goes to the
// handler first, the more-games page lays out with its links and pictures, taps follow links,
// the wheel and dragging scroll within the page, the popup goes with its scene, and what it
// shows reaches the screen.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "shell/scenenames.h"
#include "support/localserver.h"
#include "support/stubserver.h"

namespace brimble::platform {
namespace {

// A small web server for what the game server does not serve: fixed answers by path, 404
// for the rest.
class PageServer : public test::StubServer {
  public:
    struct Answer {
        std::string type, body;
    };
    // The lambda takes the map over, so the answers live as long as the handler that serves them.
    // A key has to equal what pathOf gives for the request; there is no prefix matching.
    explicit PageServer(std::map<std::string, Answer> pages)
        : StubServer([pages = std::move(pages)](const std::string& request) {
              auto it = pages.find(pathOf(request));
              if (it == pages.end())
                  return Reply{.status = "404 Not Found", .type = "text/plain", .body = "no"};
              return Reply{.type = it->second.type, .body = it->second.body};
          }) {}
};

constexpr double kX = 80, kY = 0, kW = 400, kH = 320;  // where the more-games screen puts it

// What each test builds afresh: a server, a started game, and a handler that logs every request in
// `asked` and replies with `answer`, or with `onError` for a failed load. Both replies are read
// when the handler runs, so a test sets them before the step they should affect. The server is
// declared before the game and so outlives it.
struct Popup {
    test::LocalServer server;
    test::TestGame t;
    std::vector<WebRequest> asked;
    WebAnswer answer = WebAnswer::StayOpen, onError = WebAnswer::StayOpen;

    Popup() {
        t.start();
        // While scenes cross-fade only the incoming scene takes touches.
        t.driver().waitMs(kCrossFadeMs);
    }
    WebPopups& web() { return t.pf().web; }
    std::string moreGames() const { return server.url() + "/apps/android.asp?game=brimble"; }
    // The handler keeps a pointer to this fixture, so the fixture must stay where it is while a
    // popup is open. The handler may already run inside this call, for the first address.
    void open(const std::string& url, double height = kH, Owner owner = 0) {
        web().open({.x = kX,
                    .y = kY,
                    .width = kW,
                    .height = height,
                    .url = url,
                    .handler =
                        [this](const WebRequest& r) {
                            asked.push_back(r);
                            return r.isError ? onError : answer;
                        },
                    .owner = owner});
        t.driver().frames(3);  // the page, then its pictures
    }
    std::vector<WebPopups::Link> quorvaLinks() {
        std::vector<WebPopups::Link> out;
        for (auto& l : web().links())
            if (l.href.rfind("quorva:", 0) == 0) out.push_back(l);
        return out;
    }
    // Link boxes are in screen units, not page units, so their centre can be tapped as it stands.
    // They are only right for the scroll position at which they were read.
    void tapOn(const WebPopups::Link& l) { t.driver().tap(l.x + l.width / 2, l.y + l.height / 2); }
};

TEST(WebPopup, TheFirstAddressGoesToTheHandlerAndThePageLaysOut) {
    Popup f;
    ASSERT_TRUE(f.server.running());
    f.open(f.moreGames());
    // Still one request after three frames: the popup fetches the page's pictures without asking
    // the handler about them.
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked[0].url, f.moreGames());
    EXPECT_FALSE(f.asked[0].isError);
    EXPECT_TRUE(f.web().isOpen());
    EXPECT_GT(f.web().pageHeight(), 0);
    auto links = f.quorvaLinks();
    ASSERT_GE(links.size(), 3u) << "the page's store links";
    for (auto& l : links) {
        EXPECT_GT(l.width, 0) << l.href;
        EXPECT_GT(l.height, 0) << l.href;
        EXPECT_GE(l.x, kX) << l.href;
        EXPECT_LE(l.x + l.width, kX + kW) << l.href;
        EXPECT_GE(l.y, kY) << l.href;
    }
    EXPECT_LE(links[0].y + links[0].height, kY + kH) << "the first link shows without scrolling";
}

TEST(WebPopup, ATapAsksTheHandlerWithTheLinksAddressAndItsAnswerDecides) {
    // The first link is relative: from /a/page, `../next?x=1` climbs out of /a/ and becomes
    // /next?x=1. The second sits inside bold text and has a scheme of its own, which has to reach
    // the handler unchanged.
    PageServer pages({{"/a/page",
                       {"text/html",
                        "<p><a href='../next?x=1'>Next page</a></p>"
                        "<p>Also <b><a href='quorva:skyhop/'>Sky Hop</a></b></p>"}},
                      {"/next?x=1", {"text/plain", "The next page"}}});
    struct Case {
        const char* href;
        WebAnswer answer;
        bool loaded;
    } cases[] = {
        {"quorva:skyhop/", WebAnswer::StayOpen, false},
        {"quorva:skyhop/", WebAnswer::Close, false},
        {"http://", WebAnswer::StayOpen, true},
        {"http://", WebAnswer::Close, false},
    };
    for (const Case& c : cases) {
        Popup f;
        f.open(pages.url("/a/page"));
        std::string want =
            std::string(c.href) == "http://" ? pages.url("/next?x=1") : std::string(c.href);
        auto links = f.web().links();
        auto link =
            std::find_if(links.begin(), links.end(), [&](auto& l) { return l.href == want; });
        ASSERT_NE(link, links.end()) << want;
        // Counted once the first page is in, so any difference below comes from the tap alone.
        size_t sent = f.t.pf().http.sent().size();
        // Changed only after opening: a Close set earlier would have refused the first address,
        // and there would be no link to tap.
        f.answer = c.answer;
        f.tapOn(*link);
        ASSERT_EQ(f.asked.size(), 2u) << want;
        EXPECT_EQ(f.asked[1].url, want);
        EXPECT_FALSE(f.asked[1].isError);
        EXPECT_EQ(f.web().isOpen(), c.answer == WebAnswer::StayOpen) << want;
        // A quorva address is never fetched, even when the popup stays open; an http one is
        // fetched only if the handler lets the popup stay.
        ASSERT_EQ(f.t.pf().http.sent().size(), sent + (c.loaded ? 1 : 0)) << want;
        if (c.loaded) {
            EXPECT_EQ(f.t.pf().http.sent().back().url, want);
            f.t.driver().frames(1);
            EXPECT_TRUE(f.web().links().empty()) << "the next page has no links";
        }
    }
}

TEST(WebPopup, APressOnOneLinkReleasedOnAnotherFollowsNeither) {
    Popup f;
    f.open(f.moreGames());
    auto links = f.quorvaLinks();
    ASSERT_GE(links.size(), 2u);
    auto centre = [](const WebPopups::Link& l, double& x, double& y) {
        x = l.x + l.width / 2;
        y = l.y + l.height / 2;
    };
    double x0, y0, x1, y1;
    centre(links[0], x0, y0);
    centre(links[1], x1, y1);
    f.t.driver().touch(x0, y0, Phase::Began);
    f.t.driver().touch(x1, y1, Phase::Ended);
    EXPECT_EQ(f.asked.size(), 1u) << "only the first address";
    // An ordinary tap still works afterwards, so the abandoned press left nothing behind.
    f.tapOn(links[1]);
    ASSERT_EQ(f.asked.size(), 2u);
    EXPECT_EQ(f.asked[1].url, links[1].href);
}

TEST(WebPopup, LoadErrorsGoToTheHandlerWhichDecides) {
    struct Case {
        bool stopServer;
        const char* path;
        const char* code;
        WebAnswer answer;
    } cases[] = {
        {false, "/no/such/page", "404", WebAnswer::StayOpen},
        {false, "/no/such/page", "404", WebAnswer::Close},
        {true, "/apps/android.asp?game=brimble", "transport", WebAnswer::Close},
    };
    for (const Case& c : cases) {
        Popup f;
        std::string url = f.server.url() + c.path;
        // The address is put together first, then the server goes away, so the request finds
        // nobody listening and fails with "transport" instead of an HTTP status.
        if (c.stopServer) f.server.stop();
        f.onError = c.answer;
        f.open(url);
        // Two calls for one address: first the question whether to load it, which `answer` lets
        // through, then the same address again as an error, which `onError` decides.
        ASSERT_EQ(f.asked.size(), 2u) << c.code;
        EXPECT_EQ(f.asked[0].url, url);
        EXPECT_FALSE(f.asked[0].isError);
        EXPECT_EQ(f.asked[1].url, url);
        EXPECT_TRUE(f.asked[1].isError);
        EXPECT_EQ(f.asked[1].errorCode, c.code);
        EXPECT_EQ(f.web().isOpen(), c.answer == WebAnswer::StayOpen) << c.code;
    }
}

TEST(WebPopup, TheFirstAddressRefusedLoadsNothing) {
    Popup f;
    f.answer = WebAnswer::Close;
    size_t sent = f.t.pf().http.sent().size();
    f.open(f.moreGames());
    EXPECT_FALSE(f.web().isOpen());
    // No request went out at all, so the handler is asked before loading starts, not after.
    EXPECT_EQ(f.t.pf().http.sent().size(), sent);
}

TEST(WebPopup, WheelAndDragScrollWithinThePage) {
    constexpr double kShort = 100;
    Popup f;
    f.open(f.moreGames(), kShort);
    // The furthest the page can scroll: its height less the popup's 100 units. It must exceed 100
    // so that the 70-unit drags below are not cut short by the far end.
    double bottom = f.web().pageHeight() - kShort;
    ASSERT_GT(bottom, 100) << "the page is longer than the popup";
    WebPopups& w = f.web();
    const double cx = kX + kW / 2, cy = kY + kShort / 2;

    EXPECT_FALSE(w.wheel(kX - 10, cy, -1)) << "outside the popup";
    EXPECT_EQ(w.scroll(), 0);
    EXPECT_TRUE(w.wheel(cx, cy, -1));
    f.t.driver().frames(1);
    EXPECT_GT(w.scroll(), 0);
    // A thousand notches overshoot by far, so the result must be exactly the limit. Negative turns
    // go down the page, positive ones up.
    w.wheel(cx, cy, -1000);
    EXPECT_EQ(w.scroll(), bottom);
    w.wheel(cx, cy, 1000);
    EXPECT_EQ(w.scroll(), 0);

    // Moves in two steps, so the scroll must add up both: from 90 to 60 the finger passes 75, and
    // 15 + 15 gives 30.
    auto drag = [&](double fromY, double toY) {
        f.t.driver().touch(cx, fromY, Phase::Began);
        f.t.driver().touch(cx, (fromY + toY) / 2, Phase::Moved);
        f.t.driver().touch(cx, toY, Phase::Moved);
        f.t.driver().touch(cx, toY, Phase::Ended);
    };
    drag(90, 60);
    EXPECT_EQ(w.scroll(), 30);
    drag(60, 90);
    EXPECT_EQ(w.scroll(), 0) << "clamped at the top";
    drag(90, 20);
    EXPECT_EQ(w.scroll(), 70);
    w.wheel(cx, cy, -1000);
    drag(90, 10);
    EXPECT_EQ(w.scroll(), bottom) << "clamped at the bottom";
    // Exactly 70 back from the bottom: the overshoot of the drag before was dropped, not saved up
    // to be undone first.
    drag(20, 90);
    EXPECT_EQ(w.scroll(), bottom - 70);
    EXPECT_EQ(f.asked.size(), 1u) << "a drag follows no link";

    // Links move with the page, and a tap follows the one under the finger.
    auto below = f.quorvaLinks().back();
    w.wheel(cx, cy, -1000);
    EXPECT_EQ(w.scroll(), bottom);
    f.t.driver().frames(1);
    // Read again after the scroll: the page went 70 units further, so the same link now sits 70
    // higher and the old box is out of date.
    auto moved = f.quorvaLinks().back();
    EXPECT_DOUBLE_EQ(moved.y, below.y - 70);
    f.tapOn(moved);
    ASSERT_EQ(f.asked.size(), 2u);
    EXPECT_EQ(f.asked[1].url, moved.href);
}

TEST(WebPopup, PicturesLoadAndThePageIsLaidOutAgain) {
    test::TempDir dir;
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(red, nullptr, 0xFFFF0000u);
    auto png = dir.path() / "red.png";
    ASSERT_EQ(IMG_SavePNG(red, png.string().c_str()), 0);
    SDL_FreeSurface(red);
    std::ifstream in(png, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    PageServer pages({{"/page", {"text/html", "<p>Before</p><img src='red.png'><p>After</p>"}},
                      {"/red.png", {"image/png", bytes}}});
    Popup f;
    // Opened without a handler, and with frames run one at a time: the first brings the page and
    // asks for the picture, the second brings the picture, so the height can be read in between.
    f.web().open({.x = kX, .y = kY, .width = kW, .height = kH, .url = pages.url("/page")});
    f.t.driver().frames(1);
    double before = f.web().pageHeight();
    EXPECT_EQ(f.t.pf().http.sent().back().url, pages.url("/red.png"));
    f.t.driver().frames(1);
    EXPECT_GT(f.web().pageHeight(), before) << "the picture takes its room";

    Obj view = f.t.driver().findByImage("mem:popup-1");
    ASSERT_TRUE(view);
    const PixelBuffer* shown = f.t.pf().display.memoryPictures().find(view->image);
    ASSERT_TRUE(shown);
    // Where the picture is: below the first paragraph, at the body's margin.
    uint32_t seen = 0;
    // Searches the whole painted buffer and stops at the first pixel of exactly the opaque red
    // that filled the picture.
    for (int y = 0; y < shown->height && !seen; ++y)
        for (int x = 0; x < shown->width; ++x)
            if (shown->pixels[static_cast<size_t>(y * shown->width + x)] == 0xFFFF0000u) {
                seen = 1;
                break;
            }
    EXPECT_TRUE(seen) << "the picture is drawn";
}

TEST(WebPopup, APopupShownAndLeftAloneIsNotPaintedAgain) {
    Popup f;
    f.open(f.moreGames());
    Obj view = f.t.driver().findByImage("mem:popup-1");
    ASSERT_TRUE(view);
    // The picture's version goes up when it is painted, so an unchanged number over ten frames
    // means no painting, and one wheel turn must raise it.
    auto version = [&] { return f.t.pf().display.memoryPictures().find(view->image)->version; };
    uint64_t v = version();
    f.t.driver().frames(10);
    EXPECT_EQ(version(), v);
    f.web().wheel(kX + 10, kY + 10, -1);
    f.t.driver().frames(1);
    EXPECT_GT(version(), v);
}

TEST(WebPopup, GoesWithItsSceneAndWhenClosed) {
    Popup f;
    // The popup is tied to the scene by this owner, taken while that scene is still the current
    // one.
    Owner menu = f.t.pf().scenes.currentScene()->owner();
    f.open(f.moreGames(), kH, menu);
    ASSERT_TRUE(f.web().isOpen());
    f.t.game().gotoScene(scene::info);
    f.t.driver().waitMs(400);
    EXPECT_FALSE(f.web().isOpen());
    EXPECT_FALSE(f.t.driver().findByImage("mem:popup-1"));
    // The picture in memory has to go too, not just the object that shows it.
    EXPECT_FALSE(f.t.pf().display.memoryPictures().contains("mem:popup-1"));

    f.open(f.moreGames());
    ASSERT_TRUE(f.web().isOpen());
    f.web().close();
    EXPECT_FALSE(f.web().isOpen());
    EXPECT_TRUE(f.web().links().empty());
}

TEST(WebPopup, TheScreenShowsWhatThePopupPainted) {
    Popup f;
    f.open(f.moreGames());
    const auto shot = std::string("/tmp/popup.png");
    ASSERT_TRUE(f.t.driver().screenshot(shot));
    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_TRUE(png);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(png);
    Obj view = f.t.driver().findByImage("mem:popup-1");
    ASSERT_TRUE(view);
    const PixelBuffer* shown = f.t.pf().display.memoryPictures().find(view->image);
    // The popup reaches the screen's right edge (80 + 400 = 480), so its width is the screenshot's
    // less the left part. At two pixels a unit that is 960 - 160 = 800.
    ASSERT_EQ(shown->width, rgb->w - static_cast<int>(2 * kX))
        << "painted at the screenshot's scale";
    // Sample points in the popup's own pixels, all inside its 800 by 640.
    for (int y : {5, 100, 400, 630})
        for (int x : {5, 200, 700}) {
            uint32_t painted = shown->pixels[static_cast<size_t>(y * shown->width + x)];
            // The pitch counts bytes, so a quarter of it is one row in pixels. The column moves
            // right by the popup's left edge, 160 pixels; the row needs no shift because kY is 0.
            uint32_t onScreen = static_cast<uint32_t*>(rgb->pixels)[static_cast<size_t>(
                y * rgb->pitch / 4 + x + 2 * static_cast<int>(kX))];
            // Only the colours are compared; the mask drops the alpha byte.
            EXPECT_EQ(painted & 0xFFFFFF, onScreen & 0xFFFFFF) << x << "," << y;
        }
    SDL_FreeSurface(rgb);
}

}  // namespace
}  // namespace brimble::platform
