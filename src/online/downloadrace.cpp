#include "online/downloadrace.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "frontend/records.h"
#include "race/painthue.h"
#include "shell/helpers.h"

namespace brimble::online {

namespace {
using frontend::kit::Pic;
using platform::Color;

constexpr double kVeil = 0.5;
constexpr Pic kBackButton{"images/butbacksmall.png", 40, 40, 25, 25};

// The right-hand column: the hint halfway down, two paging buttons above it and two below.
constexpr const char* kHint = "Tap the race you want\nto download and race!";
constexpr double kHintX = 400, kHintY = 160, kHintWidth = 160, kHintHeight = 40, kHintSize = 9;
constexpr double kPagingLeftX = 375, kPagingRightX = 425, kPagingUpY = 115, kPagingDownY = 205;
constexpr double kPagingSize = 40, kDimmed = 0.5;

// Rows: three boxes side by side, 38 units apart from the top one down.
constexpr double kFirstRowY = 120, kRowGap = 38, kRowLeft = 10, kBoxGap = 2, kBoxHeight = 35;
constexpr double kTimeWidth = 90, kNameSize = 12, kTimeSize = 10, kKartScale = 0.15;
// From the time box's left edge: the time in the left half (a little in, so "4m 59.9s" stays
// inside), the kart in the right half.
constexpr double kTimeTextX = 27, kKartX = 70;
constexpr double kFilledBox = 0.7;
const Color kBlue = Color::rgb255(20, 120, 220);
const Color kOrange = Color::rgb255(230, 100, 20);
const Color kNearBlack = Color::rgb255(20, 20, 20);

// "downloadrace": the track icons along the top, the shown track's title below the back button.
constexpr double kIconFirstX = 85, kIconGap = 50, kIconY = 25, kIconSize = 40;
constexpr double kIconPictureSize = 42, kIconScale = 0.9, kShaded = 0.7;
constexpr double kTitleX = 50, kTitleY = 62, kTitleWidth = 90, kTitleHeight = 25;
constexpr Pic kLeaderboard{"images/leaderboard.png", 140, 25, 170, 62};
constexpr double kDefaultLaps = 5;

// "searchrace": the title, and below it the name field with the search button to its right.
constexpr Pic kSearchTitle{"images/search.png", 300, 45, 240, 26};
constexpr double kFieldX = 195, kFieldY = 74, kFieldWidth = 220, kFieldHeight = 45;
constexpr double kFieldFontSize = 17;
constexpr Pic kSearchButton{"images/butsearcher.png", 90, 40, 360, 74};
constexpr const char* kTrackLabel = "Track: ";

constexpr const char* kLoadFailed = "Error loading data, Please try again.";
const platform::AlertDef kNoRaces{.title = "No Races Found",
                                  .message = "No races found with that UserName, Please try again.",
                                  .buttons = {"OK"}};

std::string trackImage(int track, const char* what) {
    return "images/track" + std::to_string(track) + what + ".png";
}

// The tracks, and the lap counts an online race is offered in.
constexpr double kTrackCount = 8;
constexpr double kLapCounts[] = {3, 5, 7};

// A record's track or lap count where the pick stores one; a field that is not a track or a
// lap count the game has keeps what was stored before, so no server can hand the race a
// number it cannot race on.
double pickedTrack(const std::string& field, double kept) {
    auto v = platform::Value(field).toNumber();
    return v && *v >= 1 && *v <= kTrackCount && *v == std::floor(*v) ? *v : kept;
}
double pickedLaps(const std::string& field, double kept) {
    auto v = platform::Value(field).toNumber();
    return v && std::find(std::begin(kLapCounts), std::end(kLapCounts), *v) != std::end(kLapCounts)
               ? *v
               : kept;
}
}  // namespace

void RaceListScene::create() {
    backdrop(kVeil);
    backButton(kBackButton, [this] { go(scene::multi); });
    text({.text = kHint,
          .x = kHintX,
          .y = kHintY,
          .size = kHintSize,
          .boxWidth = kHintWidth,
          .boxHeight = kHintHeight});
    place<RaceListScene>({
        {&RaceListScene::previousButton,
         {"images/butup.png", kPagingSize, kPagingSize, kPagingLeftX, kPagingUpY, kDimmed}},
        {&RaceListScene::firstButton,
         {"images/butup2.png", kPagingSize, kPagingSize, kPagingRightX, kPagingUpY, kDimmed}},
        {&RaceListScene::nextButton,
         {"images/butdown.png", kPagingSize, kPagingSize, kPagingLeftX, kPagingDownY, kDimmed}},
        {&RaceListScene::lastButton,
         {"images/butdown2.png", kPagingSize, kPagingSize, kPagingRightX, kPagingDownY, kDimmed}},
    });
    attach<RaceListScene>({
        {&RaceListScene::previousButton, &RaceListScene::onPrevious},
        {&RaceListScene::firstButton, &RaceListScene::onFirst},
        {&RaceListScene::nextButton, &RaceListScene::onNext},
        {&RaceListScene::lastButton, &RaceListScene::onLast},
    });
    for (int r = 0; r < kRows; ++r) createRow(rows_[r], kFirstRowY + r * kRowGap);
    savePaging();

    if (byTrack()) {
        laps_ = number("NumLapsMulti", kDefaultLaps);
        shownTrack_ = rowsTrack_ =
            std::clamp(static_cast<int>(number("CurrentTrack", 1)), 1, kTracks);
        createTrackRow();
        send();
    } else {
        createSearch();
    }
}

void RaceListScene::createTrackRow() {
    for (int t = 1; t <= kTracks; ++t) {
        double x = kIconFirstX + (t - 1) * kIconGap;
        Obj plate = picture({"images/trackbg2.png", kIconSize, kIconSize, x, kIconY});
        Obj icon =
            picture({trackImage(t, "icon").c_str(), kIconPictureSize, kIconPictureSize, x, kIconY});
        icon->xScale = icon->yScale = kIconScale;
        squares_[t - 1] = rect({.x = x,
                                .y = kIconY,
                                .width = kIconSize,
                                .height = kIconSize,
                                .fill = {0, 0, 0},
                                .alpha = t == shownTrack_ ? 0 : kShaded});
        // The square of the shown track takes no taps at alpha 0: the icon under it does.
        for (Obj part : {plate, icon, squares_[t - 1]}) onTap(part, [this, t] { onTrack(t); });
        titles_[t - 1] = picture({trackImage(t, "title").c_str(), kTitleWidth, kTitleHeight,
                                  kTitleX, kTitleY, t == shownTrack_ ? 1. : 0.});
    }
    picture(kLeaderboard);
}

void RaceListScene::createSearch() {
    picture(kSearchTitle);
    field_ = field({.x = kFieldX,
                    .y = kFieldY,
                    .width = kFieldWidth,
                    .height = kFieldHeight,
                    .fontSize = kFieldFontSize,
                    .onSubmit = [this](const std::string&) { game.pf.fields.focus(0); }});
    place<RaceListScene>({{&RaceListScene::searchButton, kSearchButton}});
    attach<RaceListScene>({{&RaceListScene::searchButton, &RaceListScene::onSearch}});
}

void RaceListScene::createRow(Row& row, double y) {
    auto box = [&](double left, double width, Color fill) {
        Obj b = rect(
            {.x = left + width / 2, .y = y, .width = width, .height = kBoxHeight, .fill = fill});
        onTap(b, [this, &row] { pick(row); });
        return b;
    };
    const double nameLeft = kRowLeft + def_.firstWidth + kBoxGap;
    const double timeLeft = nameLeft + def_.nameWidth + kBoxGap;
    row.first = box(kRowLeft, def_.firstWidth, kBlue);
    row.name = box(nameLeft, def_.nameWidth, kOrange);
    row.time = box(timeLeft, kTimeWidth, kNearBlack);
    row.firstText = text({.x = kRowLeft + def_.firstWidth / 2, .y = y, .size = def_.firstSize});
    row.nameText = text({.x = nameLeft + def_.nameWidth / 2, .y = y, .size = kNameSize});
    row.timeText = text({.x = timeLeft + kTimeTextX, .y = y, .size = kTimeSize});
    row.kart = kartPicture(1, 0, kKartScale, timeLeft + kKartX, y);
    hideRow(row);
}

void RaceListScene::onTrack(int track) {
    for (int t = 1; t <= kTracks; ++t) {
        squares_[t - 1]->alpha = t == track ? 0 : kShaded;
        show(titles_[t - 1], t == track);
    }
    shownTrack_ = track;
    savePaging();
    page_ = 1;
    send();
}

void RaceListScene::onSearch() {
    auto& fields = game.pf.fields;
    fields.focus(0);
    searched_ = cleanName(fields.text(field_));
    fields.setText(field_, searched_);
    savePaging();
    page_ = 1;
    send();
}

// A paging button acts only while its alpha is 1; after the tap all four wait for the reply.
void RaceListScene::turnTo(PagingButton button, int page) {
    if (paging()[button]->alpha != 1) return;
    savePaging();
    page_ = page;
    send();
    for (Obj b : paging()) b->alpha = kDimmed;
}

void RaceListScene::savePaging() {
    saved_.page = page_;
    for (int b = 0; b < kPagingButtons; ++b) saved_.alphas[b] = paging()[b]->alpha;
}

void RaceListScene::send() {
    const int track = shownTrack_;
    std::string body =
        byTrack() ? formBody({{"CurrentTrack", track}, {"NumLaps", laps_}, {"Page", page_}})
                  : formBody({{"UserName", searched_}, {"Page", page_}});
    request({.method = "POST",
             .url = endpoint(game.settings, byTrack() ? kGetRaces : kSearchRaces),
             .body = std::move(body)},
            [this, track](const platform::HttpResponse& reply) { onReply(reply, track); });
}

// A reply to a list already left is not shown; a failure keeps the rows and puts the paging
// back as it was before the request, so the player can page again or pick a shown race.
void RaceListScene::onReply(const platform::HttpResponse& reply, int track) {
    if (leaving()) return;
    if (!answered(reply)) {
        page_ = saved_.page;
        for (int b = 0; b < kPagingButtons; ++b) paging()[b]->alpha = saved_.alphas[b];
        return alert(networkError(kLoadFailed));
    }
    std::vector<RaceEntry> races = readRaceList(reply.body);
    if (races.empty()) {
        for (Row& row : rows_) hideRow(row);
        if (!byTrack()) alert(kNoRaces);
        return;
    }
    fill(std::move(races), track);
}

void RaceListScene::fill(std::vector<RaceEntry> races, int track) {
    pages_ = pageCount(races);
    rowsTrack_ = track;
    if (byTrack())
        for (int r = 0; r < kRows; ++r)
            d().setText(rows_[r].firstText, shell::numText((page_ - 1) * kRows + r + 1));
    for (int r = 0; r < kRows; ++r) {
        if (r < static_cast<int>(races.size()))
            fillRow(rows_[r], races[r]);
        else
            hideRow(rows_[r]);
    }
    enablePaging();
}

void RaceListScene::fillRow(Row& row, const RaceEntry& race) {
    if (!byTrack()) d().setText(row.firstText, kTrackLabel + race.track);
    d().setText(row.nameText, race.userName);
    d().setText(row.timeText, frontend::minutesSeconds(platform::Value(race.time).numberOr(0)));
    // Clamped before it becomes an int: a record's kart may be any number.
    const int kart =
        static_cast<int>(std::clamp(platform::Value(race.kart).numberOr(1), 1.0, 12.0));
    d().setSequence(row.kart, std::to_string(kart));
    row.kart->hue = race::PaintHue(platform::Value(race.kart), platform::Value(race.paint));
    for (Obj box : {row.first, row.name, row.time}) box->alpha = kFilledBox;
    for (Obj part : {row.firstText, row.nameText, row.timeText, row.kart}) part->alpha = 1;
    row.race = race;
}

// Hidden entirely, so a tap where the row stood does nothing.
void RaceListScene::hideRow(Row& row) {
    for (Obj part :
         {row.first, row.name, row.time, row.firstText, row.nameText, row.timeText, row.kart})
        part->alpha = 0;
    row.race.reset();
}

// Forward while the pages go on past this one (the total over five, with its fraction, is
// more than the page); back while this is not the first.
void RaceListScene::enablePaging() {
    const double forward = pages_ > page_ ? 1 : kDimmed, back = page_ > 1 ? 1 : kDimmed;
    nextButton->alpha = lastButton->alpha = forward;
    previousButton->alpha = firstButton->alpha = back;
}

// The track stored is the one the shown races were recorded on: while a track switch is still
// on its way the rows hold the races of the track before.
void RaceListScene::pick(const Row& row) {
    if (!row.race || leaving()) return;
    const RaceEntry race = *row.race;
    auto& g = game.g;
    g.DownloadRace = platform::Value(race.raceId);
    g.OtherCar = race.kart;
    g.SideID = race.side;
    g.OtherColor = platform::Value(race.paint);
    if (byTrack())
        store("CurrentTrack", rowsTrack_);
    else
        store({{"NumLapsMulti", pickedLaps(race.laps, number("NumLapsMulti", kDefaultLaps))},
               {"CurrentTrack", pickedTrack(race.track, number("CurrentTrack", 1))}});
    go(scene::download);
}

}  // namespace brimble::online
