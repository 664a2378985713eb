#include "online/account.h"

#include <memory>
#include <optional>

#include "online/multi.h"
#include "online/protocol.h"
#include "shell/helpers.h"
#include "shell/scenenames.h"

namespace brimble::online {

namespace {
// The three account screens differ only in these.
struct AccountScreen {
    const char* scene;
    AccountDef def;
};
constexpr AccountScreen kAccountScreens[] = {
    {scene::signup, {.signsUp = true, .accepted = scene::multi, .back = scene::menu}},
    // The single-player flow: the race that waited for an account is uploaded next.
    {scene::signup2, {.signsUp = true, .accepted = scene::upload2, .back = scene::menu}},
    {scene::update, {.signsUp = false, .accepted = scene::multi, .back = scene::multi}},
};

constexpr double kVeil = 0.5;
constexpr double kRowY = 150;  // the name field and the update button
constexpr double kFieldX = 190, kFieldWidth = 240, kFieldHeight = 50, kFieldFontSize = 17;
constexpr double kUpdateX = 370;

constexpr const char* kAccountGame = "User";
constexpr const char* kAccepted = "0";
// An accepted empty name: "Player" and 100 + the account number.
constexpr const char* kDefaultNamePrefix = "Player";
constexpr double kDefaultNameOffset = 100;

constexpr const char* kSignUpFailed =
    "Error trying to connect. Please check your connection and try again.";
constexpr const char* kUpdateFailed =
    "Error trying to update username. Please check your connection and try again.";
const platform::AlertDef kNameTaken{
    .title = "Username Taken",
    .message = "The Username has already been used, please select a different Username.",
    .buttons = {"OK"}};

// The server's refusal of the name itself (taken, or a name it cannot take), as opposed to a
// refusal of the request (rate limit, unknown account, server trouble).
bool nameRefused(const platform::HttpResponse& reply) {
    return !reply.isError && (reply.status == 409 || reply.status == 400);
}
}  // namespace

std::string storedUserName(shell::Game& game) {
    auto name = game.profile().get("UserName");
    if (!name) return {};
    if (name->isText()) return name->text();
    if (name->isNumber()) return shell::numText(name->number());
    return {};
}

void registerAccountScenes(shell::Game& game) {
    game.pf.scenes.add(scene::multi, [&game] { return std::make_unique<MultiScene>(game); });
    for (const AccountScreen& screen : kAccountScreens)
        game.pf.scenes.add(screen.scene, [&game, def = screen.def] {
            return std::make_unique<AccountScene>(game, def);
        });
}

void AccountScene::create() {
    userId_ = number("UserID");

    backdrop(kVeil);
    coinPanel(number("Coins"));
    picture({"images/titlesetup.png", 240, 45, 240, 70});
    backButton({"images/butbacksmall.png", 40, 40, 30, 70}, [this] { go(def_.back); });
    // Invisible, and so deaf to taps, until there is an account to name.
    place<AccountScene>(
        {{&AccountScene::updateButton,
          {"images/butupdatesmall.png", 80, 40, kUpdateX, kRowY, def_.signsUp ? 0. : 1.}}});
    picture({"images/updatetext.png", 400, 90, 240, 235});
    attach<AccountScene>({{&AccountScene::updateButton, &AccountScene::onUpdate}});

    if (def_.signsUp)
        signUp();
    else
        offerName(storedUserName(game));
}

void AccountScene::signUp() {
    request({.method = "POST",
             .url = endpoint(game.settings, kSignUp),
             .body = formBody({{"userid", userId_}, {"game", kAccountGame}})},
            [this](const platform::HttpResponse& reply) { onAccount(reply); });
}

// Stored at once: a player who leaves now keeps an account with the server's name.
void AccountScene::onAccount(const platform::HttpResponse& reply) {
    if (leaving()) return;
    auto account = answered(reply) ? readAccount(reply.body) : std::nullopt;
    if (!account) {
        alert(networkError(kSignUpFailed));
        return go(scene::menu);
    }
    userId_ = account->userId;
    store({{"UserID", account->userId}, {"UserName", account->userName}});
    show(updateButton, true);
    offerName(account->userName);
}

void AccountScene::offerName(const std::string& name) {
    field_ = field({.x = kFieldX,
                    .y = kRowY,
                    .width = kFieldWidth,
                    .height = kFieldHeight,
                    .fontSize = kFieldFontSize,
                    .text = name,
                    .onSubmit = [this](const std::string&) { game.pf.fields.focus(0); }});
}

void AccountScene::onUpdate() {
    game.pf.fields.focus(0);
    sentName_ = cleanName(game.pf.fields.text(field_));
    request(
        {.method = "POST",
         .url = endpoint(game.settings, kUpdateName),
         .body = formBody({{"userid", userId_}, {"game", kAccountGame}, {"username", sentName_}})},
        [this](const platform::HttpResponse& reply) { onNameReply(reply); });
}

void AccountScene::onNameReply(const platform::HttpResponse& reply) {
    if (leaving()) return;
    if (answered(reply) && reply.body == kAccepted) return acceptName();
    if (answered(reply) || nameRefused(reply)) return alert(kNameTaken);
    alert(networkError(kUpdateFailed));
}

void AccountScene::acceptName() {
    std::string name = sentName_.empty()
                           ? kDefaultNamePrefix + shell::numText(kDefaultNameOffset + userId_)
                           : sentName_;
    store("UserName", name);
    go(def_.accepted);
}

}  // namespace brimble::online
