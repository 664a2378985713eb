// The in-app web popup: a real HTML/CSS page fetched with the game's HTTP client, laid out by
// litehtml with a user-agent stylesheet of our own, drawn with pangocairo into a texture at
// the output's resolution and shown at the rectangle the screen gives, above the screens
// (like the text fields, it is not part of any scene's group; alerts draw above it). The
// mouse wheel and dragging scroll it; a tap (press and release on the same link) follows a
// link. Images of the page load through the same client and the page is laid out again as
// they arrive. The page is laid out and painted only when something changed: a frame with
// the popup shown and nothing new costs nothing.
//
// A CSS pixel of the page is a logical unit (as a phone's web view counts a CSS pixel as a
// point); the page is painted at the output's pixels per logical unit, 2 unless the backend
// says otherwise (headless screenshots are 960 x 640).
//
// Every address the popup is about to load (the first page and every followed link, resolved
// against the page's address) and every load error (a transport error or a non-2xx status)
// goes to the screen's handler first, which answers whether the popup stays open (and loads
// the address) or closes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/http.h"
#include "platform/timeline.h"

namespace brimble::platform {

struct WebRequest {
    std::string url;
    bool isError = false;   // a load error of `url` (then errorCode says what)
    std::string errorCode;  // "transport" or the HTTP status, e.g. "404"
};

enum class WebAnswer { StayOpen, Close };

struct WebPopupDef {
    double x = 0, y = 0, width = 0, height = 0;  // top left corner and size, logical units
    std::string url;
    std::function<WebAnswer(const WebRequest&)> handler;
    Owner owner = 0;  // the scene's: the popup closes when that scene is discarded
};

class WebPopups {
  public:
    WebPopups(Display& display, Obj layer, Http& http);
    ~WebPopups();
    // One popup at a time: opening another closes the first.
    void open(WebPopupDef def);
    void close();
    bool isOpen() const;
    void dropOwner(Owner owner);
    // Once a frame: lays out and paints what has changed.
    void step();
    // The output's pixels per logical unit (the desktop backend: its window's).
    void setPixelScale(double scale);

    // The mouse wheel at (x, y), logical units: dy notches, positive away from the player (up
    // the page). True when the popup took it.
    bool wheel(double x, double y, double dy);
    // Tests and scripts: the page's height, the scroll offset and the links, in logical units.
    double pageHeight() const;
    double scroll() const;
    struct Link {
        std::string href;
        double x = 0, y = 0, width = 0, height = 0;  // on the screen
    };
    std::vector<Link> links() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace brimble::platform
