/*
 * Checks which values read as numbers: a text does only when all of it, apart from spaces around
 * it, is a decimal number, a number reads as itself, and a boolean gives none.
 */
#include "platform/value.h"

#include <gtest/gtest.h>

#include <optional>

namespace brimble::platform {
namespace {

TEST(Value, ReadsOnlyAWholeDecimalTextAsANumber) {
    struct Case {
        const char* text;
        std::optional<double> number;
    } cases[] = {
        {" 12 ", 12},
        {"1e3", 1000},
        {"-2.5", -2.5},
        {"+7", 7},
        {".5", 0.5},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"12abc", std::nullopt},
        {"1e", std::nullopt},
        {"-", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseNumber(c.text), c.number) << '"' << c.text << '"';
        // The same table goes through Value, so text held in one must read just as parseNumber
        // reads it, with nullopt and not 0 for empty or blank text.
        EXPECT_EQ(Value(c.text).toNumber(), c.number) << '"' << c.text << '"';
    }
}

TEST(Value, ANumberReadsAsItselfAndABooleanHasNoNumericReading) {
    EXPECT_EQ(Value(2.25).toNumber(), 2.25);
    EXPECT_EQ(Value(true).toNumber(), std::nullopt);
    EXPECT_EQ(Value(false).toNumber(), std::nullopt);
    EXPECT_EQ(Value(false).numberOr(-1), -1);
    EXPECT_EQ(Value("3").numberOr(-1), 3);
}

}  // namespace
}  // namespace brimble::platform
