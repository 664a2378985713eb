// The picker that shows one item of a row at a time and steps with two arrows: the tracks of
// the track selections and the karts of the garage.
//
// Item i (1..N) stands at x = X + (i - c) * S, y = Y; the current item c has alpha 1 and every
// other alpha 0. A step is accepted only while the carousel is ready (no step moving) and not
// at the end of the row (no wrap-around); it sets c at once, runs the screen's step action,
// and slides every item S units in 500 ms, the new current one fading in and the others out.
// Taps during a step are dropped, not queued. The arrows never change.
#pragma once

#include <functional>
#include <vector>

#include "frontend/kit/screen.h"

namespace brimble::frontend::kit {

struct CarouselItem {
    Obj item;
    std::vector<Obj> followers;  // slide and fade with the item (the padlock on kart 9)
    std::vector<Obj> still;      // stand still and only fade with it (a kart's statistics)
};

struct CarouselDef {
    double spacing = 0, x = 0, y = 0;
    int first = 1;
    Pic previous, next;
    std::function<void()> onStep;  // c already holds the new index
};

class Carousel {
  public:
    // Lays the items out (their followers keep their offset from the item) and draws the
    // arrows with their taps.
    void build(Screen& screen, std::vector<CarouselItem> items, CarouselDef def);
    int current() const { return c_; }
    bool ready() const;
    int size() const { return static_cast<int>(items_.size()); }
    void step(int direction);  // +1: next, -1: previous

    Obj previousArrow, nextArrow;
    const std::vector<CarouselItem>& items() const { return items_; }

  private:
    Screen* screen_ = nullptr;
    std::vector<CarouselItem> items_;
    CarouselDef def_;
    int c_ = 1;
    double readyAt_ = 0;  // the end of the step moving now
};

}  // namespace brimble::frontend::kit
