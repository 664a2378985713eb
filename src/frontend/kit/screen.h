// The screen kit: what the menus, the garage and the online screens are made of, so that a
// screen file reads as a table of its objects and a table of its controls.
//
//   struct PaintScene : kit::Screen {
//       Obj left, right, paintNow;
//       void create() override {
//           backdrop(0.5);
//           place<PaintScene>({{&PaintScene::left, {"images/butleft.png", 40, 40, 140, 150}},
//           ...}); attach<PaintScene>({{&PaintScene::left, &PaintScene::onLeft}, ...});
//       }
//   };
//
// Rules the kit keeps for every screen:
// - Everything a screen starts (timers, tweens, per-frame actions, alerts, sounds, the back
//   action) belongs to it and is dropped when the scene manager discards it.
// - A tap reaches the top-most object under the finger that has a tap action and an alpha
//   above 0: hiding a button by alpha 0 also stops its taps; 0.01 keeps them.
// - Profile changes are stored and saved at once (store).
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/kit/coinpanel.h"
#include "platform/timeline.h"
#include "shell/game.h"
#include "shell/scenenames.h"

namespace brimble::frontend::kit {

using platform::Easing;
using platform::Obj;

// A picture as a screen's table gives it: the file, the drawn size, the centre, the alpha.
struct Pic {
    const char* image = "";
    double width = 0, height = 0;
    double x = 0, y = 0;
    double alpha = 1;
};

// A row of a screen's object table: the member that holds the object, and its picture.
template <class S>
struct Item {
    Obj S::*slot;
    Pic pic;
};

// A row of a screen's control table: the object tapped and the screen's action.
template <class S>
struct Control {
    Obj S::*slot;
    void (S::*action)();
};

// The easing every slide and fade of the menus uses.
constexpr Easing kSlide = Easing::InOutExpo;

class Screen : public shell::GameScene {
  public:
    using GameScene::GameScene;
    // The scene's entry: keeps the group, then lets the screen create itself inside it.
    void build(Obj group) final;

  protected:
    friend class Carousel;
    virtual void create() = 0;

    Obj group() const { return group_; }
    platform::Display& d() const { return display(); }

    // "images/menubg.jpg" at 600 by 400, centred, under a black veil of that size at the
    // given alpha (no veil for 0): the back of every menu screen.
    void backdrop(double veil);
    Obj picture(const Pic& pic);
    Obj rect(const platform::RectDef& def) { return d().newRect(group_, def); }
    Obj text(const platform::TextDef& def) { return d().newText(group_, def); }

    template <class S>
    void place(std::initializer_list<Item<S>> items) {
        S* self = static_cast<S*>(this);
        for (const Item<S>& it : items) self->*it.slot = picture(it.pic);
    }
    template <class S>
    void attach(std::initializer_list<Control<S>> controls) {
        S* self = static_cast<S*>(this);
        for (const Control<S>& c : controls)
            onTap(self->*c.slot, [self, c] { (self->*c.action)(); });
    }
    template <class S>
    void detach(std::initializer_list<Control<S>> controls) {
        S* self = static_cast<S*>(this);
        for (const Control<S>& c : controls) offTap(self->*c.slot);
    }
    void onTap(Obj obj, std::function<void()> action);
    void offTap(Obj obj);

    // Frame `frame` (1..12) of the kart sheet "images/karts.png" (200 by 200 frames) at the
    // given scale and centre, hue-rotated by `hue` degrees (PaintHue).
    Obj kartPicture(int frame, double hue, double scale, double x, double y);

    // The coin panel with the balance the screen read (or a later one it shows).
    void coinPanel(double balance) { coins.build(d(), group_, balance); }
    CoinPanel coins;

    // A back button: its tap and the back key do the same.
    Obj backButton(const Pic& pic, std::function<void()> action);
    // Cross-fades to the named scene. The screen's text fields go first, as every way out of
    // a screen must remove them, and from then on the screen is leaving: a reply that comes
    // during the cross-fade out must not change it.
    void go(const char* scene);
    bool leaving() const { return leaving_; }
    // A text field of the screen's, removed by go().
    platform::FieldId field(platform::TextFieldDef def);

    // Alpha 1 or 0 at once.
    static void show(Obj obj, bool shown);
    void fadeTo(Obj obj, double alpha, double ms, Easing easing = Easing::Linear,
                double delayMs = 0, std::function<void()> done = nullptr);
    void moveBy(Obj obj, double dx, double dy, double ms, Easing easing = kSlide);

    // The profile, as every screen uses it: read with a fallback, store and save at once.
    double number(const std::string& key, double fallback = 0) {
        return game.profileNumber(key, fallback);
    }
    bool flag(const std::string& key, bool fallback = false) {
        return game.profileBool(key, fallback);
    }
    void store(std::initializer_list<std::pair<const char*, platform::Value>> values);
    void store(const std::string& key, platform::Value value) { store({{key.c_str(), value}}); }

    // Music and sounds. The menu music plays on channel 3 at full volume with a 500 ms fade-in
    // when sound is on; music already playing there from the screen before plays on.
    void startMusic(bool soundOn);
    // The purchase sound of the garage and the paint shop, on any free channel, only while
    // sound is on.
    void purchaseSound();

    // A request to the game server that shows the activity indicator until its completion.
    // The indicator goes off whatever happens, also when the screen has been left by then;
    // the completion reaches the screen only while it exists.
    void request(const platform::HttpRequest& request, platform::HttpCompletion done);
    // For work that may end after the screen has gone (an upload): expired once it has.
    std::weak_ptr<bool> lifetime() const { return alive_; }

  private:
    Obj group_;
    bool leaving_ = false;
    std::vector<platform::FieldId> fields_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brimble::frontend::kit
