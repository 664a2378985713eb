// The game's protocol against the real server on a loopback port, once on a temp SQLite file and
// once on PostgreSQL (when BRIMBLE_TEST_PG names one): every endpoint's reply form, paging and
// totals, names, every validation rule, unknown accounts, parallel clients and restarts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <set>

#include "harness.h"

namespace brimble::server::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// The account number stays text, just as the reply gave it, so it can be put into later request
// bodies unchanged.
struct NewAccount {
    std::string id;
    std::string name;
};

// GoogleTest builds a new fixture object for each test and backend, so SetUp gives each one its
// own db_ and server_, and no test sees the accounts or races of another through them.
class GameServerTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        ScratchDatabase::makeOrSkip(GetParam(), db_);
        // Without a database, start() must not run, because it reads the address through db_.
        if (!db_) return;
        start();
    }

    // Starts a server on the current db_, so a second call finds the data the first server stored.
    // Port 0 lets the system pick a free port, and rate limits are off because the tests send many
    // requests in quick succession. The ASSERT leaves just this function, not the test that called
    // it.
    void start() {
        ServerConfig config{.port = 0, .database = db_->address(), .workers = kTestWorkers};
        config.rates.enabled = false;
        std::string why;
        server_ = RunningServer::start(config, log_, why);
        ASSERT_TRUE(server_) << why;
    }

    void restart() {
        // The old server must be gone before the new one opens the same database. Assigning the
        // new server straight to server_ would have both running for a moment, as the old one is
        // destroyed after the new one is built.
        server_.reset();
        start();
    }

    HttpReply post(const std::string& path, const std::string& body) const {
        return server_->post(path, body);
    }

    // The reply is "number,name", split at the first comma. Without a comma, find() gives npos and
    // npos + 1 wraps to 0, so both fields hold the whole body. The status is checked with EXPECT
    // because ASSERT can't be used in a function that returns a value.
    NewAccount signUp() const {
        const HttpReply reply = post("/trivane/signup.php", signUpBody());
        EXPECT_EQ(reply.status, 200) << reply.body;
        const auto comma = reply.body.find(',');
        return {reply.body.substr(0, comma), reply.body.substr(comma + 1)};
    }

    // Signs up with the default name, then renames. The body "0" means the rename was accepted, so
    // the name must be valid and still free in this test's database.
    NewAccount signUpAs(const std::string& name) const {
        NewAccount account = signUp();
        const HttpReply reply = post("/trivane/updatename.php", renameBody(account.id, name));
        EXPECT_EQ(reply.body, "0") << name;
        account.name = name;
        return account;
    }

    // The reply text of an upload that must be accepted.
    std::string upload(const Upload& race) const {
        const HttpReply reply = post("/trivane/create.php", uploadBody(race));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.body;
    }

    // Returns the raw reply, so a test can compare it with "NAN" or split it with records().
    std::string trackList(int track, int laps, int page = 1) const {
        return post("/trivane/getraces.php", trackListBody(track, laps, page)).body;
    }

    std::string search(const std::string& name, int page = 1) const {
        return post("/trivane/searchraces.php", searchBody(name, page)).body;
    }

    // Members are destroyed in reverse order, so server_ goes first, before the database and the
    // logger it was started with. Keep it declared last.
    Logger log_{LogLevel::error};
    std::unique_ptr<ScratchDatabase> db_;
    std::unique_ptr<RunningServer> server_;
};

TEST_P(GameServerTest, SignUpGivesASecretAccountNumberAndAUniqueDefaultName) {
    const NewAccount first = signUp();
    const NewAccount second = signUp();
    // Fourteen digits: the game writes numbers with 14 significant digits and keeps them all.
    EXPECT_THAT(first.id, MatchesRegex("[1-9][0-9]{13}"));
    EXPECT_THAT(first.name, MatchesRegex("Racer[0-9]{8}"));
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.name, second.name);
    EXPECT_EQ(first.name.find(first.id.substr(first.id.size() - 4)), std::string::npos)
        << "the default name must not reveal the account number";
    // The game renames to the name it was given before the player types anything.
    EXPECT_EQ(post("/trivane/updatename.php", renameBody(first.id, first.name)).body, "0");
}

