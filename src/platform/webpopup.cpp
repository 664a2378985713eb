/*
 * Shows one web page at a time in a rectangle over the screens. An address goes to the popup's
 * handler first, then to an HTTP request, and the reply becomes a page whose pixels fill a memory
 * picture shown by an image object. Replies, touches and wheel turns mostly just move the scroll
 * offset or set a layout or paint flag, and the per-frame step turns those flags into pixels. The
 * handler and the replies can run when the popup has been closed or replaced, so a generation
 * counter and a load number decide whether their results still count.
 */
#include "platform/webpopup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>

#include "platform/webpage.h"

namespace brimble::platform {

namespace {

constexpr double kDefaultPixelScale = 2;
// Bounds the pixel buffer: a 480 x 320 popup takes at most 3840 x 2560 pixels.
constexpr double kMaxPixelScale = 8;
constexpr double kWheelStep = 48;  // logical units a notch of the wheel scrolls: three lines
constexpr double kDragSlop = 6;    // logical units a finger moves before a tap becomes a drag
constexpr size_t kMaxImages = 64;  // a page asking for more pictures gets the first ones
const char* const kPictureName = "mem:popup-";

}  // namespace

struct WebPopups::Impl {
    struct Popup {
        WebPopupDef def;
        Obj view;
        std::string picture;
        std::unique_ptr<WebPage> page;
        uint64_t load = 0;  // the page load in flight or shown; older replies are dropped
        // Addresses already requested for the current page; it both drops duplicates and counts
        // towards kMaxImages.
        std::set<std::string> images;
        double scroll = 0;
        bool needLayout = false, needPaint = true;
        // The finger on the popup.
        bool touching = false, dragging = false;
        double touchX = 0, touchY = 0, touchScroll = 0;
    };

    Display& d;
    Http& http;
    Obj root;
    // Made at the first open and kept for later popups. Declared before the popup, so the page
    // built on it is destroyed first.
    std::unique_ptr<WebEngine> engine;
    std::optional<Popup> popup;
    double pixelScale = kDefaultPixelScale;
    uint64_t generation = 0;  // moves on at every open and close
    uint64_t nextPicture = 1, nextLoad = 1;
    // Replies hold it weakly: those that arrive after the popups are gone do nothing.
    std::shared_ptr<Impl*> self = std::make_shared<Impl*>(this);

    Impl(Display& d, Obj layer, Http& http) : d(d), http(http), root(d.newGroup(layer)) {}

    void open(WebPopupDef def) {
        close();
        // Moves on even when close() found nothing open. Replacing an open popup therefore moves
        // it by two.
        ++generation;
        if (!engine) engine = std::make_unique<WebEngine>();
        Popup& p = popup.emplace();
        p.def = std::move(def);
        p.picture = kPictureName + std::to_string(nextPicture++);
        // The image is placed by its centre: x = 100 and width = 200 give 200.
        p.view = d.newImage(root, {.image = p.picture,
                                   .width = p.def.width,
                                   .height = p.def.height,
                                   .x = p.def.x + p.def.width / 2,
                                   .y = p.def.y + p.def.height / 2});
        p.view->onTouch = [this](const TouchEvent& e) {
            touch(e);
            return true;
        };
        // Like the phone's web view, it keeps taps from whatever lies under it.
        p.view->onTap = [](const TapEvent&) { return true; };
        step();  // a blank page at once, while the first one loads
        navigate(p.def.url);
    }

    void close() {
        if (!popup) return;
        // Makes every reply and handler question still under way stale.
        ++generation;
        d.remove(popup->view);
        d.memoryPictures().remove(popup->picture);
        popup.reset();
    }

    // Asks the handler about an address, then loads it when the popup is to stay.
    void navigate(const std::string& url) {
        // The request and the lambda each copy the address, because `url` may refer into the
        // popup's own definition, which the handler can destroy by closing. Other schemes reach
        // the handler too but are never loaded, so the popup then stays as it is.
        ask(WebRequest{.url = url}, [this, url] {
            if (isWebAddress(url)) load(url);
        });
    }

    void ask(const WebRequest& request, const std::function<void()>& stay) {
        uint64_t asked = generation;
        // Copied, so that the function being called outlives a popup it closes. Having no handler
        // counts as StayOpen.
        auto handler = popup->def.handler;  // the handler may open another popup
        WebAnswer answer = handler ? handler(request) : WebAnswer::StayOpen;
        if (generation != asked || !popup) return;  // the handler closed or replaced it
        if (answer == WebAnswer::Close)
            close();
        else
            stay();
    }

