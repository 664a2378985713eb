#include "frontend/kit/carousel.h"

#include <algorithm>

namespace brimble::frontend::kit {

namespace {
constexpr double kStepMs = 500;
}

void Carousel::build(Screen& screen, std::vector<CarouselItem> items, CarouselDef def) {
    screen_ = &screen;
    items_ = std::move(items);
    def_ = std::move(def);
    c_ = std::clamp(def_.first, 1, std::max(1, size()));
    for (int i = 1; i <= size(); ++i) {
        CarouselItem& it = items_[static_cast<size_t>(i - 1)];
        double x = def_.x + (i - c_) * def_.spacing, alpha = i == c_ ? 1 : 0;
        for (Obj f : it.followers) {
            f->x += x - it.item->x;
            f->y += def_.y - it.item->y;
            f->alpha = alpha;
        }
        it.item->x = x;
        it.item->y = def_.y;
        it.item->alpha = alpha;
        for (Obj s : it.still) s->alpha = alpha;
    }
    previousArrow = screen.picture(def_.previous);
    nextArrow = screen.picture(def_.next);
    screen.onTap(previousArrow, [this] { step(-1); });
    screen.onTap(nextArrow, [this] { step(+1); });
}

// Ready again when the step's slide has run its time, so a tap in the frame the slide ends
// counts (input comes before tweens within a frame).
bool Carousel::ready() const {
    return !screen_ || screen_->timeline().now() >= readyAt_ - 1e-6;
}

void Carousel::step(int direction) {
    int to = c_ + direction;
    if (!ready() || to < 1 || to > size()) return;
    readyAt_ = screen_->timeline().now() + kStepMs;
    c_ = to;
    if (def_.onStep) def_.onStep();
    for (int i = 1; i <= size(); ++i) {
        CarouselItem& it = items_[static_cast<size_t>(i - 1)];
        double alpha = i == c_ ? 1 : 0;
        // Targets come from the indices, not from where a slide left things.
        double dx = def_.x + (i - c_) * def_.spacing - it.item->x;
        auto slide = [&](Obj o) {
            screen_->tween(o, {.time = kStepMs, .x = o->x + dx, .alpha = alpha, .easing = kSlide});
        };
        slide(it.item);
        for (Obj f : it.followers) slide(f);
        for (Obj s : it.still) screen_->fadeTo(s, alpha, kStepMs, kSlide);
    }
}

}  // namespace brimble::frontend::kit