TEST_P(GameServerTest, NamesAreStoredListedAndSearchedExactlyAsTyped) {
    // The names hold characters that URL decoding would change, an "=" inside the value, a double
    // space, and two- and four-byte UTF-8 characters.
    for (const std::string name :
         {"A+B%41", "a=b", "inner  spaces kept", "Zo\xc3\xab", "\xf0\x9f\x98\x80 kart"}) {
        const NewAccount account = signUpAs(name);
        upload({.account = account.id, .track = 6});
        const auto found = records(search(name));
        // The new account has one race, so its name must find exactly one record. Field 7 of the
        // ten is the player's name.
        ASSERT_EQ(found.size(), 1u) << name;
        ASSERT_EQ(found[0].size(), 10u) << name;
        EXPECT_EQ(found[0][7], name);
    }
}

TEST_P(GameServerTest, NamesAreUniqueIgnoringCase) {
    const NewAccount owner = signUpAs("Speedy");
    const NewAccount other = signUp();
    // Differs from the owner's name in case alone, and belongs to another account, so it is a
    // conflict (409) and not an invalid name.
    const HttpReply taken = post("/trivane/updatename.php", renameBody(other.id, "sPEEDY"));
    EXPECT_EQ(taken.status, 409);
    EXPECT_NE(taken.body, "0");
    // The owner may change the case of their own name, and a search finds it in any case.
    EXPECT_EQ(post("/trivane/updatename.php", renameBody(owner.id, "SPEEDY")).body, "0");
    upload({.account = owner.id});
    EXPECT_EQ(records(search("speedy"))[0][7], "SPEEDY");
}

TEST_P(GameServerTest, RefusedNamesChangeNothing) {
    const NewAccount account = signUp();
    upload({.account = account.id});
    // Besides forbidden characters and spaces, the list has a name of 21 characters, a byte that
    // can't occur in UTF-8, and an invisible control character. The last literal is split in two
    // because "b" is a hex digit and would otherwise be read as part of the escape before it.
    for (const std::string name : {"", "   ", " lead and trail ", "a'b", "a,b", "a/b", "a\"b",
                                   "a&b", "a\tb", "123456789012345678901", "\xff",
                                   "a\xe2\x80\xae"
                                   "b"}) {
        const HttpReply reply = post("/trivane/updatename.php", renameBody(account.id, name));
        EXPECT_GE(reply.status, 400) << name;
        EXPECT_LT(reply.status, 500) << name;
        EXPECT_NE(reply.body, "0") << name;
    }
    // The race uploaded before the attempts makes the account searchable. Finding it under the
    // default name shows that no refused name was stored.
    const auto found = records(search(account.name));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][7], account.name);
}

TEST_P(GameServerTest, UnknownAccountsCannotRenameOrUpload) {
    // Nobody signs up in this test, so neither number has an account. The second has the fourteen
    // digits of a real one, so its form alone can't be the reason for the refusal.
    for (const std::string id : {"0", "12345678901234"}) {
        const HttpReply rename = post("/trivane/updatename.php", renameBody(id, "Ghost"));
        EXPECT_EQ(rename.status, 403) << id;
        EXPECT_NE(rename.body, "0");
        const HttpReply race = post("/trivane/create.php", uploadBody({.account = id}));
        EXPECT_EQ(race.status, 403) << id;
    }
    // A plain upload goes to track 1 with 5 laps, so "NAN" here means the refused uploads left no
    // race behind.
    EXPECT_EQ(trackList(1, 5), "NAN");
    EXPECT_EQ(search("Ghost"), "NAN");
}

TEST_P(GameServerTest, ARecordCarriesEveryFieldOfTheUpload) {
    const NewAccount account = signUpAs("Fields");
    // The six values all differ, so two fields swapped on the way in or out would show up in the
    // checks below.
    const std::string reply = upload({.account = account.id,
                                      .track = 8,
                                      .laps = 7,
                                      .kart = 9,
                                      .timer = "299.9",
                                      .startSide = 2,
                                      .paint = 5});
    EXPECT_THAT(reply, MatchesRegex("stored,[0-9]+"));
    const auto listed = records(trackList(8, 7));
    ASSERT_EQ(listed.size(), 1u);
    const auto& race = listed[0];
    ASSERT_EQ(race.size(), 10u);
    // An accepted race is answered with "stored," and its number, and that same number is field 0
    // of the record.
    EXPECT_EQ(race[0], reply.substr(reply.find(',') + 1));
    EXPECT_EQ(race[1], "8");
    EXPECT_EQ(race[2], "299.9");
    EXPECT_EQ(race[3], "7");
    EXPECT_EQ(race[4], "9");
    EXPECT_THAT(race[5], MatchesRegex("20[0-9][0-9]-[01][0-9]-[0-3][0-9]"));  // upload date
    EXPECT_EQ(race[6], "2");
    EXPECT_EQ(race[7], "Fields");
    EXPECT_EQ(race[8], "1");
    EXPECT_EQ(race[9], "5");
}

