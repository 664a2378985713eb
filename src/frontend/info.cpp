/*
 * Hands the kit tables of pictures and actions; two of its three buttons leave through go(), while
 * the link keeps the scene running.
 */
#include "frontend/info.h"

namespace brimble::frontend {

namespace {
constexpr double kVeil = 0.5;
constexpr kit::Pic kBack{"images/butbacksmall.png", 40, 40, 30, 70};
}  // namespace

void InfoScene::create() {
    backdrop(kVeil);
    place<InfoScene>({{&InfoScene::title, {"images/info.png", 240, 45, 240, 70}}});
    coinPanel(number("Coins"));
    place<InfoScene>({
        {&InfoScene::social, {"images/butfacebook.png", 40, 40, 440, 120}},
        {&InfoScene::moreGames, {"images/butmore.png", 40, 40, 440, 175}},
        {&InfoScene::infoText, {"images/infotext.png", 400, 250, 205, 190}},
    });
    // Has to follow place(): attach sets each action on the object the member holds at this
    // moment, and before placing there is none.
    attach<InfoScene>(
        {{&InfoScene::social, &InfoScene::onSocial}, {&InfoScene::moreGames, &InfoScene::onMore}});
    backButton(kBack, [this] { onBack(); });
}

void InfoScene::onSocial() {
    game.pf.device.openUrl(game.settings.SocialUrl);
}

void InfoScene::onMore() {
    go(scene::more);
}

void InfoScene::onBack() {
    go(scene::menu);
}

}  // namespace brimble::frontend
