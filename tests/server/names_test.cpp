// User names: what a name may be and which names look alike (the rules directly), then over the
// real server on loopback: look-alikes of a taken name are taken, names are kept in NFC, and a
// database whose keys were lower-cased names is re-keyed when the server opens it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "database.h"
#include "harness.h"
#include "names.h"
#include "schema.h"
#include "store.h"

namespace brimble::server {
namespace {

TEST(UserNames, NamesTheGameCanShowAreAccepted) {
    const NameRules rules;
    // Twenty characters in NFC, sent decomposed: 40 and 80 code points.
    std::string nfdTwenty, nfdGreekTwenty;
    for (int i = 0; i < 20; ++i) {
        nfdTwenty += "e\u0301";
        nfdGreekTwenty += "\u03b1\u0313\u0300\u0345";  // U+1F82
    }
    for (const std::string& name : std::vector<std::string>{
             "Speedy", "A+B%41", "100%", "a=b", "Zo\u00eb", "\u00c9mile", "Cafe\u0301",
             "\u901f\u5ea6\u738b",                          // CJK
             "\U0001F600 kart",                             // emoji
             "\U0001F468\u200D\U0001F469\u200D\U0001F467",  // one emoji joined by ZWJ
             "\u0645\u06cc\u200c\u062e\u0648\u0627\u0645",  // Persian, a ZWNJ inside
             "\u0915\u094d\u0937",                          // a conjunct, a virama inside
             "Speedy Sam", "Speedy  Sam", "12345678901234567890", nfdTwenty, nfdGreekTwenty}) {
        EXPECT_FALSE(rules.problem(name)) << name << ": " << *rules.problem(name);
    }
}

TEST(UserNames, NamesThatShowNothingOrCouldNotBeCarriedAreRefused) {
    const NameRules rules;
    for (const std::string& name : std::vector<std::string>{
             // nothing visible: format, filler, blank, combining and private-use characters
             "\u200B\u200B", "\u2060", "\u2800", "\u115F", "\u00AD", "\u034F", "\u200D", "\u180E",
             "\uE000", "\u1160", "\u3164", "\uFFA0", "\u0301", "\uFE0F", "\U000E0041", "\U000F0000",
             "\u200B\u2800\u3164",
             // bidirectional controls, anywhere
             "a\u061Cb", "a\u202Eb", "a\u2066b", "a\u200Eb", "a\u200Fb", "a\u202Ab", "a\u2069b",
             "Speedy\u061C",
             // a space at either end, also behind characters that show nothing
             " Speedy", "Speedy ", " lead and trail ", "\u3000Speedy", "Speedy\u00A0",
             "\u2003Speedy", "\u200B Speedy", "Speedy \u200B", "   ",
             // what the game cleans out, controls, lengths, broken UTF-8
             "", "a'b", "a,b", "a/b", "a\"b", "a&b", "a\tb", "a\x7f", "a\u0085b", "a\u2028b",
             "123456789012345678901", "\xff", "\xc0\xaf", "\xed\xa0\x80"}) {
        EXPECT_TRUE(rules.problem(name)) << name;
    }
}

TEST(UserNames, LookAlikesShareAKey) {
    const NameRules rules;
    const std::pair<std::string, std::string> alike[] = {
        {"Speedy", "SPEEDY"},
        {"Speedy", "sPeEdY"},
        {"SpEeDy", "speedy"},
        {"Speedy", "\uFF33\uFF30\uFF25\uFF25\uFF24\uFF39"},  // fullwidth
        {"Speedy Sam", "\uFF33\uFF30\uFF25\uFF25\uFF24\uFF39 \uFF33\uFF21\uFF2D"},
        {"Speedy Sam", "\uFF33\uFF30\uFF25\uFF25\uFF24\uFF39\u3000\uFF33\uFF21\uFF2D"},
        {"Speedy Sam", "Speedy\u00A0Sam"},
        {"Caf\u00e9", "Cafe\u0301"},  // NFC and NFD
        {"CAF\u00c9", "cafe\u0301"},
        {"Speedy", "\u0405\u0440\u0435\u0435d\u0443"},  // Cyrillic S, p, e, e, y
        {"Speedy", "Spe\u200Bedy"},
        {"Speedy", "Spe\u00ADedy"},
        {"Racer01", "RacerOl"},
        {"Racer01", "\uFF32\uFF41\uFF43\uFF45\uFF52\uFF10\uFF11"},
        {"modern", "rnodern"},
        {"\u00c9MILE", "\u00e9mile"},
        {"\u0412\u0430\u0441\u044f", "\u0412\u0410\u0421\u042f"},  // Cyrillic, both cases
        {"Stra\u00dfe", "STRASSE"},
    };
    for (const auto& [one, other] : alike) {
        EXPECT_EQ(rules.key(one), rules.key(other)) << one << " / " << other;
    }
    const std::pair<std::string, std::string> distinct[] = {
        {"Speedy", "Speedy Sam"}, {"Caf\u00e9", "Cafe"},  {"speedy", "speedy "},
        {"Speedy", "Speedo"},     {"Racer01", "Racer02"},
    };
    for (const auto& [one, other] : distinct) {
        EXPECT_NE(rules.key(one), rules.key(other)) << one << " / " << other;
    }
}

TEST(UserNames, NamesAreKeptInNfc) {
    const NameRules rules;
    EXPECT_EQ(rules.stored("Cafe\u0301"), "Caf\u00e9");
    EXPECT_EQ(rules.stored("Caf\u00e9"), "Caf\u00e9");
    EXPECT_EQ(rules.stored("\u212B"), "\u00c5");  // the angstrom sign
}

}  // namespace

namespace test {
namespace {

constexpr std::string_view kSpeedySam = "Speedy Sam";
const std::string kFullwidthSpeedySam = "\uFF33\uFF30\uFF25\uFF25\uFF24\uFF39 \uFF33\uFF21\uFF2D";

// Runs SQL of the test's own text straight on the database, beside the server.
void execAll(const std::string& address, const std::vector<std::string>& statements) {
    std::string why;
    auto driver = openDriver(address, why);
    ASSERT_TRUE(driver) << why;
    auto connection = driver->connect(Access::write, why);
    ASSERT_TRUE(connection) << why;
    for (const std::string& sql : statements) {
        const DbResult result = connection->exec(sql);
        ASSERT_EQ(result.error, DbError::none) << sql << ": " << result.detail;
    }
}

// A listed race of `account`, put into the database directly: what is tested is the name, and
// an upload would have to be a drive the race check accepts.
std::string raceOf(const std::string& account, int raceNumber) {
    return "INSERT INTO races (race_id, account_id, track, laps, time_tenths, kart, paint, "
           "start_side, uploaded_at, recording) VALUES (" +
           std::to_string(100'000'000'000'000'000 + raceNumber) + ", " + account +
           ", 1, 3, 834, 1, 1, 1, 1700000000, '0,0,0,0,/')";
}

class NameServerTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override { ScratchDatabase::makeOrSkip(GetParam(), db_); }

    void start() {
        ServerConfig config{.port = 0, .database = db_->address(), .workers = 4};
        config.rates.enabled = false;
        std::string why;
        server_ = RunningServer::start(config, log_, why);
        ASSERT_TRUE(server_) << why;
    }

    std::string signUp() const {
        const HttpReply reply = server_->post("/trivane/signup.php", signUpBody());
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.body;
    }

    std::string accountOf(const std::string& signUpReply) const {
        return signUpReply.substr(0, signUpReply.find(','));
    }

    HttpReply rename(const std::string& account, const std::string& name) const {
        return server_->post("/trivane/updatename.php", renameBody(account, name));
    }

    // The user names of the records a search finds.
    std::vector<std::string> found(const std::string& name) const {
        std::vector<std::string> names;
        for (const auto& record :
             records(server_->post("/trivane/searchraces.php", searchBody(name, 1)).body)) {
            names.push_back(record.size() == 10 ? record[7] : "(bad record)");
        }
        return names;
    }

    Logger log_{LogLevel::error};
    std::unique_ptr<ScratchDatabase> db_;
    std::unique_ptr<RunningServer> server_;
};

TEST_P(NameServerTest, LookAlikesOfATakenNameAreTakenAndBadNamesRefused) {
    start();
    const std::string owner = accountOf(signUp());
    ASSERT_EQ(rename(owner, std::string(kSpeedySam)).body, "0");
    const std::string other = accountOf(signUp());
    for (const std::string& alike :
         {std::string("SPEEDY SAM"), kFullwidthSpeedySam, std::string("Speedy\u00A0Sam"),
          std::string("Spe\u00ADedy Sam"), std::string("\u0405\u0440\u0435\u0435d\u0443 Sam")}) {
        const HttpReply reply = rename(other, alike);
        EXPECT_EQ(reply.status, 409) << alike;
        EXPECT_NE(reply.body, "0") << alike;
    }
    // Refused as names (400), which the game shows as taken too.
    for (const std::string& bad : {std::string("Speedy Sam "), std::string(" Speedy Sam"),
                                   std::string("\u200B\u200B"), std::string("Spe\u202Eedy")}) {
        const HttpReply reply = rename(other, bad);
        EXPECT_EQ(reply.status, 400) << bad;
        EXPECT_NE(reply.body, "0") << bad;
    }
    // Its owner may take a look-alike of the name.
    EXPECT_EQ(rename(owner, kFullwidthSpeedySam).body, "0");
}

TEST_P(NameServerTest, ADefaultNameIsKeyedLikeAnyOther) {
    start();
    // A default name with a 0 or a 1, whose look-alike key differs from its lower-cased form.
    std::string name;
    for (int i = 0; i < 40 && name.find_first_of("01") == std::string::npos; ++i) {
        const std::string reply = signUp();
        name = reply.substr(reply.find(',') + 1);
    }
    ASSERT_NE(name.find_first_of("01"), std::string::npos) << name;
    std::string fullwidth;  // "Racer" and the digits, all in fullwidth forms
    for (const char c : name) {
        const char32_t wide = static_cast<char32_t>(c) - 0x21 + 0xFF01;
        fullwidth += static_cast<char>(0xE0 | wide >> 12);
        fullwidth += static_cast<char>(0x80 | (wide >> 6 & 0x3F));
        fullwidth += static_cast<char>(0x80 | (wide & 0x3F));
    }
    EXPECT_EQ(rename(accountOf(signUp()), fullwidth).status, 409) << name;
}

TEST_P(NameServerTest, NamesAreStoredInNfcAndFoundInEitherForm) {
    start();
    const std::string account = accountOf(signUp());
    ASSERT_EQ(rename(account, "Cafe\u0301").body, "0");
    execAll(db_->address(), {raceOf(account, 1)});
    EXPECT_THAT(found("Caf\u00e9"), ::testing::ElementsAre("Caf\u00e9"));
    EXPECT_THAT(found("CAFE\u0301"), ::testing::ElementsAre("Caf\u00e9"));
    EXPECT_EQ(rename(accountOf(signUp()), "caf\u00e9").status, 409);
}

// Keys of the lower-casing rule, as the server wrote them before look-alike keys.
TEST_P(NameServerTest, AnOlderDatabaseIsReKeyedWhenOpened) {
    ASSERT_EQ(migrations()[0].version, 1);
    std::vector<std::string> sql = {std::string(kCreateVersionTable),
                                    "INSERT INTO schema_version (version) VALUES (1)"};
    for (const std::string_view statement : migrations()[0].statements) sql.emplace_back(statement);
    const std::pair<std::string, std::string> accounts[] = {
        {"Speedy", "speedy"},
        {"\uFF33\uFF30\uFF25\uFF25\uFF24\uFF39", "\uFF53\uFF50\uFF45\uFF45\uFF44\uFF59"},
        {"Cafe\u0301", "cafe\u0301"},  // NFD
        // Both keep their old keys until re-keyed, and the older one's new key is the younger
        // one's old key.
        {"Kart0", "kart0"},
        {"KARTO", "karto"},
    };
    std::vector<std::string> ids;
    for (const auto& [name, key] : accounts) {
        ids.push_back(std::to_string(kAccountIdLow + 1 + static_cast<int>(ids.size())));
        sql.push_back("INSERT INTO accounts (account_id, name, name_key, created_at) VALUES (" +
                      ids.back() + ", '" + name + "', '" + key + "', " +
                      std::to_string(100 * ids.size()) + ")");
        sql.push_back(raceOf(ids.back(), static_cast<int>(ids.size())));
    }
    execAll(db_->address(), sql);
    start();

    // Each look-alike group has one owner now: the account made first.
    EXPECT_THAT(found("SPEEDY"), ::testing::ElementsAre("Speedy"));
    EXPECT_THAT(found("Caf\u00e9"), ::testing::ElementsAre("Cafe\u0301"));
    EXPECT_THAT(found("kart0"), ::testing::ElementsAre("Kart0"));
    const std::string newcomer = accountOf(signUp());
    for (const std::string& alike :
         {std::string("Caf\u00e9"), std::string("KARTO"), std::string("\uFF33peedy")}) {
        EXPECT_EQ(rename(newcomer, alike).status, 409) << alike;
    }
    // The younger look-alikes keep their accounts and can name them anew.
    EXPECT_EQ(rename(ids[1], "Speedy Two").body, "0");
    EXPECT_EQ(rename(ids[4], "Kart Five").body, "0");
    EXPECT_THAT(found("speedy two"), ::testing::ElementsAre("Speedy Two"));
    EXPECT_THAT(found("kart five"), ::testing::ElementsAre("Kart Five"));
}

INSTANTIATE_TEST_SUITE_P(Backends, NameServerTest,
                         ::testing::Values(Backend::sqlite, Backend::postgresql),
                         [](const auto& info) { return backendName(info.param); });

}  // namespace
}  // namespace test
}  // namespace brimble::server
