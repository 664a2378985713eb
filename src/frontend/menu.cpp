#include "frontend/menu.h"

namespace brimble::frontend {

void MenuScene::build(shell::Obj group) {
    auto& d = display();
    d.newImage(group,
               {.image = "images/menubg.jpg", .width = 600, .height = 400, .x = 240, .y = 160});
    d.newText(group, {.text = "Brimble",
                      .x = 240,
                      .y = 140,
                      .font = platform::Font::SystemBold,
                      .size = 40,
                      .color = {1, 0.85, 0.2}});
    d.newText(group, {.text = "Kart racing", .x = 240, .y = 185, .size = 14});
    // Back does nothing here until the exit question exists; the window closes the game.
    setBack([] {});
}

}  // namespace brimble::frontend
