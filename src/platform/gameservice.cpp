#include "platform/gameservice.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/savebox.h"

namespace brimble::platform {

namespace fs = std::filesystem;
using nlohmann::json;

// An answer asked for before step 5 becomes due in step 5 and is called in step 6; one asked for
// by an answer running in step 6 is called in step 7. add() touches only asked_, so an answer may
// ask again while the loop walks its batch.
void LaterAnswers::step() {
    std::vector<std::function<void()>> now = std::move(due_);
    due_.clear();
    for (auto& answer : now) answer();
    // With what the answers asked in turn.
    due_ = std::move(asked_);
    asked_.clear();
}

namespace {

constexpr long long kNoLapScore = 100001;
constexpr const char* kNoLap = "No lap set";

// The screen's layout in the 480 by 320 screen.
constexpr double kPanelW = 380, kPanelH = 296;
constexpr double kTitleY = 32, kTitleSize = 16;
// Rows are centred at 64, 89, 114 and so on. The close button's top edge is at 280 - 14 = 266 and
// the eighth row's band ends at 239 + 11 = 250, so eight boards fit; a ninth would reach the
// button.
constexpr double kFirstRowY = 64, kRowStep = 25, kRowSize = 13, kRowLine = kRowSize * 1.3;
constexpr double kRowLeft = 70, kRowRight = 410;
constexpr double kCloseY = 280, kCloseW = 110, kCloseH = 28;
const Color kPanel = Color::rgb255(28, 32, 40);
const Color kRowBand = Color::rgb255(40, 46, 58);
const Color kScoreColor = Color::rgb255(255, 214, 90);
const Color kButton = Color::rgb255(70, 110, 180);

std::string systemUserName() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return "Player";
}

// Whole milliseconds shown as minutes and seconds, in whole numbers so that no rounding of a
// fraction can show.
std::string lapTime(long long ms) {
    long long minutes = ms / 60000, rest = ms % 60000;
    std::string seconds = std::to_string(rest / 1000);
    if (long long fraction = rest % 1000) {
        // Adding 1000 keeps the leading zeros: a fraction of 50 becomes "1050", then "050", then
        // "05" without its trailing zero, so 61050 ms reads "1m 1.05s".
        std::string f = std::to_string(1000 + fraction).substr(1);  // three digits
        f.erase(f.find_last_not_of('0') + 1);
        seconds += "." + f;
    }
    return std::to_string(minutes) + "m " + seconds + "s";
}

std::string shownScore(std::optional<long long> score) {
    if (!score || *score == kNoLapScore) return kNoLap;
    return lapTime(*score);
}

class LocalGameService : public GameService {
  public:
    LocalGameService(Display& display, Obj layer, LocalGameServiceConfig config)
        : d_(display), layer_(layer), config_(std::move(config)) {
        if (config_.playerName.empty()) config_.playerName = systemUserName();
        load();
    }
    // The close button's listener holds a pointer to this service, so the screen has to go with
    // it. The display must therefore outlive the service.
    ~LocalGameService() override { closeLeaderboards(); }

    void init(std::function<void(bool)> done) override {
        answers_.add([done] { done(false); });
    }
    void login(std::function<void()> done) override { answers_.add(done); }
    void loadLocalPlayer(std::function<void(std::optional<GamePlayer>)> done) override {
        answers_.add([done, player = GamePlayer{config_.playerName}] { done(player); });
    }
    void submitScore(const std::string& board, long long score,
                     std::function<void()> done) override {
        // No lap takes less than no time: such a score would hold the board for ever.
        auto it = best_.find(board);
        // Lower is better and a tie changes nothing: with 62000 stored, 61500 replaces it and is
        // saved, while another 62000 leaves the file alone. The answer is queued in every case.
        if (score >= 0 && (it == best_.end() || score < it->second)) {
            best_[board] = score;
            save();
        }
        answers_.add(done);
    }
    void showLeaderboards() override;
    bool showing() const override { return static_cast<bool>(screen_); }
    void closeLeaderboards() override {
        if (screen_) d_.remove(screen_);
        screen_ = Obj();
    }
    Handle touchRoot() const override { return screen_.handle(); }
    void step() override { answers_.step(); }

  private:
    void load();
    void save();

