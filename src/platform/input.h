// Input: touches and keys queued by a backend and delivered at the start of the next frame.
//
// Touches are in logical screen units. Each phase goes to the top-most object under its point
// that has a touch listener; "ended" reaches the object under the finger at release. A tap is
// a press and a release on the same object with a tap listener.
//
// Keys arrive by name. Desktop names become the hardware keys first (Esc, Backspace with no
// text field focused and the mouse's back button are "back"; the context-menu key is "menu";
// the volume keys are "volumeUp" / "volumeDown"). A key a scene has bound to one of its
// controls presses that control (hold: touch began/ended on it; tap: a tap on it); any other
// key goes to the key handler, whose answer says whether the system may act on it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/timeline.h"

namespace brimble::platform {

struct KeyEvent {
    std::string keyName;  // "back", "menu", "volumeUp", "volumeDown", or a desktop key name
    std::string phase;    // "down" or "up"
    bool ctrl = false;    // a Ctrl key was held (Ctrl+V pastes into a text field)
};

using KeyHandler = std::function<bool(const KeyEvent&)>;

enum class Bind { Hold, Tap };

class Input {
  public:
    explicit Input(Display& display) : display_(display) {}

    // Backend side: queue raw events.
    void pushTouch(int id, Phase phase, double x, double y);
    void pushKey(const std::string& desktopName, bool down, bool ctrl = false);

    // The hardware-key handler (one for the whole run).
    void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }
    // Sees every key first (hardware name); true consumes it (an alert is up, say).
    void setKeyFilter(std::function<bool(const KeyEvent&)> fn) { filter_ = std::move(fn); }
    // Called for a key the handler did not take ("back" then quits, like the device would).
    void setUnhandledKey(std::function<void(const KeyEvent&)> fn) { unhandled_ = std::move(fn); }

    // Scene side: a desktop key that presses one of the scene's controls.
    void bindKey(const std::string& desktopName, Obj control, Bind how, Owner owner);
    void dropOwner(Owner owner);

    // While a text field has focus, Backspace edits the field rather than going back.
    void setTextFocus(bool focused) { textFocus_ = focused; }

    // Where touches may land this frame (an alert, the incoming scene, or the whole stage);
    // a null handle swallows them (the activity indicator is up).
    void setTouchRoot(std::function<Handle()> fn) { touchRoot_ = std::move(fn); }

    // Frame step: deliver everything queued since the last frame, in arrival order.
    void dispatch();

    // The hardware name a desktop key stands for ("escape" -> "back"); others unchanged.
    std::string hardwareName(const std::string& desktopName) const;

  private:
    struct Pending {
        bool isKey = false;
        int id = 0;
        Phase phase = Phase::Began;
        double x = 0, y = 0;
        std::string key;
        bool down = false;
        bool ctrl = false;
    };
    struct Binding {
        Obj control;
        Bind how;
        Owner owner;
    };
    void deliverTouch(const Pending& p);
    void deliverKey(const Pending& p);
    void sendTouch(Handle target, Phase phase, int id, double x, double y);

    Display& display_;
    std::deque<Pending> queue_;
    std::map<int, Handle> tapStart_;  // finger id -> object with a tap listener under the press
    std::multimap<std::string, Binding> bindings_;
    std::map<std::string, bool> held_;  // bound keys now down, so key repeat presses once
    KeyHandler keyHandler_;
    std::function<void(const KeyEvent&)> unhandled_;
    std::function<bool(const KeyEvent&)> filter_;
    std::function<Handle()> touchRoot_;
    bool textFocus_ = false;
};

}  // namespace brimble::platform
