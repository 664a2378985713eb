// What every exchange with the game server shares: the endpoint addresses, the form bodies
// (fields in a fixed order, values written as they are: numbers by the number-to-text rule,
// texts exactly as held), the cleaning of a typed user name, when a reply counts as failed,
// and the readers of the replies (account, race lists with their RaceEntry records, race
// files).
//
// A reply counts as an answer only when the transport worked and the status is 2xx: our
// server refuses with 4xx and 5xx, and a refusal must never be read as a result.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "platform/value.h"
#include "shell/game.h"

namespace brimble::online {

// The six endpoints, in the server's one folder.
inline constexpr const char* kSignUp = "signup.php";
inline constexpr const char* kUpdateName = "updatename.php";
inline constexpr const char* kGetRaces = "getraces.php";
inline constexpr const char* kSearchRaces = "searchraces.php";
inline constexpr const char* kDownload = "download.php";
inline constexpr const char* kCreate = "create.php";

// GameServerBase, "/trivane/" and the endpoint's file.
std::string endpoint(const shell::Settings& settings, const char* file);
// The download address: the endpoint, "?RaceID=" and the id exactly as received.
std::string downloadUrl(const shell::Settings& settings, const std::string& raceId);

// name=value fields joined by "&" in the order given; numbers through numText, texts as held.
using Field = std::pair<const char*, platform::Value>;
std::string formBody(std::initializer_list<Field> fields);

// A typed user name without the characters that could add or end a field or a record:
// apostrophe, comma, slash, double quote and ampersand. Nothing else changes.
std::string cleanName(const std::string& typed);

// The reply can be read: the transport worked and the server answered 2xx.
inline bool answered(const platform::HttpResponse& r) {
    return r.ok();
}

// The "Network Error" alert of the account, list and download screens: one "OK" that only
// closes it.
platform::AlertDef networkError(const std::string& message);

// signup.php: "<account>,<name>". No number before the "," is no account.
struct Account {
    double userId = 0;
    std::string userName;
};
std::optional<Account> readAccount(const std::string& reply);

// One race of a list reply; every field is text as received.
struct RaceEntry {
    std::string raceId, track, time, laps, kart, unused, side, userName, total, paint;
};
// Records cut at "/" and fields at ","; a record without its ten fields is dropped. "NAN" and
// an empty reply are no race at all (an empty list).
std::vector<RaceEntry> readRaceList(const std::string& reply);
// Pages of five for the total of the last record (0 without records), at most as many as leave
// every row number of the last page an int.
int pageCount(const std::vector<RaceEntry>& races);

// A download reply cut at "," into its pieces, when it is a well-formed race file: samples of
// four numbers each, at least one, and the closing "/" as the last piece.
std::optional<std::vector<std::string>> readRaceFile(const std::string& reply);

}  // namespace brimble::online