TEST_P(GameServerTest, TimesAreListedAsTheGameWroteThem) {
    const NewAccount account = signUp();
    // Each time is faster than the one before it, so each upload replaces the account's last race
    // on this board. A slower time would be answered "kept", and row 0 would still show the old
    // one.
    for (const auto& [sent, listed] : std::vector<std::pair<std::string, std::string>>{
             {"300", "300"}, {"90", "90"}, {"83.4", "83.4"}, {"70.1", "70.1"}}) {
        upload({.account = account.id, .timer = sent});
        EXPECT_EQ(records(trackList(1, 5))[0][2], listed) << sent;
    }
}

TEST_P(GameServerTest, TrackListsPageFiveRacesFastestFirstWithTheTotal) {
    // Five races fill one page, ten fill two, and eleven leave a single race on a third page.
    const std::vector<std::pair<int, int>> boards = {{1, 5}, {2, 10}, {3, 11}};  // track, races
    for (const auto& [track, count] : boards) {
        // Uploaded slowest first, so the order must come from the times.
        for (int i = count - 1; i >= 0; --i) {
            // Each race needs its own account, because a player has just one race per track and
            // lap count.
            const NewAccount account = signUp();
            upload({.account = account.id,
                    .track = track,
                    .laps = 3,
                    .timer = std::to_string(100 + i) + ".5"});
        }
        // Rounds up: 5 races give (5 + 4) / 5 = 1 page, 10 give 2 and 11 give 3.
        const int pages = (count + 4) / 5;
        std::vector<std::string> times;
        std::set<std::string> ids;
        for (int page = 1; page <= pages; ++page) {
            const auto listed = records(trackList(track, 3, page));
            // For 11 races the pages hold 5, 5 and min(5, 11 - 10) = 1.
            ASSERT_EQ(listed.size(), static_cast<std::size_t>(std::min(5, count - 5 * (page - 1))));
            for (const auto& race : listed) {
                ASSERT_EQ(race.size(), 10u);
                EXPECT_EQ(race[8], std::to_string(count)) << "the total counts every page";
                times.push_back(race[2]);
                ids.insert(race[0]);
            }
        }
        // The page after the last one is answered like an empty list, even when the last page was
        // full.
        EXPECT_EQ(trackList(track, 3, pages + 1), "NAN");
        ASSERT_EQ(times.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(ids.size(), times.size()) << "no race twice across pages";
        // The times gathered over all pages must run 100.5, 101.5 and so on without a gap, so the
        // order has to hold across page breaks too.
        for (int i = 0; i < count; ++i) EXPECT_EQ(times[i], std::to_string(100 + i) + ".5");
    }
}

TEST_P(GameServerTest, EmptyListsAnswerNAN) {
    EXPECT_EQ(trackList(4, 7), "NAN");
    EXPECT_EQ(search("Nobody"), "NAN");
    // Names that a rename would refuse, such as an empty one, are still valid to search for. They
    // find nothing and get "NAN", not an error.
    EXPECT_EQ(search(""), "NAN");
    EXPECT_EQ(search(std::string(40, 'x')), "NAN");
}

TEST_P(GameServerTest, PlayersKeepTheirBestRacePerTrackAndLapCount) {
    const NewAccount account = signUpAs("Keeper");
    const std::string first = upload({.account = account.id, .track = 2, .timer = "90"});
    // substr(7) drops the seven characters of "stored," and leaves the race number.
    const std::string firstDownload = "/trivane/download.php?RaceID=" + first.substr(7);
    EXPECT_EQ(server_->get(firstDownload).status, 200);
    EXPECT_EQ(upload({.account = account.id, .track = 2, .timer = "95.5"}), "kept");
    // An equal time doesn't replace the stored race; the new one has to be faster.
    EXPECT_EQ(upload({.account = account.id, .track = 2, .timer = "90"}), "kept");
    const std::string better = upload({.account = account.id, .track = 2, .timer = "85.2"});
    ASSERT_THAT(better, MatchesRegex("stored,[0-9]+"));
    const auto listed = records(trackList(2, 5));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0][2], "85.2");
    EXPECT_EQ(listed[0][8], "1");
    // The replaced race is gone, so no list can lead to a race other than the one it showed.
    EXPECT_EQ(server_->get(firstDownload).status, 404);

    // Other lap counts and tracks are separate bests; the user search lists them all in a
    // stable order: by track, then lap count.
    upload({.account = account.id, .track = 2, .laps = 3, .timer = "50"});
    upload({.account = account.id, .track = 1, .laps = 7, .timer = "150"});
    const auto mine = records(search("Keeper"));
    ASSERT_EQ(mine.size(), 3u);
    std::vector<std::string> order;
    for (const auto& race : mine) {
        order.push_back(race[1] + "/" + race[3]);
        EXPECT_EQ(race[8], "3");
    }
    // The races were uploaded as 2/5, 2/3, 1/7 with times 85.2, 50 and 150, so neither upload
    // order nor fastest first would give this result.
    EXPECT_EQ(order, (std::vector<std::string>{"1/7", "2/3", "2/5"}));
    EXPECT_EQ(search("Keeper"), search("KEEPER"));
}