    Display& d_;
    Obj layer_, screen_;
    LocalGameServiceConfig config_;
    std::map<std::string, long long> best_;
    LaterAnswers answers_;
};

// The boards' file: one whole number, 0 or more, per board id. Anything else is unreadable.
void LocalGameService::load() {
    // A write killed half-way leaves its temp file; the last whole file still stands.
    removeStaleTemp(config_.file);
    std::error_code ec;
    if (!fs::exists(config_.file, ec)) return;
    std::ifstream in(config_.file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    json doc = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    bool ok = doc.is_object();
    std::map<std::string, long long> loaded;
    if (ok) {
        for (auto& [id, score] : doc.items()) {
            // Fractions such as 2.5 and quoted numbers fail the first test. An integer above the
            // signed range turns negative in get<long long>() and fails the second.
            if (!score.is_number_integer() || score.get<long long>() < 0) {
                ok = false;
                break;
            }
            loaded[id] = score.get<long long>();
        }
    }
    // Scores are gathered in a separate map, so one bad entry leaves best_ empty instead of half
    // filled. Text that does not parse, an empty file included, gives a discarded value and also
    // ends in keepAside().
    if (ok)
        best_ = std::move(loaded);
    else
        keepAside(config_.file);
}

// Boards that are missing from config_.boards are written too, so their scores survive. The
// replace handler substitutes invalid UTF-8 in an id, where the default one would throw.
void LocalGameService::save() {
    json doc = json::object();
    for (auto& [id, score] : best_) doc[id] = score;
    writeFileAtomically(config_.file, doc.dump(1, ' ', false, json::error_handler_t::replace));
}

void LocalGameService::showLeaderboards() {
    if (screen_) return;
    screen_ = d_.newGroup(layer_);
    // The dimmer takes every touch outside the panel so nothing below reacts.
    Obj dim = d_.newRect(
        screen_,
        {.x = 240, .y = 160, .width = 2000, .height = 2000, .fill = {0, 0, 0}, .alpha = 0.6});
    dim->onTouch = [](const TouchEvent&) { return true; };
    d_.newRect(screen_, {.x = 240, .y = 160, .width = kPanelW, .height = kPanelH, .fill = kPanel});
    d_.newText(screen_, {.text = "Leaderboards",
                         .x = 240,
                         .y = kTitleY,
                         .font = Font::SystemBold,
                         .size = kTitleSize});

    // The width is 340, centred on 240, the midpoint of 70 and 410. The objects below use 240
    // directly, so both edges have to stay symmetric about it.
    const double rowW = kRowRight - kRowLeft;
    for (size_t i = 0; i < config_.boards.size(); ++i) {
        const BoardLine& board = config_.boards[i];
        double y = kFirstRowY + static_cast<double>(i) * kRowStep;
        if (i % 2 == 0)
            d_.newRect(
                screen_,
                {.x = 240, .y = y, .width = rowW + 16, .height = kRowStep - 3, .fill = kRowBand});
        auto it = best_.find(board.id);
        std::optional<long long> best;
        if (it != best_.end()) best = it->second;
        d_.newText(screen_, {.text = board.title,
                             .x = 240,
                             .y = y,
                             .size = kRowSize,
                             .align = Align::Left,
                             .boxWidth = rowW,
                             .boxHeight = kRowLine});
        d_.newText(screen_, {.text = shownScore(best),
                             .x = 240,
                             .y = y,
                             .font = Font::SystemBold,
                             .size = kRowSize,
                             .color = kScoreColor,
                             .align = Align::Right,
                             .boxWidth = rowW,
                             .boxHeight = kRowLine});
    }

    Obj close = d_.newRect(
        screen_, {.x = 240, .y = kCloseY, .width = kCloseW, .height = kCloseH, .fill = kButton});
    // The tap removes the object that owns this listener. Input calls a copy of it, so the
    // function still exists when closeLeaderboards() returns.
    close->onTap = [this](const TapEvent&) {
        closeLeaderboards();
        return true;
    };
    d_.newText(screen_, {.text = "Close", .x = 240, .y = kCloseY, .size = kRowSize});
}

}  // namespace

std::unique_ptr<GameService> makeLocalGameService(Display& display, Obj layer,
                                                  LocalGameServiceConfig config) {
    return std::make_unique<LocalGameService>(display, layer, std::move(config));
}

// ---- ScriptedGameService ----

void ScriptedGameService::init(std::function<void(bool)> done) {
    calls.push_back("init");
    // The script is read when the request is made, so changing it afterwards does not alter an
    // answer already queued.
    answers_.add([done, error = script.initError] { done(error); });
}

void ScriptedGameService::login(std::function<void()> done) {
    calls.push_back("login");
    answers_.add(done);
}

void ScriptedGameService::loadLocalPlayer(std::function<void(std::optional<GamePlayer>)> done) {
    calls.push_back("loadLocalPlayer");
    // A failed sign-in leaves no player to load.
    bool none = script.noPlayer || script.loginFails;
    answers_.add([done, none] {
        done(none ? std::nullopt : std::optional<GamePlayer>(GamePlayer{"Tester"}));
    });
}

void ScriptedGameService::submitScore(const std::string& board, long long score,
                                      std::function<void()> done) {
    calls.push_back("submit " + board + " " + std::to_string(score));
    answers_.add(done);
}

void ScriptedGameService::step() {
    answers_.step();
}

}  // namespace brimble::platform