    // Wraps a reply so that `fn` runs only while the popup that asked is still open; `fn` may
    // therefore use m.popup without testing it.
    template <typename Fn>
    HttpCompletion reply(Fn fn) {
        return [weak = std::weak_ptr<Impl*>(self), asked = generation,
                fn = std::move(fn)](const HttpResponse& r) {
            auto alive = weak.lock();
            if (!alive) return;
            Impl& m = **alive;
            if (m.generation != asked || !m.popup) return;
            fn(m, r);
        };
    }

    void load(const std::string& url) {
        // The newest load wins: if load 4 starts before the reply to load 3, that reply is
        // dropped. Pictures still due for the old page are dropped as well, while the page itself
        // stays up until the new one arrives.
        uint64_t id = popup->load = nextLoad++;
        http.get(url, reply([id, url](Impl& m, const HttpResponse& r) {
                     if (m.popup->load == id) m.arrived(url, r);
                 }),
                 popup->def.owner);
    }

    void arrived(const std::string& url, const HttpResponse& r) {
        // A failed load leaves the view as it was unless the handler closes it. The popup may be
        // gone after ask(), so nothing may touch it before the return.
        if (!r.ok()) {
            ask(WebRequest{.url = url,
                           .isError = true,
                           .errorCode = r.isError ? "transport" : std::to_string(r.status)},
                [] {});
            return;
        }
        Popup& p = *popup;
        uint64_t id = p.load;
        // Cleared before the page is made, since its constructor can already call wantImage.
        p.images.clear();
        p.page = std::make_unique<WebPage>(*engine, r.body, url,
                                           [this, id](const std::string& u) { wantImage(id, u); });
        p.scroll = 0;
        p.needLayout = true;
    }

    void wantImage(uint64_t pageLoad, const std::string& url) {
        Popup& p = *popup;
        // The size is tested first, so a 65th distinct address is neither recorded nor fetched.
        if (p.images.size() >= kMaxImages || !p.images.insert(url).second) return;
        http.get(url, reply([pageLoad, url](Impl& m, const HttpResponse& r) {
                     Popup& q = *m.popup;
                     if (q.load != pageLoad || !q.page) return;
                     // A failed picture is still reported, as empty bytes, so the page learns that
                     // it will not come.
                     if (q.page->imageArrived(url, r.ok() ? r.body : std::string()))
                         q.needLayout = true;
                 }),
                 p.def.owner);
    }

    // ---- the view ----

    int viewWidth() const { return std::max(1, static_cast<int>(std::lround(popup->def.width))); }
    // At least 1, so the layout never gets an empty viewport; 99.5 rounds to 100.
    int viewHeight() const { return std::max(1, static_cast<int>(std::lround(popup->def.height))); }

    // A page of 1000 in a popup 300 high scrolls to 700. A shorter page gives 0, which also keeps
    // the clamps' upper bound from falling below their lower one.
    double maxScroll() const {
        double page = popup->page ? popup->page->height() : 0;
        return std::max(0.0, page - popup->def.height);
    }

    void scrollTo(double y) {
        double clamped = std::clamp(y, 0.0, maxScroll());
        // Pushing on at either end of the page causes no repaint.
        if (clamped == popup->scroll) return;
        popup->scroll = clamped;
        popup->needPaint = true;
    }

    void step() {
        if (!popup) return;
        Popup& p = *popup;
        // Layout comes before painting because it sets the page height that limits the scroll.
        if (p.needLayout && p.page) {
            p.page->layout(viewWidth(), viewHeight());
            p.needLayout = false;
            p.needPaint = true;
            // The new layout may be shorter: a scroll of 500 becomes 400 when that is the new
            // limit.
            p.scroll = std::clamp(p.scroll, 0.0, maxScroll());
        }
        if (!p.needPaint) return;
        p.needPaint = false;
        int pw = std::max(1, static_cast<int>(std::lround(p.def.width * pixelScale)));
        int ph = std::max(1, static_cast<int>(std::lround(p.def.height * pixelScale)));
        PixelBuffer& buffer = d.memoryPictures().resize(p.picture, pw, ph);
        if (p.page)
            p.page->paint(buffer.pixels.data(), pw, ph, p.scroll);
        else
            std::fill(buffer.pixels.begin(), buffer.pixels.end(), 0xFFFFFFFFu);
        d.memoryPictures().changed(p.picture);
    }

    // ---- input ----

    bool inside(double x, double y) const {
        const WebPopupDef& f = popup->def;
        // The right and bottom edges are outside: with x = 100 and width = 200, 100 is in and 300
        // is out.
        return x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height;
    }