TEST_P(GameServerTest, UserSearchPagesLikeTrackLists) {
    const NewAccount account = signUpAs("Collector");
    // The lap count stays the same, so the eight tracks make eight separate bests: five on page 1
    // and three on page 2.
    for (int track = 1; track <= 8; ++track) upload({.account = account.id, .track = track});
    EXPECT_EQ(records(search("Collector", 1)).size(), 5u);
    const auto second = records(search("Collector", 2));
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second.back()[8], "8");
    EXPECT_EQ(search("Collector", 3), "NAN");
}

TEST_P(GameServerTest, DownloadGivesTheRaceFileExactlyAsUploaded) {
    const NewAccount account = signUp();
    const Upload race{.account = account.id, .seed = 3};
    // Builds the file from the same Upload that is sent below, so the two must be given the same
    // race for the comparison to mean anything.
    const std::string file = uploadedFile(race);
    const std::string stored = upload(race);
    const HttpReply reply = server_->get("/trivane/download.php?RaceID=" + stored.substr(7));
    EXPECT_EQ(reply.status, 200);
    // Compares inside EXPECT_TRUE so that a failure prints the sizes and the first 80 bytes
    // instead of two whole race files.
    EXPECT_TRUE(reply.body == file) << "downloaded " << reply.body.size() << " bytes of "
                                    << file.size() << ": " << reply.body.substr(0, 80);
    // A leading zero makes the same number but not the same text, and it is refused like an
    // unknown race. An empty RaceID also gets 404, while a request without the parameter gets 400.
    for (const std::string& query : std::vector<std::string>{
             "RaceID=123", "RaceID=abc", "RaceID=0" + stored.substr(7), "RaceID="}) {
        EXPECT_EQ(server_->get("/trivane/download.php?" + query).status, 404) << query;
    }
    EXPECT_EQ(server_->get("/trivane/download.php").status, 400);
}

