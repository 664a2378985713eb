// The race lists. "downloadrace" is the leaderboard of one track for the online lap count: it
// asks the server on entry and switches tracks with a row of icons. "searchrace" lists the
// races that one user name uploaded, on every track and lap count: the name is typed into a
// field and nothing is asked before the search. Both show five races a page with four paging
// buttons, and a tap on a race hands it on (DownloadRace, OtherCar, SideID, OtherColor, and
// the track and lap count to race on) to the download. One implementation; RaceListDef says
// where the two lists part.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "frontend/kit/screen.h"
#include "online/protocol.h"

namespace brimble::online {

enum class RaceListKind { Track, Search };

struct RaceListDef {
    RaceListKind kind;
    double firstWidth, firstSize;  // the first box of a row and its text
    double nameWidth;
};

class RaceListScene : public frontend::kit::Screen {
  public:
    RaceListScene(shell::Game& game, const RaceListDef& def) : Screen(game), def_(def) {}

  private:
    using Obj = platform::Obj;
    static constexpr int kRows = 5, kTracks = 8;
    enum PagingButton { Previous, First, Next, Last, kPagingButtons };

    struct Row {
        Obj first, name, time;  // the boxes, which take the taps
        Obj firstText, nameText, timeText, kart;
        std::optional<RaceEntry> race;  // the record of a filled row
    };
    // What a failed request returns to.
    struct Paging {
        int page = 1;
        std::array<double, kPagingButtons> alphas{};
    };

    bool byTrack() const { return def_.kind == RaceListKind::Track; }
    std::array<Obj, kPagingButtons> paging() const {
        return {previousButton, firstButton, nextButton, lastButton};
    }

    void create() override;
    void createTrackRow();
    void createSearch();
    void createRow(Row& row, double y);

    void onTrack(int track);
    void onSearch();
    void onPrevious() { turnTo(Previous, page_ - 1); }
    void onFirst() { turnTo(First, 1); }
    void onNext() { turnTo(Next, page_ + 1); }
    void onLast() { turnTo(Last, pages_); }
    void turnTo(PagingButton button, int page);
    void savePaging();
    void send();

    void onReply(const platform::HttpResponse& reply, int track);
    void fill(std::vector<RaceEntry> races, int track);
    void fillRow(Row& row, const RaceEntry& race);
    void hideRow(Row& row);
    void enablePaging();

    void pick(const Row& row);

    RaceListDef def_;
    int page_ = 1;
    int pages_ = 0;  // of the last reply with races
    Paging saved_;

    // "downloadrace": the lap count, the track on show and the track of the races on show.
    double laps_ = 0;
    int shownTrack_ = 1, rowsTrack_ = 1;
    std::array<Obj, kTracks> squares_, titles_;

    // "searchrace": the name field and the cleaned name of the last search.
    platform::FieldId field_ = 0;
    std::string searched_;
    Obj searchButton;

    Obj previousButton, firstButton, nextButton, lastButton;
    std::array<Row, kRows> rows_;
};

}  // namespace brimble::online
