#include "online/uploadresult.h"

#include "online/uploadrace.h"
#include "shell/helpers.h"

namespace brimble::online {

namespace {

using frontend::kit::Pic;

constexpr double kVeil = 0.5;
constexpr platform::RectDef kBand = {
    .x = 240, .y = 160, .width = 600, .height = 130, .fill = {0, 0, 0}, .alpha = 0.8};
constexpr double kButtonWidth = 200, kButtonHeight = 40, kCentreX = 240;

enum class Button { None, Mail, TryAgain };

struct Layout {
    bool band = false;  // the black band behind the pictures
    Pic title;
    Pic message;  // none when its image is empty
    Button button = Button::None;
    Pic buttonPic;
    double menuY = 0;
    bool music = false;  // in a flow whose complete screen starts the menu music
};

// By UploadEnd.
constexpr Layout kLayouts[] = {
    {.band = true,
     .title = {"images/upload.png", 300, 45, 240, 70},
     .message = {"images/send.png", 400, 50, 240, 130},
     .button = Button::Mail,
     .buttonPic = {"images/butemail.png", 200, 40, 240, 190},
     .menuY = 260,
     .music = true},
    {.title = {"images/error.png", 200, 60, 240, 100},
     .button = Button::TryAgain,
     .buttonPic = {"images/buttry.png", 200, 40, 240, 160},
     .menuY = 240},
    {.title = {"images/rule.png", 400, 150, 240, 140}, .menuY = 260},
};

std::string textOf(const std::optional<platform::Value>& v) {
    if (!v) return {};
    if (v->isText()) return v->text();
    if (v->isNumber()) return shell::numText(v->number());
    return {};
}

}  // namespace

void UploadResultScene::create() {
    const Layout& layout = kLayouts[static_cast<int>(end_)];
    userName = textOf(game.profile().get("UserName"));
    if (layout.music && flow_.completeMusic) startMusic(flag("SoundOn", true));

    backdrop(kVeil);
    if (layout.band) rect(kBand);
    picture(layout.title);
    if (*layout.message.image) picture(layout.message);
    if (layout.button != Button::None) {
        const Button button = layout.button;
        onTap(picture(layout.buttonPic),
              [this, button] { button == Button::Mail ? onMail() : onTryAgain(); });
    }
    backButton({"images/butmenu.png", kButtonWidth, kButtonHeight, kCentreX, layout.menuY},
               [this] { onMenu(); });
}

// Each tap opens the composer again.
void UploadResultScene::onMail() {
    offerChallengeMail(game, userName);
}

// The upload screen repeats every step, the time test and the account test included.
void UploadResultScene::onTryAgain() {
    go(flow_.upload);
}

void UploadResultScene::onMenu() {
    go(flow_.home);
}

}  // namespace brimble::online
