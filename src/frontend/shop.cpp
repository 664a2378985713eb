#include "frontend/shop.h"

namespace brimble::frontend {

void ShopScene::create() {
    backdrop(0.5);
    setBack([this] { go(scene::menu); });
}

}  // namespace brimble::frontend