    // Floor, not a plain cast, so a touch half a unit left of the popup gives -1 and not column 0.
    int pageX(double x) const { return static_cast<int>(std::floor(x - popup->def.x)); }
    int pageY(double y) const {
        return static_cast<int>(std::floor(y - popup->def.y + popup->scroll));
    }

    void touch(const TouchEvent& e) {
        Popup& p = *popup;
        int scroll = static_cast<int>(std::floor(p.scroll));
        switch (e.phase) {
            case Phase::Began:
                p.touching = true;
                p.dragging = false;
                p.touchX = e.x;
                p.touchY = e.y;
                p.touchScroll = p.scroll;
                if (p.page && p.page->press(pageX(e.x), pageY(e.y), scroll)) p.needLayout = true;
                break;
            case Phase::Moved:
                if (!p.touching) break;
                // Distance from where the press began: a move of (3, 4) is 5 and still a tap, (6,
                // 8) is 10 and a drag. A drag never turns back into a tap.
                if (!p.dragging && std::hypot(e.x - p.touchX, e.y - p.touchY) > kDragSlop) {
                    p.dragging = true;
                    if (p.page && p.page->cancel()) p.needLayout = true;
                }
                // Measured from the start of the press, so rounding or clamping does not add up:
                // from scroll 100, a finger going from 200 up to 170 gives 130.
                if (p.dragging) scrollTo(p.touchScroll - (e.y - p.touchY));
                break;
            case Phase::Ended: {
                if (!p.touching) break;
                p.touching = false;
                // A drag has already cancelled the page's press, so there is nothing to release.
                if (p.dragging || !p.page) break;
                bool changed = false;
                std::optional<std::string> href =
                    p.page->release(pageX(e.x), pageY(e.y), scroll, changed);
                if (changed) p.needLayout = true;
                if (href) navigate(*href);  // last: the handler may close the popup
                break;
            }
            case Phase::Cancelled:
                p.touching = false;
                if (p.page && p.page->cancel()) p.needLayout = true;
                break;
        }
    }
};

WebPopups::WebPopups(Display& display, Obj layer, Http& http)
    : impl_(std::make_unique<Impl>(display, layer, http)) {}

WebPopups::~WebPopups() {
    // Closing first takes the view and its picture away before the group that holds the view is
    // removed.
    impl_->close();
    impl_->d.remove(impl_->root);
}

void WebPopups::open(WebPopupDef def) {
    impl_->open(std::move(def));
}

void WebPopups::close() {
    impl_->close();
}

bool WebPopups::isOpen() const {
    return impl_->popup.has_value();
}

void WebPopups::dropOwner(Owner owner) {
    // Owner 0 stands for no owner, so dropping it leaves an unowned popup open.
    if (owner != 0 && impl_->popup && impl_->popup->def.owner == owner) impl_->close();
}

void WebPopups::step() {
    impl_->step();
}

void WebPopups::setPixelScale(double scale) {
    // A NaN, infinite, zero or negative scale is ignored and the previous one stays.
    if (!std::isfinite(scale) || scale <= 0) return;
    scale = std::min(scale, kMaxPixelScale);
    if (scale == impl_->pixelScale) return;
    impl_->pixelScale = scale;
    // Painting is enough, as the layout is in CSS pixels and does not depend on the scale.
    if (impl_->popup) impl_->popup->needPaint = true;
}

bool WebPopups::wheel(double x, double y, double dy) {
    if (!impl_->popup || !impl_->inside(x, y)) return false;
    // From scroll 100, one notch up the page gives 52. The wheel is taken even when the page
    // cannot scroll further.
    impl_->scrollTo(impl_->popup->scroll - dy * kWheelStep);
    return true;
}

double WebPopups::pageHeight() const {
    return impl_->popup && impl_->popup->page ? impl_->popup->page->height() : 0;
}

double WebPopups::scroll() const {
    return impl_->popup ? impl_->popup->scroll : 0;
}

std::vector<WebPopups::Link> WebPopups::links() const {
    std::vector<Link> out;
    if (!impl_->popup || !impl_->popup->page) return out;
    const Impl::Popup& p = *impl_->popup;
    // Page coordinates become screen ones: a popup at y = 50, a box at 300 and a scroll of 120
    // give 230. Links scrolled out of view are not filtered out, so a position may lie outside the
    // popup.
    for (const WebPage::Link& l : p.page->links())
        out.push_back({l.href, p.def.x + l.box.x, p.def.y + l.box.y - p.scroll, double(l.box.width),
                       double(l.box.height)});
    return out;
}

}  // namespace brimble::platform
