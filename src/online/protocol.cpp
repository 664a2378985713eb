/*
 * Builds the addresses and form bodies of requests and turns reply text into structures. The
 * readers keep no state: they split a reply at its separators and refuse or skip what does not
 * fit, so a caller gets an empty optional or a shorter list, not half-read data. pageCount works
 * on the list that readRaceList returned.
 */
#include "online/protocol.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/helpers.h"

namespace brimble::online {

namespace {
constexpr const char* kFolder = "/trivane/";
constexpr const char* kNoRaces = "NAN";
constexpr size_t kRecordFields = 10;
constexpr int kPageSize = 5;
constexpr size_t kSampleValues = 4;
}  // namespace

std::string endpoint(const shell::Settings& settings, const char* file) {
    return settings.GameServerBase + kFolder + file;
}

std::string downloadUrl(const shell::Settings& settings, const std::string& raceId) {
    return endpoint(settings, kDownload) + "?RaceID=" + raceId;
}

std::string formBody(std::initializer_list<Field> fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += name;
        body += '=';
        body += value.isText() ? value.text() : shell::numText(value.numberOr(0));
    }
    return body;
}

std::string cleanName(const std::string& typed) {
    std::string out;
    for (char c : typed)
        if (c != '\'' && c != ',' && c != '/' && c != '"' && c != '&') out += c;
    return out;
}

platform::AlertDef networkError(const std::string& message) {
    return {.title = "Network Error", .message = message, .buttons = {"OK"}};
}

std::optional<Account> readAccount(const std::string& reply) {
    auto pieces = shell::splitFields(reply, ',');
    if (pieces.empty()) return std::nullopt;
    auto number = platform::parseNumber(pieces[0]);
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return Account{*number, pieces.size() > 1 ? pieces[1] : std::string()};
}

std::vector<RaceEntry> readRaceList(const std::string& reply) {
    std::vector<RaceEntry> races;
    if (reply.empty() || reply == kNoRaces) return races;
    for (const std::string& record : shell::splitFields(reply, '/')) {
        auto f = shell::splitFields(record, ',');
        // Fields are matched by position, so this test keeps f[9] in range; fields past the tenth
        // are ignored.
        if (f.size() < kRecordFields) continue;
        races.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]});
    }
    return races;
}

int pageCount(const std::vector<RaceEntry>& races) {
    if (races.empty()) return 0;
    double total = platform::parseNumber(races.back().total).value_or(0);
    // Written as a negation so that a NaN total, for which total > 0 is false, also gives 0 pages.
    if (!(total > 0)) return 0;
    // A total beyond any real list still pages only as far as an int row number can count.
    constexpr double kMostPages = std::numeric_limits<int>::max() / kPageSize;
    // A total of 11 gives ceil(2.2) = 3 pages. The cap comes before the cast because converting a
    // double beyond int's range is undefined.
    return static_cast<int>(std::min(std::ceil(total / kPageSize), kMostPages));
}

std::optional<std::vector<std::string>> readRaceFile(const std::string& reply) {
    auto pieces = shell::splitFields(reply, ',');
    if (pieces.size() < kSampleValues + 1 || pieces.back() != "/") return std::nullopt;
    // Without the closing "/" the count must divide by four: 9 pieces are two samples, while 8
    // pieces leave 7 values and are refused.
    if ((pieces.size() - 1) % kSampleValues != 0) return std::nullopt;
    // The loop stops short of the last piece, the "/", which the returned vector still holds.
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        auto v = platform::parseNumber(pieces[i]);
        if (!v || !std::isfinite(*v)) return std::nullopt;
    }
    return pieces;
}

}  // namespace brimble::online
