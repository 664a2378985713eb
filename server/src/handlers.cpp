/*
 * Turns the raw body or query of a request into checked values, passes them to the store and words
 * the result as a reply. Sign-up, rename and upload ask the rate limiter first, before any
 * parsing; the other endpoints are not limited here. Form fields are views into the request, so
 * its buffers must stay alive until the handler returns. Each check returns its refusal at once,
 * so the store sees only values that passed them all. Store results without a case of their own
 * end as a 503.
 */
#include "handlers.h"

#include <ctime>
#include <optional>
#include <variant>

#include "form.h"
#include "more_games.h"
#include "race_file.h"

namespace brimble::server {

namespace {

// Field ranges of an upload, as the game can send them.
constexpr int kTracks = 8;
// The refusal texts below spell these limits out, so a changed constant needs its text changed
// too.
constexpr int kKarts = 9;
constexpr int kPaintJobs = 5;
constexpr int kStartSides = 2;
constexpr int kMaxRaceTenths = 3000;  // the game never uploads a race over 300 s
// Neither digit limit may go above 18, or parseWhole would refuse every number.
constexpr int kAccountDigits = 14;
constexpr int kRaceIdDigits = 18;

// Sent with status 200 in place of an empty list, also for a search whose name breaks the name
// rules.
constexpr std::string_view kNoRaces = "NAN";

// The reason becomes the body, and the HTTP server logs the body of any reply from status 400 up,
// so it must not carry request input.
Reply refuse(int status, std::string_view reason) {
    return {.status = status, .body = std::string(reason)};
}

// The shared answer to a store failure; 503 tells the client that the same request may work later.
Reply unavailable() {
    return refuse(503, "storage unavailable, try again");
}

// The wait comes from the limiter for this action and is sent as a Retry-After header when above
// 0.
Reply limited(const RateLimiter& limiter, LimitedAction action) {
    Reply reply = refuse(429, "too many requests, try again later");
    reply.retryAfterSeconds = limiter.retryAfterSeconds(action);
    return reply;
}

std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Missing, malformed and out-of-range fields all come back empty, so callers have one refusal for
// them. Three digits are read at most, so `high` cannot usefully exceed 999.
std::optional<int> fieldInRange(const Form& form, std::string_view name, int low, int high) {
    const auto text = form.get(name);
    if (!text) return std::nullopt;
    const auto value = parseWhole(*text, 3);
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<int>(*value);
}

// An account number as the game writes one; 0 (no account yet) reads as a number too.
std::optional<std::int64_t> accountField(const Form& form, std::string_view name) {
    const auto text = form.get(name);
    if (!text) return std::nullopt;
    return parseWhole(*text, kAccountDigits);
}

// Seven digits are just enough for kMaxPage: 1000000 passes, 1000001 is read and then refused by
// the range check.
std::optional<std::int64_t> pageField(const Form& form) {
    const auto text = form.get("Page");
    if (!text) return std::nullopt;
    const auto page = parseWhole(*text, 7);
    if (!page || *page < 1 || *page > kMaxPage) return std::nullopt;
    return page;
}

// The date is in UTC, whatever the server's time zone. Handlers run on several threads at once, so
// this uses gmtime_r with its own buffer, not gmtime with its shared one. Years count from 1900
// and months from 0, hence the additions; 0 seconds gives "1970-01-01".
std::string uploadDate(std::int64_t unixSeconds) {
    const auto seconds = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday);
    return text;
}

// Records of ten fields joined by ",", records joined by "/": id, track, time, laps, kart,
// upload date, start side, user name, total, paint job.
Reply listReply(const std::vector<ListedRace>& races) {
    if (races.empty()) return {.body = std::string(kNoRaces)};
    std::string body;
    for (const ListedRace& race : races) {
        // The body is empty only before the first record, so separators stand between records and
        // never at an end. The user name goes in unescaped, so the format relies on names without
        // "," or "/".
        if (!body.empty()) body += '/';
        body += std::to_string(race.raceId) + ',' + std::to_string(race.track) + ',' +
                formatTenths(race.timeTenths) + ',' + std::to_string(race.laps) + ',' +
                std::to_string(race.kart) + ',' + uploadDate(race.uploadedAt) + ',' +
                std::to_string(race.startSide) + ',' + race.userName + ',' +
                std::to_string(race.total) + ',' + std::to_string(race.paint);
    }
    return {.body = std::move(body)};
}

}  // namespace

// The userid has to be a number but its value is not used: the store fills in the new account, and
// its id and name are the reply.
Reply Handlers::signUp(const Request& request) {
    if (!limiter_.allow(request.client, LimitedAction::signUp, RateLimiter::Clock::now())) {
        return limited(limiter_, LimitedAction::signUp);
    }
    std::string why;
    const auto form = Form::parse(request.body, why);
    if (!form) return refuse(400, why);
    if (!accountField(*form, "userid")) return refuse(400, "userid must be a number");
    // An absent field compares unequal to any text, so this refuses a missing `game` as well as a
    // wrong one.
    if (form->get("game") != "User") return refuse(400, "game must be User");
    Account account;
    if (store_.signUp(now(), account) != StoreResult::ok) return unavailable();
    return {.body = std::to_string(account.id) + ',' + account.name};
}

