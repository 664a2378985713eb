// How the screens write a time: the minutes of the hour and the seconds with their one
// decimal, and the "--.-" of a time above 799 seconds where the screen uses that rule.
#include <gtest/gtest.h>

#include "frontend/records.h"

namespace brimble::frontend {
namespace {

TEST(Records, TimesShowMinutesAndTheSecondsWithTheirOneDecimal) {
    struct Case {
        double seconds;
        const char* shown;
        const char* shownWithRule;
    } cases[] = {{75.3, "1m 15.3s", "1m 15.3s"},  {59.9, "0m 59.9s", "0m 59.9s"},
                 {60, "1m 0s", "1m 0s"},          {180.4, "3m 0.4s", "3m 0.4s"},
                 {299.9, "4m 59.9s", "4m 59.9s"}, {799, "13m 19s", "13m 19s"},
                 {799.1, "13m 19.1s", "--.-"},    {NoLapTime, "46m 40s", "--.-"},
                 {NoRaceTime, "46m 40s", "--.-"}};
    for (const Case& c : cases) {
        EXPECT_EQ(minutesSeconds(c.seconds), c.shown) << c.seconds;
        EXPECT_EQ(shownTime(c.seconds), c.shownWithRule) << c.seconds;
    }
}

}  // namespace
}  // namespace brimble::frontend
