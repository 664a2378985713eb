/*
 * Fills the screen from def_ and the stored coin count: what heads the two-line text, and
 * returnsTo becomes the back button's target.
 */
#include "frontend/pending.h"

#include <string>

namespace brimble::frontend {

void PendingScene::create() {
    backdrop(0.5);
    coinPanel(number("Coins"));
    text({.text = std::string(def_.what) + "\ncomes with a later version of Brimble.",
          .x = 240,
          .y = 160,
          .size = 14});
    const char* to = def_.returnsTo;
    backButton({"images/butbacksmall.png", 40, 40, 30, 70}, [this, to] { go(to); });
}

}  // namespace brimble::frontend