// Changes an account's name and answers "0" on success. The name must pass the name rules before
// the store is asked, and the store decides whether it is taken and whether the account exists.
Reply Handlers::updateName(const Request& request) {
    if (!limiter_.allow(request.client, LimitedAction::rename, RateLimiter::Clock::now())) {
        return limited(limiter_, LimitedAction::rename);
    }
    std::string why;
    const auto form = Form::parse(request.body, why);
    if (!form) return refuse(400, why);
    const auto account = accountField(*form, "userid");
    if (!account) return refuse(400, "userid must be a number");
    if (form->get("game") != "User") return refuse(400, "game must be User");
    const auto name = form->get("username");
    if (!name) return refuse(400, "username missing");
    if (const auto problem = names_.problem(*name)) return refuse(400, *problem);
    // The store gets the name as typed and its key. searchRaces looks races up by the same key
    // function, so the two must stay in step.
    switch (store_.rename(*account, *name, names_.key(*name))) {
        case StoreResult::ok:
            return {.body = "0"};
        case StoreResult::taken:
            return refuse(409, "name taken");
        case StoreResult::unknownAccount:
            return refuse(403, "unknown account");
        default:
            return unavailable();
    }
}

// Lists one page of races for a track and lap count; a page without races is a success and reads
// "NAN".
Reply Handlers::getRaces(const Request& request) {
    std::string why;
    const auto form = Form::parse(request.body, why);
    if (!form) return refuse(400, why);
    const auto track = fieldInRange(*form, "CurrentTrack", 1, kTracks);
    if (!track) return refuse(400, "CurrentTrack must be 1 to 8");
    const auto laps = fieldInRange(*form, "NumLaps", 3, 7);
    // The range leaves 3 to 7 and the parity test drops 4 and 6.
    if (!laps || *laps % 2 == 0) return refuse(400, "NumLaps must be 3, 5 or 7");
    const auto page = pageField(*form);
    if (!page) return refuse(400, "Page must be a whole number from 1");
    std::vector<ListedRace> races;
    if (store_.trackPage(*track, *laps, *page, races) != StoreResult::ok) return unavailable();
    return listReply(races);
}

// Lists one page of races for a user name, found by its key and not by the text as typed.
Reply Handlers::searchRaces(const Request& request) {
    std::string why;
    const auto form = Form::parse(request.body, why);
    if (!form) return refuse(400, why);
    const auto name = form->get("UserName");
    if (!name) return refuse(400, "UserName missing");
    const auto page = pageField(*form);
    if (!page) return refuse(400, "Page must be a whole number from 1");
    // A name no account can have (an empty search, say) is a fair question with no races.
    if (names_.problem(*name)) return {.body = std::string(kNoRaces)};
    std::vector<ListedRace> races;
    if (store_.userPage(names_.key(*name), *page, races) != StoreResult::ok) {
        return unavailable();
    }
    return listReply(races);
}

namespace {

// The race a download names, or the refusal of a request that names none.
std::variant<std::int64_t, Reply> requestedRace(const Request& request) {
    std::string why;
    const auto query = Form::parse(request.query, why);
    // A query that does not parse and one without RaceID get the same 400; the parser's own reason
    // is dropped.
    const auto id = query ? query->get("RaceID") : std::nullopt;
    if (!id) return refuse(400, "RaceID missing");
    // Ids are handed out as plain digits without leading zeros; any other text names no race.
    const auto raceId = parseWhole(*id, kRaceIdDigits);
    // The order matters: an empty RaceID fails parseWhole, so the first character is only read
    // when there is one. "0", "007" and a 19-digit number all get 404.
    if (!raceId || (*id)[0] == '0') return refuse(404, "no such race");
    return *raceId;
}

}  // namespace

// The server tries this on the I/O thread when database reads may wait. An empty result sends the
// same request on to download on a worker, so this must not do anything that blocks.
std::optional<Reply> Handlers::downloadAtOnce(const Request& request) {
    auto race = requestedRace(request);
    if (auto* refused = std::get_if<Reply>(&race)) return std::move(*refused);
    if (const auto cached = store_.cachedRaceFile(std::get<std::int64_t>(race))) {
        return Reply{.body = *cached};
    }
    return std::nullopt;
}

// Reads the RaceID again, since it shares nothing with downloadAtOnce and also runs without it
// when the database is a local SQLite file.
Reply Handlers::download(const Request& request) {
    auto race = requestedRace(request);
    if (auto* refused = std::get_if<Reply>(&race)) return std::move(*refused);
    RaceCache::File recording;
    switch (store_.raceFile(std::get<std::int64_t>(race), recording)) {
        case StoreResult::ok:
            return {.body = *recording};
        case StoreResult::notFound:
            return refuse(404, "no such race");
        default:
            return unavailable();
    }
}

