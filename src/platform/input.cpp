/*
 * Queues touches and keys and delivers them in order when dispatch() runs. A touch is hit-tested
 * under the current root and sent on as a touch event, and also as a tap when press and release
 * land on the same object. A key passes the filter, then goes to the live controls bound to it or,
 * without one, to the key handler and the unhandled hook. Listeners may change the scene, so
 * targets are looked up again before they are called.
 */
#include "platform/input.h"

namespace brimble::platform {

namespace {
// Synthetic finger ids for controls pressed by keys, clear of real fingers and the mouse.
constexpr int kKeyFingerBase = 1000;
}  // namespace

void Input::pushTouch(int id, Phase phase, double x, double y) {
    queue_.push_back({.isKey = false, .id = id, .phase = phase, .x = x, .y = y});
}

void Input::pushKey(const std::string& desktopName, bool down, bool ctrl) {
    queue_.push_back({.isKey = true, .key = desktopName, .down = down, .ctrl = ctrl});
}

void Input::bindKey(const std::string& desktopName, Obj control, Bind how, Owner owner) {
    bindings_.emplace(desktopName, Binding{control, how, owner});
}

void Input::dropOwner(Owner owner) {
    if (owner == 0) return;
    std::erase_if(bindings_, [&](const auto& kv) { return kv.second.owner == owner; });
}

std::string Input::hardwareName(const std::string& n) const {
    if (n == "escape" || n == "ac back" || n == "mouseback") return "back";
    if (n == "backspace") return textFocus_ ? n : "back";
    if (n == "menu" || n == "application") return "menu";
    if (n == "volumeup" || n == "volumeUp") return "volumeUp";
    if (n == "volumedown" || n == "volumeDown") return "volumeDown";
    return n;
}

void Input::dispatch() {
    // Events queued by a listener run in the next frame, after everything queued before.
    std::deque<Pending> now;
    now.swap(queue_);
    for (const Pending& p : now) {
        if (p.isKey)
            deliverKey(p);
        else
            deliverTouch(p);
    }
}

void Input::sendTouch(Handle target, Phase phase, int id, double x, double y) {
    Node* n = display_.get(target);
    if (!n || !n->onTouch) return;
    auto fn = n->onTouch;  // the listener may remove its own object
    fn(TouchEvent{.phase = phase, .x = x, .y = y, .id = id, .target = target});
}

void Input::deliverTouch(const Pending& p) {
    Handle root = touchRoot_ ? touchRoot_() : display_.stage().handle();
    if (root.gen == 0) {
        tapStart_.erase(p.id);
        return;
    }
    // Each phase is hit-tested where the finger is now, so a drag that leaves an object sends its
    // later events to whatever lies under the finger, not to the object first pressed.
    Handle touchTarget = display_.hitTest(root, p.x, p.y, Display::Want::Touch);
    sendTouch(touchTarget, p.phase, p.id, p.x, p.y);

    if (p.phase == Phase::Began) {
        tapStart_[p.id] = display_.hitTest(root, p.x, p.y, Display::Want::Tap);
    } else if (p.phase == Phase::Ended) {
        auto it = tapStart_.find(p.id);
        if (it == tapStart_.end()) return;
        Handle start = it->second;
        tapStart_.erase(it);
        if (start.gen == 0) return;
        // The touch listener above may have changed the scene: hit-test afresh.
        Handle end = display_.hitTest(root, p.x, p.y, Display::Want::Tap);
        if (end == start) {
            if (Node* n = display_.get(end); n && n->onTap) {
                auto fn = n->onTap;
                fn(TapEvent{.x = p.x, .y = p.y, .target = end});
            }
        }
    } else if (p.phase == Phase::Cancelled) {
        tapStart_.erase(p.id);
    }
}

void Input::deliverKey(const Pending& p) {
    KeyEvent e{hardwareName(p.key), p.down ? "down" : "up", p.ctrl};
    if (filter_ && filter_(e)) return;
    // Bindings are matched on the desktop name, while the filter and handlers see the hardware
    // name: a control bound to "escape" ignores "backspace", though both may arrive there as
    // "back".
    auto range = bindings_.equal_range(p.key);
    bool bound = false;
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.control.alive()) {
            bound = true;
            break;
        }
    }
    if (bound) {
        bool& held = held_[p.key];
        if (p.down == held) return;  // key repeat, or a release without a press
        held = p.down;
        // Copy: a control's listener may end the scene and drop these bindings.
        std::vector<Binding> hits;
        for (auto it = range.first; it != range.second; ++it) hits.push_back(it->second);
        // The id lies between 1000 and 1999 and is the same for press and release of one key, so a
        // listener can pair them.
        int finger = kKeyFingerBase + static_cast<int>(std::hash<std::string>{}(p.key) % 1000);
        for (const Binding& b : hits) {
            Node* n = b.control.get();
            if (!n) continue;
            Affine m = display_.worldTransform(n->self);
            double cx = m.tx, cy = m.ty;
            // Hold passes on both edges as a touch; other bindings tap on the press and ignore the
            // release. Neither is hit-tested, so an object lying over the control does not block
            // the key.
            if (b.how == Bind::Hold) {
                sendTouch(n->self, p.down ? Phase::Began : Phase::Ended, finger, cx, cy);
            } else if (p.down && n->onTap) {
                auto fn = n->onTap;
                fn(TapEvent{.x = cx, .y = cy, .target = n->self});
            }
        }
        return;
    }
    // Forgets a press whose control has died since. If a press ends the scene and the release
    // arrives here, a stale true would make the next scene's first press look like a repeat.
    held_.erase(p.key);
    bool handled = keyHandler_ ? keyHandler_(e) : false;
    if (!handled && unhandled_) unhandled_(e);
}

}  // namespace brimble::platform
