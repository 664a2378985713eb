#include "frontend/paint.h"

namespace brimble::frontend {

void PaintScene::create() {
    backdrop(0.5);
    setBack([this] { go(scene::menu); });
}

}  // namespace brimble::frontend
