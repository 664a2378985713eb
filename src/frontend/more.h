// The scene "more": the maker's more-games page in the web popup, right of a back button on a
// dark grey screen. The page's store links ("quorva:<name>/") open the maker's store pages in
// the system; a page that cannot load closes the popup and shows a message instead.
//
// The back key works from the build on; the back button takes taps only once the screen has
// stood for half a second. Leaving closes the popup first: it lies above every scene.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frontend/kit/screen.h"
#include "platform/webpopup.h"

namespace brimble::frontend {

// The store page a page address stands for: for an address beginning with "quorva", the
// system's store page of `prefix` followed by the address's 8th to second-to-last characters
// (the name in "quorva:<name>/"; empty for an address of eight characters or fewer).
// Nothing for any other address.
std::optional<std::string> storePageFor(std::string_view address, std::string_view prefix);

class MoreScene : public kit::Screen {
  public:
    using Screen::Screen;

    // The back button's tap.
    void AddListenersMore();
    // The web popup's handler: every address the page is about to load, and every load error.
    platform::WebAnswer onAddress(const platform::WebRequest& request);

  private:
    using Obj = platform::Obj;

    void create() override;
    void openPage();
    void onBack();

    Obj message, back;
};

}  // namespace brimble::frontend
