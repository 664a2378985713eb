/*
 * Builds the online hub and routes the player onward from it. create() lays out the whole screen
 * once from profile values, and the handlers attached at its end each lead to another scene. The
 * race handlers store the session kind in the profile before they change scene, while the garage
 * handler leaves its note in the shared game state instead. No request is sent from here.
 */
#include "online/multi.h"

#include <string>
#include <utility>

#include "online/account.h"
#include "race/painthue.h"

namespace brimble::online {

namespace {
constexpr double kVeil = 0.5;

// Three rows of a button and its description, then the name and garage row.
constexpr double kButtonX = 115, kDescriptionX = 358;
// The race rows are 43 units apart and the bottom row sits 41 below the last of them; the name
// line hangs off kBottomY, so it lands at 312 and moves with that row.
constexpr double kCreateY = 145, kDownloadY = 188, kSearchY = 231, kBottomY = 272;
constexpr double kDescriptionWidth = 260, kDescriptionHeight = 45, kDescriptionSize = 11;
constexpr double kShopX = 340;
constexpr double kKartX = 460, kKartScale = 0.15;
// "Username: <name>" just below the change-name button.
constexpr double kNameY = kBottomY + 40, kNameWidth = 200, kNameHeight = 40, kNameSize = 11;

constexpr const char* kCreateText =
    "Create a race to send to a friend\n& the leaderboards for others to\ndownload and race "
    "against!";
constexpr const char* kDownloadText =
    "Download a race from the leaderboards\n& test your skills against\nthe best head to head!";
constexpr const char* kSearchText =
    "Search for your friends username to\ndownload and challenge them in the\nraces they have "
    "uploaded!";
constexpr const char* kNameLabel = "Username: ";
}  // namespace

void MultiScene::create() {
    // The kart is read first because its number is part of the paint key: kart 3 looks up
    // "PaintJob3".
    const int kart = static_cast<int>(number("CurrentKart", 1));
    const int job = static_cast<int>(number("PaintJob" + std::to_string(kart), 1));

    backdrop(kVeil);
    picture({"images/friendtitle.png", 240, 45, 240, 70});
    picture({"images/win.png", 300, 30, 240, 108});
    coinPanel(number("Coins"));
    backButton({"images/butbacksmall.png", 40, 40, 30, 70}, [this] { go(scene::menu); });

    place<MultiScene>({
        {&MultiScene::createButton, {"images/butcreate.png", 200, 40, kButtonX, kCreateY}},
        {&MultiScene::downloadButton, {"images/butdownload.png", 200, 40, kButtonX, kDownloadY}},
        {&MultiScene::searchButton, {"images/butsearch.png", 200, 40, kButtonX, kSearchY}},
        {&MultiScene::updateButton, {"images/butupdate.png", 200, 40, kButtonX, kBottomY}},
        {&MultiScene::shopButton, {"images/butshop.png", 200, 40, kShopX, kBottomY}},
    });
    // Each description takes the y of its button, so changing a row constant moves both together.
    for (auto [words, y] : {std::pair{kCreateText, kCreateY}, std::pair{kDownloadText, kDownloadY},
                            std::pair{kSearchText, kSearchY}})
        text({.text = words,
              .x = kDescriptionX,
              .y = y,
              .size = kDescriptionSize,
              .align = platform::Align::Left,
              .boxWidth = kDescriptionWidth,
              .boxHeight = kDescriptionHeight});
    // With no stored name this shows the bare label, since storedUserName() then returns an empty
    // string.
    text({.text = kNameLabel + storedUserName(game),
          .x = kButtonX,
          .y = kNameY,
          .font = platform::Font::SystemBold,
          .size = kNameSize,
          .boxWidth = kNameWidth,
          .boxHeight = kNameHeight});
    kartPicture(kart, race::PaintHue(kart, job), kKartScale, kKartX, kBottomY);

    // Comes after place(), which sets the button members named here.
    attach<MultiScene>({
        {&MultiScene::createButton, &MultiScene::onCreate},
        {&MultiScene::downloadButton, &MultiScene::onDownload},
        {&MultiScene::searchButton, &MultiScene::onSearch},
        {&MultiScene::shopButton, &MultiScene::onGarage},
        {&MultiScene::updateButton, &MultiScene::onChangeName},
    });
}

void MultiScene::onCreate() {
    store("Session", shell::OnlineCreate);
    go(scene::selecttrack2);
}

void MultiScene::onDownload() {
    store("Session", shell::OnlineChallenge);
    go(scene::downloadrace);
}

// Same session kind as onDownload(); only the list scene differs.
void MultiScene::onSearch() {
    store("Session", shell::OnlineChallenge);
    go(scene::searchrace);
}

void MultiScene::onGarage() {
    game.g.GoFromShop = scene::multi;
    go(scene::shop);
}

// That screen leads back to this hub both after an accepted name and from its back button.
void MultiScene::onChangeName() {
    go(scene::update);
}

}  // namespace brimble::online
