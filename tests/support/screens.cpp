/*
 * Picks texts out of a screen by kind and exact position alone, so these readings hold only while
 * the layout keeps those coordinates.
 */
#include "support/screens.h"

namespace brimble::test {

std::vector<platform::Obj> rewardLines(platform::Driver& d, platform::Obj root) {
    std::vector<platform::Obj> lines;
    for (platform::Obj o : d.all(root))
        if (o->kind == platform::Kind::Text && o->x == 400) lines.push_back(o);
    return lines;
}

std::string balanceText(platform::Driver& d, platform::Obj root) {
    for (platform::Obj o : d.all(root))
        if (o->kind == platform::Kind::Text && o->y == 70 && o->x > 400) return o->text;
    // An empty string also stands for no match.
    return "";
}

}  // namespace brimble::test
