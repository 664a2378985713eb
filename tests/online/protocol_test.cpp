// The rules every exchange with the game server shares: addresses, bodies, the cleaning of a
// typed name, which replies are answers, and the readers of the replies.
#include <gtest/gtest.h>

#include "online/protocol.h"

namespace brimble::online {
namespace {

// The race id is handled as text: "00A7" keeps its leading zeros, which a detour through a number
// would lose.
TEST(Protocol, AddressesLieInTheServersFolderAndRaceIdsGoBackUnchanged) {
    shell::Settings s;
    s.GameServerBase = "http://games.example:8080";
    EXPECT_EQ(endpoint(s, kGetRaces), "http://games.example:8080/trivane/getraces.php");
    EXPECT_EQ(downloadUrl(s, "00A7"), "http://games.example:8080/trivane/download.php?RaceID=00A7");
}

TEST(Protocol, BodiesKeepTheirFieldOrderAndWriteValuesAsTheyAre) {
    EXPECT_EQ(formBody({{"userid", 0}, {"game", "User"}}), "userid=0&game=User");
    EXPECT_EQ(formBody({{"CurrentTrack", 3.0}, {"NumLaps", 5}, {"Page", 2}}),
              "CurrentTrack=3&NumLaps=5&Page=2");
    // Values are not escaped, so an "&" inside a name would split it into two fields. That is why
    // a typed name has to go through cleanName before it is sent.
    EXPECT_EQ(formBody({{"timer", 83.4}, {"username", "a=b c"}}), "timer=83.4&username=a=b c");
    // An empty name still sends its field, and the body ends with it.
    EXPECT_EQ(formBody({{"userid", 7}, {"game", "User"}, {"username", ""}}),
              "userid=7&game=User&username=");
}

// "&" separates the fields of a body, commas and slashes the values and records of a list reply,
// so these go, and both kinds of quote with them. "=" may stay: in "auserid=1" no "&" is left to
// begin a new field.
TEST(Protocol, ATypedNameLosesOnlyWhatCouldAddAFieldOrARecord) {
    struct Case {
        const char* typed;
        const char* sent;
    } cases[] = {{"Speedy Sam", "Speedy Sam"},
                 {"a&userid=1", "auserid=1"},
                 {"o'neil,/\"x\"", "oneilx"},
                 {"  spaced  ", "  spaced  "},
                 {"&&,,", ""},
                 {"Ünïcode=ok", "Ünïcode=ok"}};
    for (const Case& c : cases) EXPECT_EQ(cleanName(c.typed), c.sent) << c.typed;
}

// The transport flag and the status must both be good: isError refuses a reply even with status
// 200. The body plays no part, as 204 with an empty one is an answer.
TEST(Protocol, OnlyA2xxReplyOverAWorkingTransportIsAnAnswer) {
    struct Case {
        platform::HttpResponse reply;
        bool answer;
    } cases[] = {{{.isError = false, .status = 200, .body = "0"}, true},
                 {{.isError = false, .status = 204}, true},
                 {{.isError = false, .status = 409, .body = "taken"}, false},
                 {{.isError = false, .status = 429, .body = "slow down"}, false},
                 {{.isError = false, .status = 404, .body = "no such race"}, false},
                 {{.isError = false, .status = 503}, false},
                 {{.isError = true, .status = 0}, false},
                 {{.isError = true, .status = 200, .body = "0"}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(answered(c.reply), c.answer) << c.reply.status << " " << c.reply.body;
}

TEST(Protocol, AnAccountReplyNeedsItsNumberBeforeTheComma) {
    auto a = readAccount("42,Player42");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->userId, 42);
    EXPECT_EQ(a->userName, "Player42");
    // "nan" and "inf" are spellings that standard number parsers accept, so a successful parse is
    // not enough: the number must be finite too.
    for (const char* bad : {"", ",Player", "abc,Player", "nan,x", "inf,x", "<html>"})
        EXPECT_FALSE(readAccount(bad)) << bad;
}

TEST(Protocol, ListRepliesReadNANAndEmptyAsNoRaceAndTakeTheTotalFromTheLastRecord) {
    EXPECT_TRUE(readRaceList("NAN").empty());
    EXPECT_TRUE(readRaceList("").empty());
    // Look-alikes of the no-race reply are records (here malformed ones, so none).
    for (const char* almost : {"nan", "NAN ", "NAN\n"}) EXPECT_TRUE(readRaceList(almost).empty());

    // The slash in front yields no empty record, so two come out. By place the values are id,
    // track, time, laps, kart, date, side, name, total and paint.
    std::string reply = "/9,1,83.4,5,2,x,1,Sam,14,3/0012,1,85.2,5,4,x,2,Ann,12,5";
    auto races = readRaceList(reply);
    ASSERT_EQ(races.size(), 2u);
    EXPECT_EQ(races[1].raceId, "0012");
    EXPECT_EQ(races[1].userName, "Ann");
    EXPECT_EQ(races[1].paint, "5");
    EXPECT_EQ(pageCount(races), 3) << "12 races, five a page";
    EXPECT_EQ(pageCount({}), 0);
}

// The values before the closing "/" come in groups of four, with at least one group: here 2 x 4
// values and the "/" make 9 entries. Three or five values, a missing "/" or a value that is no
// number refuse the whole file.
TEST(Protocol, ADownloadMustBeAWellFormedRaceFile) {
    auto race = readRaceFile("-0.2,-0.41,270,1,-0.4,-0.8,270,2,/");
    ASSERT_TRUE(race);
    EXPECT_EQ(race->size(), 9u);
    EXPECT_EQ(race->back(), "/");
    for (const char* bad :
         {"", "/", "no such race", "1,2,3,/", "1,2,3,4", "1,2,x,4,/", "1,2,3,4,5,/", "<html>,/"})
        EXPECT_FALSE(readRaceFile(bad)) << bad;
}

}  // namespace
}  // namespace brimble::online
