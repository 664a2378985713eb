// The readers under every endpoint: form bodies, numbers, Base64 and race files (user names:
// names_test.cpp).
#include <gtest/gtest.h>

#include "form.h"
#include "harness.h"
#include "race_file.h"

namespace brimble::server {
namespace {

// The body is split at "&" and each piece at its first "=", with no URL decoding. So
// "UserName=A+B%41=x" gives the value "A+B%41=x": the plus stays a plus, "%41" doesn't turn into
// "A", and the second "=" belongs to the value.
TEST(FormBody, ValuesArriveExactlyAsTheGameWroteThem) {
    std::string why;
    const auto form = Form::parse("UserName=A+B%41=x&Page=1&empty=", why);
    ASSERT_TRUE(form) << why;
    EXPECT_EQ(form->get("UserName"), "A+B%41=x");
    EXPECT_EQ(form->get("Page"), "1");
    // An empty field is present and holds "". A field that isn't in the body gives no value at
    // all, as the lookup of "page" shows.
    EXPECT_EQ(form->get("empty"), "");
    EXPECT_FALSE(form->get("page")) << "field names are case-sensitive";
}

TEST(FormBody, BodiesNoGameWritesAreMalformed) {
    // These cover an empty body, an empty piece at the end, start and middle, a piece without "=",
    // an empty name and a repeated name. A repeat is refused rather than letting the first or last
    // value win.
    for (const char* body : {"", "a=1&", "&a=1", "a=1&&b=2", "a", "=1", "a=1&a=2"}) {
        std::string why;
        EXPECT_FALSE(Form::parse(body, why)) << body;
        EXPECT_FALSE(why.empty()) << body;
    }
}

TEST(Numbers, WholeNumbersAreDigitsOnly) {
    EXPECT_EQ(parseWhole("0"), 0);
    // The second argument is the most digits allowed. This value has exactly 14, while the last
    // text refused below has 15.
    EXPECT_EQ(parseWhole("12345678901234", 14), 12345678901234);
    for (const char* text : {"", "-1", "+1", " 1", "1 ", "1.0", "0x1", "123456789012345"}) {
        EXPECT_FALSE(parseWhole(text, 14)) << text;
    }
}

// Times are held as whole tenths, so "83.4" becomes 834 and comparisons need no floating point.
// "90" and "90.0" both become 900, which is written back as "90".
TEST(Numbers, RaceTimesAreTenthsOfASecond) {
    EXPECT_EQ(parseTenths("83.4"), 834);
    EXPECT_EQ(parseTenths("90"), 900);
    EXPECT_EQ(parseTenths("90.0"), 900);
    for (const char* text : {"", ".5", "5.", "83.45", "-1", "1e2", "8 3", "83,4"}) {
        EXPECT_FALSE(parseTenths(text)) << text;
    }
    EXPECT_EQ(formatTenths(834), "83.4");
    EXPECT_EQ(formatTenths(900), "90");
    EXPECT_EQ(formatTenths(1), "0.1");
}

TEST(Base64, DecodesWhatTheGameEncodes) {
    // Lengths 0 to 4 go through each kind of padding: "a" ends in "==", "ab" in "=", and "abc"
    // needs none.
    for (const std::string text : {"", "a", "ab", "abc", "abcd", "1.5,-2,270,0,/"}) {
        EXPECT_EQ(decodeBase64(test::base64(text), 1000), text);
    }
}

TEST(Base64, RefusesAnythingButStrictStandardBase64) {
    // "YR==" has the right shape but is refused for its spare bits. "YQ==" is the one strict
    // spelling of "a", and "R" sets a bit that the decoded byte doesn't use.
    for (const char* text :
         {"YQ", "YQ=", "Y===", "YQ==YQ==", "YQ=a", "Y-_a", "YR==", "YW Jj", "YWJ\n"}) {
        EXPECT_FALSE(decodeBase64(text, 1000)) << text;
    }
    EXPECT_FALSE(decodeBase64(test::base64(std::string(101, 'a')), 100));
}

TEST(RaceFile, AcceptsRecordingsAsARaceWritesThem) {
    // The result is a problem, so false means that the file is accepted.
    EXPECT_FALSE(raceFileProblem("0,0,270,0,/"));
    EXPECT_FALSE(raceFileProblem("-0.42,3.17,-1234.5,12,0,0,630.01,-1,/"));
    EXPECT_FALSE(raceFileProblem(test::raceFile(3000)));
}

TEST(RaceFile, RefusesAnythingElse) {
    for (const char* text : {
             "",                        // nothing
             "/",                       // no sample
             "0,0,270,0,",              // no closing "/"
             "0,0,270,0/",              // no comma before "/"
             "0,0,270,/",               // three values
             "0,0,270,0,1,/",           // five values
             "0,0,270,1.5,/",           // a speed with decimals
             "0,0,270.123,0,/",         // three decimals
             "0,,270,0,/",              // an empty value
             "0,0,27a,0,/",             // a letter
             "0,0,270,0,/0,0,270,0,/",  // "/" inside
             "0, 0,270,0,/",            // a space
             "0,0,--270,0,/",           // two signs
             "0,0,2-70,0,/",            // a sign inside
             "0,0,.5,0,/",              // no whole part
             "0,0,5.,0,/",              // no decimals after the point
             "0,0,1234567890123,0,/",   // a value longer than any race writes
         }) {
        EXPECT_TRUE(raceFileProblem(text)) << text;
    }
    const std::string tooLong = test::raceFile(12000);
    // Makes sure the file really exceeds the limit; otherwise the refusal below wouldn't test the
    // size rule.
    ASSERT_GT(tooLong.size(), kMaxRaceFileBytes);
    EXPECT_TRUE(raceFileProblem(tooLong));
}

}  // namespace
}  // namespace brimble::server
