#include "frontend/kit/coinpanel.h"

#include "shell/helpers.h"

namespace brimble::frontend::kit {

namespace {
constexpr double kY = 70;
constexpr double kTextLeft = 415;  // 15 units right of the coin's centre, at build
constexpr double kTextSize = 12;
}  // namespace

void CoinPanel::build(platform::Display& display, platform::Obj group, double value) {
    display_ = &display;
    // The background runs 55 units past the right edge of the screen.
    background = display.newImage(
        group, {.image = "images/moneybg.png", .width = 150, .height = 30, .x = 460, .y = kY});
    background->alpha = 0.7;
    coin = display.newImage(
        group, {.image = "images/coin.png", .width = 15, .height = 15, .x = 400, .y = kY});
    balance = display.newText(group, {.text = shell::commas(value), .y = kY, .size = kTextSize});
    balance->x = kTextLeft + display.contentWidth(balance) / 2;
}

void CoinPanel::show(double value) {
    if (display_ && balance) display_->setText(balance, shell::commas(value));
}

}  // namespace brimble::frontend::kit
