// Readings of the race result screens that their tests share.
#pragma once

#include <string>
#include <vector>

#include "platform/driver.h"

namespace brimble::test {

// The reward lines stand at x 400 before they slide in.
std::vector<platform::Obj> rewardLines(platform::Driver& d, platform::Obj root);
// The coin panel's balance: the text right of the coin, at the panel's height.
std::string balanceText(platform::Driver& d, platform::Obj root);

}  // namespace brimble::test
