// The way-station "ad" between a race and where it leads: the menu background with a loading
// picture, no controls, and after 500 ms a move to the scene SceneToGo names at that moment.
#include "shell/ad.h"

namespace brimble::shell {

namespace {
constexpr double kWaitMs = 500;
}

void AdScene::build(Obj group) {
    auto& d = display();
    d.newImage(group,
               {.image = "images/menubg.jpg", .width = 600, .height = 400, .x = 240, .y = 160});
    d.newImage(group,
               {.image = "images/loading.png", .width = 200, .height = 50, .x = 240, .y = 160});
    setBack([] {});
    after(kWaitMs, [this] { game.gotoScene(game.g.SceneToGo); });
}

}  // namespace brimble::shell
