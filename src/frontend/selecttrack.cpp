#include "frontend/selecttrack.h"

namespace brimble::frontend {

void SelectTrackScene::create() {
    backdrop(0.5);
    setBack([this] { go(scene::menu); });
}

}  // namespace brimble::frontend
