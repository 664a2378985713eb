/*
 * Builds the garage from constant tables and the stored profile, then answers its taps. create()
 * reads the balance, karts and levels into members before it builds one picture group per tab,
 * because the builders draw from those members. A purchase or choice changes the members, stores
 * the changed keys and calls showKart or showLevels to redraw, so the screen follows the same
 * values that were stored. Nitro, engines and tyres share one set of methods driven by kLevelTab,
 * while the karts have their own. Switching tabs only slides groups and buttons; nothing is
 * rebuilt.
 */
#include "frontend/shop.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "race/painthue.h"
#include "shell/helpers.h"

namespace brimble::frontend {

namespace {

using kit::Pic;
constexpr int kLevels = ShopScene::kLevels;

// Prices in coins, by kart number ([0] unused; kart 1 is owned from the start).
constexpr std::array<double, ShopScene::kKarts + 1> kKartPrice = {
    0, 0, 5000, 9950, 17500, 28750, 50000, 65450, 78500, 99000};

// The colour of each level, named in the engine and tyre texts ([0] unused).
constexpr const char* kColour[kLevels + 1] = {"", "Red", "Orange", "Purple", "Blue", "Green"};

// One level tab's pictures, profile keys, prices and wording. The price is that of reaching a
// level from the one below, so a tab at level 2 pays price[3] next.
struct LevelTabDef {
    const char* heading;
    const char* ownedKey;  // the highest level owned
    const char* inUseKey;  // the level in use: for nitro the same key
    const char* picture;   // nitro: one per level; engines, tyres: the icon on each circle
    std::array<double, kLevels + 1> price;  // by level; level 1 is owned from the start
    const char* thing;                      // engines, tyres: as the screen is built
    const char* thingBought;                // ... and after a purchase on this screen
    const char* allBought;
    const char* notEnough;
};

// The rows follow the Tab enum after Karts and are looked up with tab - Nitro: Nitro is row 0,
// Tyres row 2. The keys are profile names and must stay exactly as spelled: "Tyress" holds the
// highest tyre level owned, "Tyres" the one in use.
constexpr LevelTabDef kLevelTab[] = {
    {"images/nitrotext.png",
     "Nitro",
     "Nitro",
     "images/nitros.png",
     {0, 0, 9950, 15950, 25950, 49650},
     "",
     "",
     "You have purchased all nitros!",
     "OOPS! You do not have enough coins to purchase another nitro."},
    {"images/enginetext.png",
     "Engines",
     "Engine",
     "images/engine.png",
     {0, 0, 9900, 17950, 25550, 45900},
     " Engine",
     " engine",
     "You have purchased all engines!",
     "OOPS! You do not have enough coins to purchase the next engine."},
    {"images/tyretext.png",
     "Tyress",
     "Tyres",
     "images/tyre.png",
     {0, 0, 2500, 5750, 9950, 15450},
     " Tyre set",
     " tyre set",
     "You have purchased all tyres!",
     "OOPS! You do not have enough coins to purchase the next tyre set."},
};

constexpr const char* kOwnText = "You own this Car";
constexpr const char* kBuyText = "Purchase this Car?\nPrice: ";
constexpr const char* kLockedText =
    "Win a race on every track in single player mode to unlock this Car!";
constexpr const char* kKartShort = "OOPS! You do not have enough coins to purchase this Car.";

// Layout, in logical units.
constexpr double kTabX = 93;
// Indexed by Tab, for the tab buttons as well as the highlight behind the selected one.
constexpr double kTabY[ShopScene::kTabs] = {115, 160, 205, 250};
constexpr double kTabOut = 500;  // a tab not selected waits this far to the right
constexpr double kButtonX = 400, kPaintX = 225, kButtonY = 240;
constexpr double kOffScreenX = 900;
constexpr double kHeadingX = 313, kHeadingY = 120;
constexpr double kLevelX0 = 160, kLevelStep = 50, kLevelY = 175;  // level L at x0 + step * L
constexpr double kTextX = 290, kOwnedTextY = 233, kTextY = 255;
constexpr double kTextSize = 9, kTextBoxW = 200, kTextBoxH = 60;

// The kart carousel.
constexpr double kKartSpacing = 100, kKartX = 283, kKartY = 175, kKartScale = 0.4;
constexpr double kStatsX = 360;
constexpr int kLockedFrame = 10;  // kart 9's picture while it is locked
constexpr int kTracks = 8;        // a win on each unlocks kart 9

// Alphas.
constexpr double kVeil = 0.4, kPanelAlpha = 0.7, kDim = 0.3, kUpgradeSpent = 0.5;

// Joins a key or picture stem and a number: "Kart" and 3 give "Kart3".
std::string numbered(const char* key, int n) {
    return key + std::to_string(n);
}

}  // namespace

platform::AlertDef notEnoughCoinsAlert(const std::string& message) {
    return {.title = "OOPS! Not Enough Coins", .message = message, .buttons = {"Cancel"}};
}

void ShopScene::create() {
    balance = number("Coins");
    // The clamp keeps a stored number from 1 to 9, since it also picks the kart the carousel
    // starts on.
    kartInUse = std::clamp(static_cast<int>(number("CurrentKart", 1)), 1, kKarts);
    for (int k = 1; k <= kKarts; ++k) owned[k] = flag(numbered("Kart", k));
    kart9Locked = false;
    // One missing win is enough to keep kart 9 locked; the flags are TrackWins1 to TrackWins8.
    for (int t = 1; t <= kTracks; ++t) kart9Locked |= !flag(numbered("TrackWins", t));
    for (Tab tab : {Nitro, Engines, Tyres}) {
        const LevelTabDef& def = kLevelTab[tab - Nitro];
        LevelTab& l = levels(tab);
        // At least 1 and at most 5, because the owned level leads to indexes into the price and
        // colour tables. The level in use is only compared with level numbers, so it needs no such
        // limit.
        l.owned = std::clamp(static_cast<int>(number(def.ownedKey, 1)), 1, kLevels);
        l.inUse = static_cast<int>(number(def.inUseKey, 1));
    }

    backdrop(kVeil);
    picture({"images/titleshop.png", 240, 45, 240, 70});
    coinPanel(balance);

    highlight = rect({.x = kTabX,
                      .y = kTabY[Karts],
                      .width = 140,
                      .height = 35,
                      .fill = {0, 0, 0},
                      .alpha = kPanelAlpha});
    for (int t = 0; t < kTabs; ++t) {
        Obj button = picture(
            {numbered("images/shop", t + 1).append(".png").c_str(), 150, 45, kTabX, kTabY[t]});
        // The buttons are made in Tab order, so t converts straight to the tab; it is captured by
        // value because the loop variable is gone when the tap comes.
        onTap(button, [this, t] { selectTab(static_cast<Tab>(t)); });
    }
    rect({.x = 313,
          .y = 182.5,
          .width = 300,
          .height = 169.5,
          .fill = {0, 0, 0},
          .alpha = kPanelAlpha});

    // Upgrade, buy, use and the selected label share one spot. selectTab decides by position
    // whether upgrade or the kart group stands there, and showKart decides which of the kart group
    // is visible. The label gets no tap handler.
    place<ShopScene>({
        {&ShopScene::upgrade, {"images/butupgrade.png", 100, 40, kButtonX, kButtonY}},
        {&ShopScene::buy, {"images/butbuykart.png", 100, 40, kButtonX, kButtonY}},
        {&ShopScene::use, {"images/butuse.png", 100, 40, kButtonX, kButtonY}},
        {&ShopScene::selectedLabel, {"images/selected.png", 100, 40, kButtonX, kButtonY}},
        {&ShopScene::paint, {"images/butpaint.png", 100, 40, kPaintX, kButtonY}},
    });
    attach<ShopScene>({
        {&ShopScene::upgrade, &ShopScene::onUpgrade},
        {&ShopScene::buy, &ShopScene::onBuy},
        {&ShopScene::use, &ShopScene::onUse},
        {&ShopScene::paint, &ShopScene::onPaint},
    });

    // The starting positions must agree with the initial value of selected, Karts, because
    // selectTab moves groups by a relative distance.
    for (int t = 0; t < kTabs; ++t) {
        tabGroups[t] = d().newGroup(group());
        tabGroups[t]->x = t == Karts ? 0 : kTabOut;
    }
    buildKartTab();
    for (Tab tab : {Nitro, Engines, Tyres}) buildLevelTab(tab);

    backButton({"images/butbacksmall.png", 40, 40, 30, 70},
               [this] { game.gotoScene(game.g.GoFromShop.value_or(scene::menu)); });

    // Karts is already selected, so selectTab slides no group here; it is called to put the
    // highlight and the buttons in their places.
    showKart();
    selectTab(Karts);
}

platform::Obj ShopScene::pictureIn(Obj parent, const Pic& pic) {
    Obj o = d().newImage(
        parent,
        {.image = pic.image, .width = pic.width, .height = pic.height, .x = pic.x, .y = pic.y});
    o->alpha = pic.alpha;
    return o;
}

void ShopScene::buildKartTab() {
    Obj tab = tabGroups[Karts];
    pictureIn(tab, {"images/karttext.png", 300, 30, kHeadingX, kHeadingY});
    std::vector<kit::CarouselItem> items;
    for (int k = 1; k <= kKarts; ++k) {
        // Only the picture changes while kart 9 is locked: its paint hue and its stats are still
        // looked up under 9.
        int frame = k == kKarts && kart9Locked ? kLockedFrame : k;
        double hue = race::PaintHue(k, static_cast<int>(number(numbered("PaintJob", k), 1)));
        Obj kart = kartPicture(frame, hue, kKartScale, kKartX, kKartY);
        // Moving the kart into the tab's group makes it slide away with the tab.
        d().insert(tab, kart);
        std::string stats = numbered("images/stats", k) + ".png";
        items.push_back(
            {.item = kart, .still = {pictureIn(tab, {stats.c_str(), 70, 70, kStatsX, kKartY})}});
    }
    if (kart9Locked) {
        padlock = pictureIn(tab, {"images/padlock.png", 30, 30, kKartX, kKartY});
        // The last item is kart 9, so the padlock travels with it through the carousel. This has
        // to happen before the items are moved into build().
        items.back().followers.push_back(padlock);
    }
    karts.build(*this, std::move(items),
                {.spacing = kKartSpacing,
                 .x = kKartX,
                 .y = kKartY,
                 .first = kartInUse,
                 .previous = {"images/butleft.png", 40, 40, 213, kKartY},
                 .next = {"images/butright.png", 40, 40, 413, kKartY},
                 .onStep = [this] { showKart(); }});
    // The arrows slide out with the rest of the kart tab.
    d().insert(tab, karts.previousArrow);
    d().insert(tab, karts.nextArrow);
    kartText = d().newText(tab, {.x = kTextX,
                                 .y = kTextY,
                                 .size = kTextSize,
                                 .align = platform::Align::Left,
                                 .boxWidth = kTextBoxW,
                                 .boxHeight = kTextBoxH});
}

// Builds one row of five levels at x 210, 260, 310, 360 and 410. Nitro gets a single picture per
// level and no tap, so its icons and markers stay unset and showLevels has to skip them too.
void ShopScene::buildLevelTab(Tab tab) {
    const LevelTabDef& def = kLevelTab[tab - Nitro];
    LevelTab& l = levels(tab);
    Obj group = tabGroups[tab];
    pictureIn(group, {def.heading, 300, 30, kHeadingX, kHeadingY});
    for (int level = 1; level <= kLevels; ++level) {
        double x = kLevelX0 + kLevelStep * level;
        int i = level - 1;
        if (tab == Nitro) {
            l.pictures[i] = pictureIn(group, {def.picture, 30, 30, x, kLevelY});
            continue;
        }
        std::string circle = numbered("images/circ", level) + ".png";
        l.pictures[i] = pictureIn(group, {circle.c_str(), 30, 30, x, kLevelY});
        l.icons[i] = pictureIn(group, {def.picture, 20, 20, x, kLevelY});
        l.markers[i] = pictureIn(group, {"images/upgrade.png", 25, 25, x, kLevelY});
        // Locked levels get the tap as well; chooseLevel turns them away, so a level bought later
        // needs no new handler.
        onTap(l.pictures[i], [this, tab, level] { chooseLevel(tab, level); });
    }
    l.text = d().newText(group, {.x = kTextX,
                                 .y = kTextY,
                                 .size = kTextSize,
                                 .align = platform::Align::Left,
                                 .boxWidth = kTextBoxW,
                                 .boxHeight = kTextBoxH});
    showLevels(tab);
}

// Keeps the rule that the selected tab's group stands at x 0 and the others at 500. Going from
// Karts to Engines takes Engines from 500 to 0 and Karts from 0 to 500.
void ShopScene::selectTab(Tab tab) {
    highlight->y = kTabY[tab];
    if (tab != selected) {
        tabGroups[tab]->x -= kTabOut;
        tabGroups[selected]->x += kTabOut;
        selected = tab;
    }
    // The kart buttons keep their alphas while they wait off the screen.
    bool kartTab = tab == Karts;
    for (Obj b : {buy, use, selectedLabel}) b->x = kartTab ? kButtonX : kOffScreenX;
    paint->x = kartTab ? kPaintX : kOffScreenX;
    upgrade->x = kartTab ? kOffScreenX : kButtonX;
    // The three level tabs share this one button, so its alpha must be set again for the tab now
    // shown.
    if (!kartTab) upgrade->alpha = levels(tab).owned >= kLevels ? kUpgradeSpent : 1;
}

// Redraws the buttons and text for the kart in the middle of the carousel. A locked kart shows
// none of the buttons, an unowned one shows buy, and an owned one shows paint with either use or
// the selected label. It must run after every step, purchase or change of the kart in use.
void ShopScene::showKart() {
    int k = karts.current();
    bool locked = k == kKarts && kart9Locked;
    // The lock outranks ownership, so kart 9 counts as the player's only once every track is won.
    bool mine = owned[k] && !locked;
    show(buy, !owned[k] && !locked);
    show(use, mine && k != kartInUse);
    show(selectedLabel, mine && k == kartInUse);
    show(paint, mine);
    d().setText(kartText, locked ? kLockedText
                          : mine ? kOwnText
                                 : kBuyText + shell::commas(kKartPrice[k]));
    kartText->y = mine ? kOwnedTextY : kTextY;
}

void ShopScene::onBuy() {
    int k = karts.current();
    // The same condition under which showKart hides the buy button. A balance equal to the price
    // is enough to buy.
    if (owned[k] || (k == kKarts && kart9Locked)) return;
    if (balance < kKartPrice[k]) return notEnoughCoins(kKartShort);
    owned[k] = true;
    // A new kart is put in use at once, so showKart goes from buy to the selected label without
    // passing through use.
    kartInUse = k;
    balance -= kKartPrice[k];
    coins.show(balance);
    std::string kartKey = numbered("Kart", k);
    store({{"CurrentKart", k}, {"Coins", balance}, {kartKey.c_str(), true}});
    showKart();
    purchaseSound();
}

void ShopScene::onUse() {
    kartInUse = karts.current();
    store("CurrentKart", kartInUse);
    showKart();
}

void ShopScene::onPaint() {
    game.g.PaintCar = karts.current();
    go(scene::paint);
}

void ShopScene::onUpgrade() {
    // The kart tab has no row in kLevelTab; its index would be -1.
    if (selected == Karts) return;
    const LevelTabDef& def = kLevelTab[selected - Nitro];
    LevelTab& l = levels(selected);
    if (l.owned >= kLevels) return;  // the spent button (alpha 0.5) no longer acts
    // The full-level check above keeps this index within the table: engines at level 2 read
    // price[3], 17950.
    double price = def.price[l.owned + 1];
    if (balance < price) return notEnoughCoins(def.notEnough);
    // The new level also goes into use, even if the player had chosen a lower one before.
    l.inUse = ++l.owned;
    l.bought = true;
    balance -= price;
    coins.show(balance);
    // For nitro both keys are the same, and both values are equal at this point, so writing it
    // twice does no harm.
    store({{"Coins", balance}, {def.ownedKey, l.owned}, {def.inUseKey, l.inUse}});
    showLevels(selected);
    if (l.owned >= kLevels) upgrade->alpha = kUpgradeSpent;
    purchaseSound();
}

// Choosing a lower level changes only the one in use; the owned level, and with it the next
// upgrade and its price, stays. Nitro must not be given this tap: its in-use key is also its owned
// key, so a lower choice would overwrite what was bought.
void ShopScene::chooseLevel(Tab tab, int level) {
    LevelTab& l = levels(tab);
    if (level > l.owned) return;
    l.inUse = level;
    store(kLevelTab[tab - Nitro].inUseKey, level);
    showLevels(tab);
}

// With level 3 owned and 2 in use, circles 1 to 3 are bright, only icon 2 is bright, and the
// upgrade marker stands on 4. With all five owned no marker shows.
void ShopScene::showLevels(Tab tab) {
    LevelTab& l = levels(tab);
    for (int level = 1; level <= kLevels; ++level) {
        int i = level - 1;
        l.pictures[i]->alpha = level <= l.owned ? 1 : kDim;
        if (tab == Nitro) continue;
        l.icons[i]->alpha = level == l.inUse ? 1 : kDim;
        l.markers[i]->alpha = level == l.owned + 1 ? 1 : 0;
    }
    d().setText(l.text, levelText(tab));
}

std::string ShopScene::levelText(Tab tab) const {
    const LevelTabDef& def = kLevelTab[tab - Nitro];
    const LevelTab& l = levels(tab);
    // Returning here keeps next at 5 or below, the last entry of the colour and price tables.
    if (l.owned >= kLevels) return def.allBought;
    int next = l.owned + 1;
    // At level 1 nitro offers "2 nitros per race" and engines "the Orange Engine"; once an engine
    // is bought on this visit, the next offer reads "the Purple engine".
    std::string what = tab == Nitro ? shell::numText(next) + " nitros per race"
                                    : std::string("the ") + kColour[next] +
                                          (l.bought ? def.thingBought : def.thing);
    return "Upgrade to " + what + "\nPrice: " + shell::commas(def.price[next]);
}

void ShopScene::notEnoughCoins(const char* message) {
    alert(notEnoughCoinsAlert(message));
}

}  // namespace brimble::frontend
