/*
 * Checks the shell's helpers that turn numbers into text, group digits by thousands, split seconds
 * into units and cut text at a separator. The broader cases are tables of input and expected
 * result, where the failure message prints the row's text or time so that a bad row can be found.
 * Doubles are compared exactly, so a changed rounding or order of arithmetic in a helper shows up
 * here.
 */
#include "shell/helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimble::shell {
namespace {

using brimble::platform::Value;

// Fourteen significant digits are the limit: 99999999999999 still fits and stays plain, while 1e14
// needs a fifteenth and turns to exponent form. Small numbers switch between 0.0001 and 0.00001.
TEST(NumText, WritesTheShortestFormWithFourteenDigits) {
    struct Case {
        double number;
        const char* text;
    } cases[] = {
        {5, "5"},
        {-3, "-3"},
        {0, "0"},
        {15.299999999999997, "15.3"},
        {0.1 + 0.2, "0.3"},
        {2.50, "2.5"},
        {1e15, "1e+15"},
        {1e14, "1e+14"},
        {99999999999999, "99999999999999"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1234567.891, "1234567.891"},
    };
    for (const Case& c : cases) EXPECT_EQ(numText(c.number), c.text) << c.text;
}

// A text is grouped as it stands, not read as a number first: "0001234" keeps its zeros and
// becomes "0,001,234". A sign, a fraction or trailing words pass through unchanged.
TEST(Commas, GroupsOnlyTheWholeDigitsByThousands) {
    struct Case {
        Value value;
        const char* text;
    } cases[] = {
        {999, "999"},
        {100, "100"},
        {1000, "1,000"},
        {1000000, "1,000,000"},
        {-1000, "-1,000"},
        {1000.5, "1,000.5"},
        {1234567.891, "1,234,567.891"},
        {15.299999999999997, "15.3"},
        {1e15, "1e+15"},
        {"0001234", "0,001,234"},
        {"12345", "12,345"},
        {"+12345.678", "+12,345.678"},
        {"abc", "abc"},
        {"-abc", "-abc"},
        {"", ""},
        {"1234 coins", "1,234 coins"},
    };
    for (const Case& c : cases) EXPECT_EQ(commas(c.value), c.text) << c.text;
}

TEST(Commas, NumberAndTextOverloadsAgreeWithTheValueOne) {
    EXPECT_EQ(commas(1234567.0), "1,234,567");
    EXPECT_EQ(commas(std::string("1234567")), "1,234,567");
}

// Only builds with assertions must die here; with NDEBUG the macro just runs the call, which then
// has to return normally.
TEST(CommasDeathTest, RefusesABoolean) {
    EXPECT_DEBUG_DEATH(commas(Value(true)), "commas takes a number or a text");
}

// For example, 90061.5 is 86400 + 3600 + 60 + 1.5, one of each unit. The first row writes 75.3 -
// 60 because that double differs from 15.3.
TEST(WrapTime, SplitsSecondsIntoDaysHoursMinutesAndSeconds) {
    struct Case {
        double time;
        WrapTime parts;
    } cases[] = {
        {75.3, {.days = 0, .hours = 0, .minutes = 1, .seconds = 75.3 - 60}},
        {3725, {.days = 0, .hours = 1, .minutes = 2, .seconds = 5}},
        {90061.5, {.days = 1, .hours = 1, .minutes = 1, .seconds = 1.5}},
        {59.9, {.days = 0, .hours = 0, .minutes = 0, .seconds = 59.9}},
        {60, {.days = 0, .hours = 0, .minutes = 1, .seconds = 0}},
        {0, {.days = 0, .hours = 0, .minutes = 0, .seconds = 0}},
    };
    for (const Case& c : cases) {
        WrapTime w = wrap_time(c.time);
        EXPECT_EQ(w.days, c.parts.days) << c.time;
        EXPECT_EQ(w.hours, c.parts.hours) << c.time;
        EXPECT_EQ(w.minutes, c.parts.minutes) << c.time;
        EXPECT_EQ(w.seconds, c.parts.seconds) << c.time;
    }
}

TEST(WrapTime, KeepsTheComputedFractionWhichShowsAsTheTimeTyped) {
    WrapTime w = wrap_time(75.3);
    EXPECT_EQ(w.seconds, 15.299999999999997);
    EXPECT_EQ(numText(w.seconds), "15.3");
}

TEST(WrapTime, ReadsANumericTextAsItsNumber) {
    WrapTime w = wrap_time(Value(" 3725 "));
    EXPECT_EQ(w.hours, 1);
    EXPECT_EQ(w.minutes, 2);
    EXPECT_EQ(w.seconds, 5);
    EXPECT_EQ(wrap_time(Value(90061.5)).seconds, 1.5);
}

// Adding the parts also catches a NaN in any of them, since the sum would then not equal 0.
TEST(WrapTime, ATextThatIsNoNumberGivesZeros) {
    WrapTime w = wrap_time(Value("--.-"));
    EXPECT_EQ(w.days + w.hours + w.minutes + w.seconds, 0);
}

// A separator ends a piece, so nothing follows a trailing one. Thus ",," holds two empty pieces,
// of which the leading one is dropped and {""} remains, while "," leaves none.
TEST(SplitFields, CutsAtTheSeparatorDroppingOnlyALeadingEmptyPiece) {
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* text;
        char separator;
        Pieces pieces;
    } cases[] = {
        {"a,b,c", ',', {"a", "b", "c"}},
        {"a,b,c,", ',', {"a", "b", "c"}},
        {",a,,b", ',', {"a", "", "b"}},
        {"", ',', {}},
        {",", ',', {}},
        {",,", ',', {""}},
        {"abc", ',', {"abc"}},
        {"1,2,3,4,/", ',', {"1", "2", "3", "4", "/"}},
        {"a,b/c,d/", '/', {"a,b", "c,d"}},
        {"a.b.c", '.', {"a", "b", "c"}},  // a plain character, never a pattern
    };
    for (const Case& c : cases) EXPECT_EQ(splitFields(c.text, c.separator), c.pieces) << c.text;
}

}  // namespace
}  // namespace brimble::shell
