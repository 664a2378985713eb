// One HTML page of the web popup: parsed and laid out by litehtml under a user-agent
// stylesheet of our own, its text shaped by Pango and everything drawn by cairo into a pixel
// buffer. Lengths are CSS pixels, one to a logical unit (as a phone's web view counts a CSS
// pixel as a point); painting scales them to the buffer's pixels, so the page is drawn at the
// output's resolution.
//
// The page fetches nothing itself: it names the images it wants, and is handed their bytes.
// External stylesheets are not fetched.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brimble::platform {

// The absolute address of `ref` read against `base` (RFC 3986 reference resolution, dot
// segments removed). A reference with a scheme of its own ("quorva:name/") keeps it; spaces
// and bytes outside ASCII are percent-encoded.
std::string resolveUrl(const std::string& base, const std::string& ref);
// True for an http: or https: address (the only ones the popup loads).
bool isWebAddress(const std::string& url);

// What every page shares: the parsed user-agent stylesheet and the font machinery. Making it
// loads the font configuration, which is slow the first time: make it before a page is due.
class WebEngine {
  public:
    WebEngine();
    ~WebEngine();
    WebEngine(const WebEngine&) = delete;
    WebEngine& operator=(const WebEngine&) = delete;
    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

class WebPage {
  public:
    // Page coordinates: CSS pixels from the page's top left corner.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };
    struct Link {
        std::string href;  // resolved
        Box box;           // around all of the link's pieces
    };

    // wantImage is called (while the page is made or laid out) with the address of each
    // picture the page shows, once per address.
    WebPage(WebEngine& engine, const std::string& html, const std::string& url,
            std::function<void(const std::string& url)> wantImage);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // The address links and pictures are read against (the page's, or its <base>).
    const std::string& baseUrl() const;
    void layout(int viewportWidth, int viewportHeight);
    int height() const;
    // Draws the viewport scrolled down by `scroll` CSS pixels into a 0xAARRGGBB buffer of
    // pixelWidth x pixelHeight (opaque: the page's canvas is white).
    void paint(uint32_t* pixels, int pixelWidth, int pixelHeight, double scroll) const;

    // A picture's bytes (empty when it could not be fetched or read). True when the page has
    // to be laid out again.
    bool imageArrived(const std::string& url, const std::string& bytes);

    // A finger on the page, in page coordinates; `scroll` is the viewport's offset. Each
    // answers true when the page's look changed (hover and active styles): lay out again.
    bool press(int x, int y, int scroll);
    // The release of the press: the resolved address of the link when it was pressed and
    // released on the same link.
    std::optional<std::string> release(int x, int y, int scroll, bool& changed);
    // The press became a drag: nothing is followed.
    bool cancel();

    std::vector<Link> links() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace brimble::platform