TEST_P(GameServerTest, InvalidUploadsAreRefusedAndStoreNothing) {
    const NewAccount account = signUp();
    // The Base64 itself is valid, so this case gets past the decoder and tests the check of the
    // race file.
    const std::string badFile = base64("0,0,270,0,");  // no closing "/"
    // One change to an otherwise valid upload. An empty string sends the field with no value,
    // which is a different case from leaving it out.
    struct Case {
        std::string field;
        std::optional<std::string> value;  // nullopt: the field is left out
    };
    // Many values sit just outside what other tests upload with success: track 9 against 8, kart
    // 10 against 9, and a time of 300.1 against 300. When a range changes, the cases here must
    // move with it.
    const std::vector<Case> cases = {
        {"track", "0"},
        {"track", "9"},
        {"track", "x"},
        {"track", ""},
        {"numlaps", "4"},
        {"numlaps", "1"},
        {"numlaps", "9"},
        {"kart", "0"},
        {"kart", "10"},
        {"carcolor", "0"},
        {"carcolor", "6"},
        {"startside", "0"},
        {"startside", "3"},
        {"timer", "0"},
        {"timer", "300.1"},
        {"timer", "-5"},
        {"timer", "1e2"},
        {"timer", "83.45"},
        {"game", "User"},
        {"userid", "abc"},
        {"image_file", "!!!!"},
        {"image_file", ""},
        {"image_file", badFile},
        {"image_file", base64("0,0,270,/")},
        {"image_file", base64("a,b,c,d,/")},
        {"image_file", base64(raceFile(12000))},
        {"image_file", std::nullopt},
        {"image_filename", std::nullopt},
        {"game", std::nullopt},
        {"userid", std::nullopt},
        {"track", std::nullopt},
        {"numlaps", std::nullopt},
        {"kart", std::nullopt},
        {"timer", std::nullopt},
        {"startside", std::nullopt},
        {"carcolor", std::nullopt},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that one case's change doesn't carry over and the refusal
        // can be put down to a single field.
        Fields fields = uploadFields({.account = account.id});
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it->first != c.field) continue;
            if (c.value) {
                it->second = *c.value;
            } else {
                fields.erase(it);
            }
            // Needed after the erase, which makes the iterator invalid: going round the loop again
            // would step it forward.
            break;
        }
        const HttpReply reply = post("/trivane/create.php", joinFields(fields));
        // Cut to 20 characters, as one of the values is an encoded file of 12000 samples.
        const std::string label = c.field + "=" + c.value.value_or("(missing)").substr(0, 20);
        EXPECT_GE(reply.status, 400) << label;
        EXPECT_LT(reply.status, 500) << label;
        EXPECT_THAT(reply.body, ::testing::Not(HasSubstr("stored"))) << label;
    }
    // One search after all the cases is enough, because a race stored by any of them would be
    // listed under this account's name.
    EXPECT_EQ(search(account.name), "NAN");
}

TEST_P(GameServerTest, MalformedAndIncompleteRequestsAreRefused) {
    // The cases include a wrong game value, an empty piece, a repeated field, missing fields,
    // values out of range, and a field name in the wrong case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/trivane/signup.php", ""},
        {"/trivane/signup.php", "userid=0&game=Race"},
        {"/trivane/signup.php", "userid=0&&game=User"},
        {"/trivane/signup.php", "userid=0&userid=0&game=User"},
        {"/trivane/updatename.php", "userid=1&game=User"},
        {"/trivane/getraces.php", "CurrentTrack=9&NumLaps=5&Page=1"},
        {"/trivane/getraces.php", "CurrentTrack=1&NumLaps=4&Page=1"},
        {"/trivane/getraces.php", "CurrentTrack=1&NumLaps=5&Page=0"},
        {"/trivane/getraces.php", "CurrentTrack=1&NumLaps=5"},
        {"/trivane/getraces.php", "currenttrack=1&NumLaps=5&Page=1"},
        {"/trivane/searchraces.php", "UserName=x&Page=-1"},
        {"/trivane/searchraces.php", "Page=1"},
    };
    for (const auto& [path, body] : cases) {
        const HttpReply reply = post(path, body);
        EXPECT_EQ(reply.status, 400) << path << " " << body;
        EXPECT_FALSE(reply.body.empty()) << "a refusal says why";
        // "NAN" is the answer to a valid request that finds nothing, so a refusal must not look
        // the same.
        EXPECT_NE(reply.body, "NAN");
    }
    // This body has no "=" and would be malformed too, so 413 rather than 400 shows that the size
    // is judged first. The next two lines tell a known path with the wrong method (405) from an
    // unknown path (404).
    EXPECT_EQ(post("/trivane/create.php", std::string(400 * 1024, 'a')).status, 413);
    EXPECT_EQ(server_->get("/trivane/signup.php").status, 405);
    EXPECT_EQ(server_->get("/trivane/nothing.php").status, 404);
}

