/*
 * Shows a web page in a popup and sorts the addresses it reports. create builds the hidden error
 * text before opening the popup, so a load error has only to fade the text in. Addresses and
 * errors both arrive at onAddress, which hands store links to storePageFor and the result to the
 * device. Button and back key both leave through onBack.
 */
#include "frontend/more.h"

namespace brimble::frontend {

namespace {
constexpr double kListenDelayMs = 500;   // until then the back button takes no taps
constexpr double kMessageDelayMs = 500;  // after a load error, before the message fades in
constexpr double kMessageFadeMs = 500;

constexpr platform::Color kGrey{30 / 255.0, 30 / 255.0, 30 / 255.0};
constexpr const char* kMessage =
    "Oops! Cannot load the page.\n"
    "Please make sure you have\n"
    "a active data connection";
constexpr double kMessageSize = 14;
constexpr double kMessageWidth = 300, kMessageHeight = 100;

// The popup covers the screen right of the back button.
constexpr double kPageX = 80, kPageY = 0, kPageWidth = 400, kPageHeight = 320;

constexpr kit::Pic kBack{"images/butbacksmall.png", 40, 40, 30, 160};

constexpr std::string_view kStoreLink = "quorva";
constexpr const char* kStorePage = "market://details?id=";
// "quorva", one separating character, the name, one closing character.
constexpr std::size_t kNameStart = kStoreLink.size() + 1;
// Seven characters before the name plus the closing one make 8, the part of an address that is not
// name.
constexpr std::size_t kNameFrame = kNameStart + 1;
}  // namespace

std::optional<std::string> storePageFor(std::string_view address, std::string_view prefix) {
    if (!address.starts_with(kStoreLink)) return std::nullopt;
    // "quorva:kart/" has 12 characters, so substr(7, 4) yields "kart". The length test comes first
    // because the subtraction is unsigned and would wrap, and substr throws when its start lies
    // past the end, as with a bare "quorva".
    const std::string_view name = address.size() > kNameFrame
                                      ? address.substr(kNameStart, address.size() - kNameFrame)
                                      : std::string_view{};
    return kStorePage + std::string(prefix) + std::string(name);
}

void MoreScene::create() {
    rect({.x = 240, .y = 160, .width = 800, .height = 600, .fill = kGrey});
    message = text({.text = kMessage,
                    .x = 240,
                    .y = 160,
                    .size = kMessageSize,
                    .boxWidth = kMessageWidth,
                    .boxHeight = kMessageHeight});
    show(message, false);
    openPage();
    back = picture(kBack);
    after(kListenDelayMs, [this] { AddListenersMore(); });
    setBack([this] { onBack(); });
}

void MoreScene::openPage() {
    webPopup({.x = kPageX,
              .y = kPageY,
              .width = kPageWidth,
              .height = kPageHeight,
              .url = game.settings.moreGamesUrl(),
              .handler = [this](const platform::WebRequest& r) { return onAddress(r); }});
}

void MoreScene::AddListenersMore() {
    attach<MoreScene>({{&MoreScene::back, &MoreScene::onBack}});
}

platform::WebAnswer MoreScene::onAddress(const platform::WebRequest& request) {
    // Errors are answered before the address is looked at, so a store link that failed to load
    // opens no store page.
    if (request.isError) {
        fadeTo(message, 1, kMessageFadeMs, platform::Easing::Linear, kMessageDelayMs);
        return platform::WebAnswer::Close;
    }
    if (auto store = storePageFor(request.url, game.settings.PackagePrefix))
        game.pf.device.openUrl(*store);
    return platform::WebAnswer::StayOpen;
}

void MoreScene::onBack() {
    game.pf.web.close();
    go(scene::menu);
}

}  // namespace brimble::frontend
