#include "frontend/menu.h"

#include "frontend/leaderboards.h"

namespace brimble::frontend {

namespace {
constexpr double kSlideMs = 1500;      // the entry slide and every panel slide
constexpr double kEntryRise = 320;     // the main buttons and the coin picture come up from below
constexpr double kEntryShift = 480;    // the icons come in from the right
constexpr double kPanelShift = 400;    // an open panel pushes the main column out to the left
constexpr double kPanelRise = 320;     // and raises its own buttons from below the screen
constexpr double kToggleFadeMs = 300;  // the off picture of a toggle

constexpr const char* kStorePage = "market://details?id=";

const platform::AlertDef kExitQuestion{.title = "Exit Game?",
                                       .message = "Are you sure you would like to exit this game?",
                                       .buttons = {"OK", "Cancel"}};
constexpr int kExitOk = 1;

const platform::AlertDef kLoginRequired{
    .title = "Login Required!",
    .message = "Please close the app and reopen it to enable Google Play Game Services",
    .buttons = {"Dismiss"}};
}  // namespace

void MenuScene::create() {
    sound_ = flag("SoundOn", true);
    vibration_ = flag("VibeOn", true);
    const double coins = number("Coins");
    userId_ = number("UserID");

    startMusic(sound_);

    backdrop(0);
    place<MenuScene>({
        {&MenuScene::title, {"images/title.png", 600, 400, 225, 160, 0}},
        {&MenuScene::singleButton, {"images/butsingle.png", 200, 40, 120, 480}},
        {&MenuScene::onlineButton, {"images/butmulti.png", 200, 40, 120, 540}},
        {&MenuScene::shopButton, {"images/butshop.png", 200, 40, 120, 600}},
        {&MenuScene::settingsIcon, {"images/butsettings.png", 40, 40, 740, 280}},
        {&MenuScene::infoIcon, {"images/butinfo.png", 40, 40, 800, 280}},
        {&MenuScene::moreIcon, {"images/butmore.png", 40, 40, 920, 280}},
        {&MenuScene::rateIcon, {"images/butrateit.png", 40, 40, 920, 220}},
        {&MenuScene::statsIcon, {"images/butstats.png", 40, 40, 860, 280}},
        {&MenuScene::coinPicture, {"images/coin.png", 30, 30, 30, 590}},
    });
    coinPanel(coins);
    place<MenuScene>({
        {&MenuScene::soundOn, {"images/butsoundon.png", 200, 40, 120, 480}},
        {&MenuScene::soundOff, {"images/butsoundoff.png", 200, 40, 120, 480, sound_ ? 0. : 1.}},
        {&MenuScene::vibeOn, {"images/butvibeon.png", 200, 40, 120, 540}},
        {&MenuScene::vibeOff, {"images/butvibeoff.png", 200, 40, 120, 540, vibration_ ? 0. : 1.}},
        {&MenuScene::practiceButton, {"images/butpractice.png", 200, 40, 120, 540}},
        {&MenuScene::raceButton, {"images/butrace.png", 200, 40, 120, 480}},
        {&MenuScene::panelBack, {"images/butback.png", 200, 40, 120, 600}},
    });

    pushedAside_ = {{singleButton, 120},
                    {onlineButton, 120},
                    {shopButton, 120},
                    {settingsIcon, settingsIcon->x - kEntryShift},
                    {coinPicture, 30}};
    singlePanel_ = {{raceButton, 480}, {practiceButton, 540}, {panelBack, 600}};
    settingsPanel_ = {
        {soundOn, 480}, {soundOff, 480}, {vibeOn, 540}, {vibeOff, 540}, {panelBack, 600}};

    slideIn();
    leaderboards::startChainTimer(game);

    // The off picture of a toggle takes no tap, so a tap on it reaches the on picture below.
    attach<MenuScene>({{&MenuScene::statsIcon, &MenuScene::onLeaderboards},
                       {&MenuScene::rateIcon, &MenuScene::onRate},
                       {&MenuScene::moreIcon, &MenuScene::onMore},
                       {&MenuScene::vibeOn, &MenuScene::onVibration},
                       {&MenuScene::soundOn, &MenuScene::onSound}});
    AddMenuListeners();
    setBack([this] { askExit(); });
}

void MenuScene::AddMenuListeners() {
    attach<MenuScene>({{&MenuScene::singleButton, &MenuScene::openSinglePlayer},
                       {&MenuScene::onlineButton, &MenuScene::onOnline},
                       {&MenuScene::shopButton, &MenuScene::onShop},
                       {&MenuScene::settingsIcon, &MenuScene::openSettings},
                       {&MenuScene::infoIcon, &MenuScene::onInfo}});
}

void MenuScene::RemoveMenuListeners() {
    for (Obj o : {singleButton, onlineButton, shopButton, settingsIcon, infoIcon}) offTap(o);
}

void MenuScene::slideIn() {
    for (Obj o : {singleButton, onlineButton, shopButton, coinPicture})
        slide(o, {}, o->y - kEntryRise);
    for (Obj o : {settingsIcon, infoIcon, moreIcon, rateIcon, statsIcon})
        slide(o, o->x - kEntryShift, {});
    fadeTo(title, 1, kSlideMs, kit::kSlide);
}

// Every slide heads for a fixed spot, not a distance from where the object is now: a panel
// opened during the entry slide, or closed during its own opening, still ends in place.
void MenuScene::slidePanel(const std::vector<Spot>& panel, bool open) {
    for (const Spot& s : pushedAside_) slide(s.obj, s.rest - (open ? kPanelShift : 0), {});
    for (const Spot& s : panel) slide(s.obj, {}, s.rest - (open ? kPanelRise : 0));
}

// Moves only the named axes, so a slide along x and one along y can run on one object at once
// (the single-player button opened while it still rises).
void MenuScene::slide(Obj obj, std::optional<double> x, std::optional<double> y) {
    tween(obj, {.time = kSlideMs, .x = x, .y = y, .easing = kit::kSlide});
}

void MenuScene::openSinglePlayer() {
    singleOpen_ = true;
    slidePanel(singlePanel_, true);
    attach<MenuScene>({{&MenuScene::practiceButton, &MenuScene::onPractice},
                       {&MenuScene::raceButton, &MenuScene::onRace},
                       {&MenuScene::panelBack, &MenuScene::closePanel}});
    RemoveMenuListeners();
}

void MenuScene::openSettings() {
    settingsOpen_ = true;
    slidePanel(settingsPanel_, true);
    attach<MenuScene>({{&MenuScene::panelBack, &MenuScene::closePanel}});
    RemoveMenuListeners();
}

// The race and practice buttons keep their taps: below the screen nothing reaches them.
void MenuScene::closePanel() {
    if (singleOpen_) slidePanel(singlePanel_, false);
    if (settingsOpen_) slidePanel(settingsPanel_, false);
    singleOpen_ = settingsOpen_ = false;
    offTap(panelBack);
    AddMenuListeners();
}

void MenuScene::onRace() {
    store("Session", shell::SingleRace);
    go(scene::selecttrack);
}

void MenuScene::onPractice() {
    store("Session", shell::Practice);
    go(scene::selecttrack);
}

void MenuScene::onOnline() {
    RemoveMenuListeners();
    go(userId_ == 0 ? scene::signup : scene::multi);
}

void MenuScene::onShop() {
    game.g.GoFromShop = scene::menu;
    go(scene::shop);
}

void MenuScene::onInfo() {
    go(scene::info);
}

void MenuScene::onMore() {
    go(scene::more);
}

void MenuScene::onRate() {
    game.pf.device.openUrl(kStorePage + game.settings.PackageId);
}

void MenuScene::onLeaderboards() {
    if (leaderboards::loginRequired(game))
        alert(kLoginRequired);
    else
        leaderboards::submitAndShow(game);
}

void MenuScene::onSound() {
    sound_ = !sound_;
    // Sound was off, so nothing holds the music's channel: the music starts afresh.
    if (sound_)
        startMusic(true);
    else
        game.pf.audio->stop(0);
    fadeTo(soundOff, sound_ ? 0 : 1, kToggleFadeMs);
    store("SoundOn", sound_);
}

void MenuScene::onVibration() {
    vibration_ = !vibration_;
    if (vibration_) game.pf.device.vibrate();
    fadeTo(vibeOff, vibration_ ? 0 : 1, kToggleFadeMs);
    store("VibeOn", vibration_);
}

void MenuScene::askExit() {
    platform::AlertDef question = kExitQuestion;
    question.onComplete = [this](int button) {
        if (button == kExitOk) game.pf.device.quit();
    };
    alert(std::move(question));
}

}  // namespace brimble::frontend
