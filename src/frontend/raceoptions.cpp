#include "frontend/raceoptions.h"

namespace brimble::frontend {

void RaceOptionsScene::create() {
    backdrop(0.5);
    setBack([this] { go(scene::menu); });
}

}  // namespace brimble::frontend
