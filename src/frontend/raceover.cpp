#include "frontend/raceover.h"

#include "shell/helpers.h"

namespace brimble::frontend {

void RaceOverScene::build(shell::Obj group) {
    auto& d = display();
    auto& g = game.g;
    d.newImage(group,
               {.image = "images/menubg.jpg", .width = 600, .height = 400, .x = 240, .y = 160});
    d.newRect(group,
              {.x = 240, .y = 160, .width = 600, .height = 400, .fill = {0, 0, 0}, .alpha = 0.5});
    shell::WrapTime t = shell::wrap_time(g.FinalTime);
    std::string time = shell::numText(t.minutes) + "m " + shell::numText(t.seconds) + "s";
    d.newText(group, {.text = "Place " + shell::numText(g.FinalPosition),
                      .x = 240,
                      .y = 120,
                      .font = platform::Font::SystemBold,
                      .size = 28});
    d.newText(group, {.text = "Time: " + time, .x = 240, .y = 165, .size = 16});
    d.newText(group, {.text = "Tap to continue", .x = 240, .y = 230, .size = 12});
    shell::Obj area =
        d.newRect(group, {.x = 240, .y = 160, .width = 480, .height = 320, .alpha = 0.01});
    area->onTap = [this](const platform::TapEvent&) {
        game.gotoScene("menu");
        return true;
    };
    setBack([this] { game.gotoScene("menu"); });
}

}  // namespace brimble::frontend