TEST_P(GameServerTest, ParallelUploadsAndListingsAllLand) {
    constexpr int kPlayers = 8;
    constexpr int kTracks = 4;
    // The threads add to this at the same time, so it must be atomic. Counting also lets a thread
    // go on with its other tracks after a bad reply.
    std::atomic<int> badLists = 0;
    std::vector<std::thread> players;
    for (int p = 0; p < kPlayers; ++p) {
        // p is captured by value because the loop changes it while the threads run. The other
        // captures are references, which stay valid because the threads are joined before the test
        // ends.
        players.emplace_back([&, p] {
            const NewAccount account = signUpAs("Racer of " + std::to_string(p));
            for (int track = 5; track < 5 + kTracks; ++track) {
                const HttpReply up =
                    post("/trivane/create.php", uploadBody({.account = account.id,
                                                            .track = track,
                                                            .laps = 7,
                                                            .timer = std::to_string(200 + p)}));
                if (up.status != 200) ++badLists;
                const std::string list = trackList(track, 7);
                if (list == "NAN") continue;
                for (const auto& race : records(list)) {
                    if (race.size() != 10) ++badLists;
                }
            }
        });
    }
    // All uploads are finished after this, so the lists read below are final.
    for (auto& player : players) player.join();
    EXPECT_EQ(badLists, 0);
    for (int track = 5; track < 5 + kTracks; ++track) {
        const auto listed = records(trackList(track, 7));
        // Eight players raced on each track: the first page shows five of them, the total says 8,
        // and the fastest time is player 0's, 200 + 0.
        ASSERT_EQ(listed.size(), 5u);
        EXPECT_EQ(listed[0][8], std::to_string(kPlayers));
        EXPECT_EQ(listed[0][2], "200");
    }
}

TEST_P(GameServerTest, RestartKeepsEverything) {
    const NewAccount account = signUpAs("Survivor");
    const Upload race{.account = account.id, .track = 3, .seed = 9};
    const std::string file = uploadedFile(race);
    const std::string stored = upload(race);
    const std::string before = search("Survivor");

    restart();

    // Compares the whole reply text, so the race number, date, time and total must all survive the
    // restart.
    EXPECT_EQ(search("Survivor"), before);
    EXPECT_TRUE(server_->get("/trivane/download.php?RaceID=" + stored.substr(7)).body == file);
    const NewAccount other = signUp();
    // The new server must know the names given before the restart, and still compare them without
    // regard to case.
    EXPECT_EQ(post("/trivane/updatename.php", renameBody(other.id, "survivor")).status, 409);
    // "kept" shows that a new time is still measured against the best race stored before the
    // restart.
    EXPECT_EQ(upload({.account = account.id, .track = 3, .timer = "99"}), "kept");
}

TEST_P(GameServerTest, HealthAndTheMoreGamesPageAreServed) {
    const HttpReply health = server_->get("/healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok");
    const HttpReply page = server_->get("/apps/android.asp?game=brimble");
    EXPECT_EQ(page.status, 200);
    EXPECT_THAT(page.contentType, HasSubstr("text/html"));
    const std::regex link("href=\"quorva:[a-z0-9]+/\"");
    // A default-made sregex_iterator marks the end, so the distance is the number of links found.
    EXPECT_GE(std::distance(std::sregex_iterator(page.body.begin(), page.body.end(), link),
                            std::sregex_iterator()),
              2);
    // Its pictures come from the server itself, so the page needs nothing from elsewhere.
    const std::regex picture("src=\"(icon\\.png\\?game=[a-z0-9]+)\"");
    int pictures = 0;
    for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), picture);
         it != std::sregex_iterator(); ++it, ++pictures) {
        // Group 1 is the address as the page writes it. It is relative and the page lies under
        // /apps/, so a browser would ask for this same path.
        const HttpReply png = server_->get("/apps/" + (*it)[1].str());
        EXPECT_EQ(png.status, 200) << (*it)[1];
        EXPECT_EQ(png.contentType, "image/png");
        EXPECT_EQ(png.body.substr(0, 4), "\x89PNG");
    }
    // Without this count, a page with no pictures would pass, since the loop above would never
    // run.
    EXPECT_GE(pictures, 2);
    EXPECT_EQ(server_->get("/apps/icon.png?game=nosuchgame").status, 404);
}

// Runs each test above once per backend. The function names the runs after the backend instead of
// by index; GoogleTest needs these names to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Stores, GameServerTest,
                         ::testing::Values(Backend::sqlite, Backend::postgresql),
                         [](const auto& info) { return backendName(info.param); });

}  // namespace
}  // namespace brimble::server::test