// Takes an uploaded race. The checks run from cheap to costly: fields first, then decoding, then
// the file and the race itself, and the database last, so a malformed upload costs no query.
Reply Handlers::create(const Request& request) {
    if (!limiter_.allow(request.client, LimitedAction::upload, RateLimiter::Clock::now())) {
        return limited(limiter_, LimitedAction::upload);
    }
    std::string why;
    const auto form = Form::parse(request.body, why);
    if (!form) return refuse(400, why);
    if (form->get("game") != "Race") return refuse(400, "game must be Race");
    // Only its presence counts; the value is not read.
    if (!form->get("image_filename")) return refuse(400, "image_filename missing");
    const auto account = accountField(*form, "userid");
    if (!account) return refuse(400, "userid must be a number");
    const auto track = fieldInRange(*form, "track", 1, kTracks);
    if (!track) return refuse(400, "track must be 1 to 8");
    const auto laps = fieldInRange(*form, "numlaps", 3, 7);
    if (!laps || *laps % 2 == 0) return refuse(400, "numlaps must be 3, 5 or 7");
    const auto kart = fieldInRange(*form, "kart", 1, kKarts);
    if (!kart) return refuse(400, "kart must be 1 to 9");
    const auto paint = fieldInRange(*form, "carcolor", 1, kPaintJobs);
    if (!paint) return refuse(400, "carcolor must be 1 to 5");
    const auto side = fieldInRange(*form, "startside", 1, kStartSides);
    if (!side) return refuse(400, "startside must be 1 or 2");
    const auto timer = form->get("timer");
    // A missing timer and an unreadable one end in the same refusal below. "300" becomes 3000 and
    // passes, "300.1" becomes 3001 and is refused, and so is "0.0".
    const auto tenths = timer ? parseTenths(*timer) : std::nullopt;
    if (!tenths || *tenths <= 0 || *tenths > kMaxRaceTenths) {
        return refuse(400, "timer must be above 0 and at most 300 seconds");
    }
    const auto encoded = form->get("image_file");
    if (!encoded) return refuse(400, "image_file missing");
    // The size cap is handed to the decoder, so an oversized file is refused here, before the
    // checks that read the recording.
    const auto recording = decodeBase64(*encoded, kMaxRaceFileBytes);
    if (!recording) return refuse(400, "image_file is not a Base64 race file of allowed size");
    if (const auto problem = raceFileProblem(*recording)) return refuse(400, *problem);
    // Carries the values the client stated, so the race check gets them together with the
    // recording.
    const RaceClaim claim{
        .track = *track, .laps = *laps, .startSide = *side, .timeTenths = *tenths};
    if (const auto problem = races_.problem(*recording, claim)) return refuse(400, *problem);

    const RaceUpload upload{.account = *account,
                            .track = *track,
                            .laps = *laps,
                            .timeTenths = *tenths,
                            .kart = *kart,
                            .paint = *paint,
                            .startSide = *side,
                            .uploadedAt = now(),
                            .recording = *recording};
    // Asked before putRace, so an unknown account is refused without handing the recording to the
    // store. putRace can report the same result, so both switches answer it with 403.
    switch (store_.accountExists(*account)) {
        case StoreResult::ok:
            break;
        case StoreResult::unknownAccount:
            return refuse(403, "unknown account");
        default:
            return unavailable();
    }
    std::int64_t raceId = 0;
    // `raceId` is used only on ok, giving for example "stored,12". "kept" is also a success with
    // status 200, but names no race.
    switch (store_.putRace(upload, raceId)) {
        case StoreResult::ok:
            return {.body = "stored," + std::to_string(raceId)};
        case StoreResult::kept:
            return {.body = "kept"};
        case StoreResult::unknownAccount:
            return refuse(403, "unknown account");
        default:
            return unavailable();
    }
}

// Healthy means that the store answers a ping, so a server that runs without its database reports
// 503.
Reply Handlers::health() {
    if (store_.ping() != StoreResult::ok) return unavailable();
    return {.body = "ok"};
}

Reply Handlers::moreGames() {
    return {.body = moreGamesPage(), .contentType = "text/html; charset=utf-8"};
}

Reply Handlers::moreGamesIcon(const Request& request) {
    std::string why;
    const auto query = Form::parse(request.query, why);
    const auto game = query ? query->get("game") : std::nullopt;
    // The `server::` is needed: inside this method the bare name would find the method itself, not
    // the free function. A malformed query, a missing `game` and an unknown one all end in the
    // same 404.
    const auto icon = game ? server::moreGamesIcon(*game) : std::nullopt;
    if (!icon) return refuse(404, "no such picture");
    return {.body = std::string(*icon), .contentType = "image/png"};
}

}  // namespace brimble::server
