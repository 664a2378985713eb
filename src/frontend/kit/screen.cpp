/*
 * Implements the steps a screen is assembled from. build() keeps the scene's group and then runs
 * create(), and the drawing helpers put what they make into that group, so they are of use only
 * from create() on. The way out is go(), which removes the text fields that field() has collected
 * before it asks for the next scene. Answers from the server come back through request(), which
 * ties the screen's completion to the screen's lifetime.
 */
#include "frontend/kit/screen.h"

#include <algorithm>
#include <memory>

namespace brimble::frontend::kit {

namespace {
constexpr int kMusicChannel = 3;
constexpr double kMusicFadeInMs = 500;
constexpr int kKartFrames = 12;

// Built on first use and shared by the kart sprites after that. Each frame gets a one-frame
// sequence named by its number, so kartPicture() picks frame 7 by asking for sequence "7".
std::shared_ptr<const platform::SheetDef> kartSheet() {
    static const auto sheet = [] {
        auto s = std::make_shared<platform::SheetDef>();
        s->image = "images/karts.png";
        s->frameWidth = s->frameHeight = 200;
        s->frameCount = kKartFrames;
        for (int f = 1; f <= kKartFrames; ++f)
            s->sequences.push_back({.name = std::to_string(f), .frames = {f}, .timeMs = 100});
        return s;
    }();
    return sheet;
}
}  // namespace

void Screen::build(Obj group) {
    group_ = group;
    create();
}

void Screen::backdrop(double veil) {
    picture({"images/menubg.jpg", 600, 400, 240, 160});
    if (veil > 0)
        rect({.x = 240, .y = 160, .width = 600, .height = 400, .fill = {0, 0, 0}, .alpha = veil});
}

Obj Screen::picture(const Pic& pic) {
    Obj o = d().newImage(
        group_,
        {.image = pic.image, .width = pic.width, .height = pic.height, .x = pic.x, .y = pic.y});
    o->alpha = pic.alpha;
    return o;
}

Obj Screen::kartPicture(int frame, double hue, double scale, double x, double y) {
    // A frame outside the sheet is drawn as the nearest one, 0 as 1 and 15 as 12, so the sequence
    // name always exists.
    Obj o = d().newSprite(group_, {.sheet = kartSheet(),
                                   .sequence = std::to_string(std::clamp(frame, 1, kKartFrames)),
                                   .x = x,
                                   .y = y});
    o->hue = hue;
    o->xScale = o->yScale = scale;
    return o;
}

void Screen::onTap(Obj obj, std::function<void()> action) {
    obj->onTap = [action = std::move(action)](const platform::TapEvent&) {
        action();
        return true;
    };
}

void Screen::offTap(Obj obj) {
    if (obj) obj->onTap = nullptr;
}

Obj Screen::backButton(const Pic& pic, std::function<void()> action) {
    Obj b = picture(pic);
    // Copied here and moved only in the next call; the other order would give the tap an empty
    // function.
    onTap(b, action);
    setBack(std::move(action));
    return b;
}

void Screen::show(Obj obj, bool shown) {
    obj->alpha = shown ? 1 : 0;
}

void Screen::fadeTo(Obj obj, double alpha, double ms, Easing easing, double delayMs,
                    std::function<void()> done) {
    tween(obj, {.time = ms,
                .delay = delayMs,
                .alpha = alpha,
                .easing = easing,
                .onComplete = std::move(done)});
}

void Screen::moveBy(Obj obj, double dx, double dy, double ms, Easing easing) {
    // Only the axes that change, so a move along the other axis can run at the same time.
    platform::TweenDef def{.time = ms, .easing = easing};
    // The target is fixed from where the object stands now: at x 100 a dx of 50 aims at 150, and a
    // further call made while it passes 125 aims at 175.
    if (dx != 0) def.x = obj->x + dx;
    if (dy != 0) def.y = obj->y + dy;
    tween(obj, std::move(def));
}

void Screen::store(std::initializer_list<std::pair<const char*, platform::Value>> values) {
    auto& profile = game.profile();
    // All pairs are set before the single save, so values that belong together reach it together.
    for (const auto& [key, value] : values) profile.set(key, value);
    profile.save();
}

void Screen::startMusic(bool soundOn) {
    auto& audio = *game.pf.audio;
    // Set before the check below, so music carried over from another screen is also brought to
    // full volume.
    audio.setVolume(1, kMusicChannel);
    if (soundOn && !audio.isPlaying(kMusicChannel))
        play(game.sounds.bgmusic,
             {.channel = kMusicChannel, .loops = -1, .fadeInMs = kMusicFadeInMs});
}

void Screen::go(const char* scene) {
    leaving_ = true;
    for (platform::FieldId f : fields_) game.pf.fields.remove(f);
    // Emptied so that a second go() does not remove the same ids again.
    fields_.clear();
    game.gotoScene(scene);
}

platform::FieldId Screen::field(platform::TextFieldDef def) {
    platform::FieldId f = textField(std::move(def));
    fields_.push_back(f);
    return f;
}

void Screen::request(const platform::HttpRequest& r, platform::HttpCompletion done) {
    auto& device = game.pf.device;
    device.setActivityIndicator(true);
    std::weak_ptr<bool> alive = lifetime();
    // Sent for the process, not the scene: the indicator must go off even after the screen.
    auto complete = [&device, alive, done = std::move(done)](const platform::HttpResponse& reply) {
        device.setActivityIndicator(false);
        // `done` may point into the screen, so the lifetime is tested first. A screen still fading
        // out has not expired, so `done` itself must ask leaving().
        if (!alive.expired() && done) done(reply);
    };
    if (r.method == "GET")
        game.pf.http.get(r.url, std::move(complete));
    else
        game.pf.http.post(r.url, r.body, std::move(complete));
}

void Screen::purchaseSound() {
    if (flag("SoundOn", true)) play(game.sounds.chachingSound);
}

}  // namespace brimble::frontend::kit
