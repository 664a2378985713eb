// The coin balance at the top right of the front-end and online screens. It shows the balance
// the screen hands it and never reads the profile itself; a new balance replaces the text in
// place, so a text that gains a digit grows to both sides of the centre it had.
#pragma once

#include "platform/display.h"

namespace brimble::frontend::kit {

class CoinPanel {
  public:
    void build(platform::Display& display, platform::Obj group, double balance);
    void show(double balance);

    platform::Obj background, coin, balance;

  private:
    platform::Display* display_ = nullptr;
};

}  // namespace brimble::frontend::kit
