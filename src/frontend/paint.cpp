/*
 * Lets the player leaf through paint jobs for one kart and buy the one shown. The member job is
 * only a preview: the arrows change it, and showJob recolours the kart and offers the purchase
 * when it differs from the stored job. onPaintNow is the only step that stores anything.
 */
#include "frontend/paint.h"

#include <algorithm>
#include <string>

#include "frontend/shop.h"
#include "race/painthue.h"

namespace brimble::frontend {

namespace {
constexpr int kKarts = 9, kJobs = 5;
constexpr double kRepaintPrice = 1000;
constexpr double kVeil = 0.5;
constexpr double kKartScale = 0.5, kKartX = 240, kKartY = 150;
constexpr const char* kRepaintShort = "OOPS! You do not have enough coins to repaint this Car.";
}  // namespace

void PaintScene::create() {
    double named = game.g.PaintCar.value_or(number("CurrentKart", 1));
    // The kart must be settled before storedJob runs, since its number is part of the key.
    kart = std::clamp(static_cast<int>(named), 1, kKarts);
    balance = number("Coins");
    job = std::clamp(storedJob(), 1, kJobs);

    backdrop(kVeil);
    coinPanel(balance);
    picture({"images/titlepaint.png", 240, 45, 240, 70});
    kartPic = kartPicture(kart, race::PaintHue(kart, job), kKartScale, kKartX, kKartY);
    // current and paintNow share one spot; the later paintNow covers the other while shown.
    place<PaintScene>({
        {&PaintScene::left, {"images/butleft.png", 40, 40, 140, 150}},
        {&PaintScene::right, {"images/butright.png", 40, 40, 340, 150}},
        {&PaintScene::current, {"images/current.png", 100, 40, 310, 240}},
        {&PaintScene::paintNow, {"images/butpaintnow.png", 100, 40, 310, 240}},
    });
    attach<PaintScene>({
        {&PaintScene::left, &PaintScene::onLeft},
        {&PaintScene::right, &PaintScene::onRight},
        {&PaintScene::paintNow, &PaintScene::onPaintNow},
    });
    backButton({"images/butback2.png", 100, 40, 170, 240}, [this] { go(scene::shop); });
    showJob();
}

int PaintScene::storedJob() {
    return static_cast<int>(number("PaintJob" + std::to_string(kart), 1));
}

void PaintScene::onLeft() {
    job = job == 1 ? kJobs : job - 1;
    showJob();
}

void PaintScene::onRight() {
    job = job == kJobs ? 1 : job + 1;
    showJob();
}

void PaintScene::showJob() {
    show(paintNow, job != storedJob());
    kartPic->hue = race::PaintHue(kart, job);
}

void PaintScene::onPaintNow() {
    // Exactly 1000 coins are enough and leave a balance of 0.
    if (balance < kRepaintPrice) return alert(notEnoughCoinsAlert(kRepaintShort));
    balance -= kRepaintPrice;
    coins.show(balance);
    std::string jobKey = "PaintJob" + std::to_string(kart);
    store({{"Coins", balance}, {jobKey.c_str(), job}});
    // The job shown is now the stored one, so hiding the button keeps it from being sold twice.
    show(paintNow, false);
    purchaseSound();
}

}  // namespace brimble::frontend
