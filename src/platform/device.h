// Device services: alerts drawn above every scene, the activity indicator, the status bar,
// multi-touch, idle-timer and vibration switches, quitting, opening a URL, the documents
// folder, the wall clock and the one seeded random generator of the run.
//
// Alerts and the activity indicator live in an overlay group above the game's root, so they
// survive scene changes. While an alert is up only the top alert takes touches, and the back
// key cancels it; while the indicator is up touches are swallowed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/timeline.h"

namespace brimble::platform {

// One uniform generator for the whole run, so a seeded run repeats exactly.
class Random {
  public:
    void seed(uint64_t s);
    // A whole number from lo to hi, both included (lo <= hi).
    int range(int lo, int hi);
    // A number in [0, 1).
    double uniform();

  private:
    uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

struct AlertDef {
    std::string title, message;
    std::vector<std::string> buttons;
    // The 1-based index of the button pressed; 0 when the alert was cancelled (back key).
    std::function<void(int index)> onComplete;
    // The scene the completion belongs to. An alert can stay up over the next screen; once its
    // scene is discarded its button still closes it but calls nothing.
    Owner owner = 0;
};

class Alerts {
  public:
    explicit Alerts(Display& display, Obj layer) : display_(display), layer_(layer) {}
    void show(AlertDef def);
    bool visible() const { return !stack_.empty(); }
    const AlertDef* top() const { return stack_.empty() ? nullptr : &stack_.back().def; }
    // Presses a button of the top alert (1-based), or cancels it with 0.
    void answer(int index);
    void dropOwner(Owner owner);
    Handle touchRoot() const;

  private:
    struct Shown {
        AlertDef def;
        Obj group;
    };
    Display& display_;
    Obj layer_;
    std::vector<Shown> stack_;
};

// What the desktop backend plugs in; headless leaves them empty and the switches only record.
struct DeviceHooks {
    std::function<void(bool on)> idleTimer;
    std::function<void()> vibrate;
    std::function<void(const std::string&)> openUrl;
};

class Device {
  public:
    Device(Display& display, Obj layer, std::filesystem::path documents);

    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    bool statusBarHidden() const { return statusBarHidden_; }
    void setMultitouch(bool on) { multitouch_ = on; }
    bool multitouch() const { return multitouch_; }
    void setIdleTimer(bool on);
    bool idleTimer() const { return idleTimer_; }
    void setActivityIndicator(bool on);
    bool activityIndicator() const { return indicatorOn_; }
    void vibrate();
    int vibrations() const { return vibrations_; }
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void openUrl(const std::string& url);
    // Offers a mail to the desktop's mail composer: a mailto: address with no recipient and
    // the subject and body percent-encoded, opened like any URL.
    void composeMail(const std::string& subject, const std::string& body);
    const std::vector<std::string>& openedUrls() const { return opened_; }

    const std::filesystem::path& documents() const { return documents_; }
    // Seconds since the epoch; a fixed value when the run was given a seed, so seeded runs
    // draw the same numbers.
    int64_t clockSeconds() const;
    void fixClock(int64_t seconds) { fixedClock_ = seconds, clockFixed_ = true; }

    // Spins the indicator; run once a frame.
    void step(double nowMs);

    DeviceHooks hooks;

  private:
    Display& display_;
    Obj layer_, spinner_;
    std::filesystem::path documents_;
    bool statusBarHidden_ = false, multitouch_ = false, idleTimer_ = true, indicatorOn_ = false;
    bool quitRequested_ = false;
    int vibrations_ = 0;
    std::vector<std::string> opened_;
    int64_t fixedClock_ = 0;
    bool clockFixed_ = false;
};

// "mailto:?subject=...&body=..." with both texts percent-encoded as UTF-8 (every byte but the
// unreserved ones), so that no text can add a recipient or a header. A line break in the body
// becomes CR LF (%0D%0A); one in the subject becomes a space.
std::string mailtoUrl(const std::string& subject, const std::string& body);

// Hands a URL (a web page, a store page, a mailto:) to the desktop's opener, xdg-open, as one
// argument, never through a shell. False when it cannot be started.
bool openWithDesktop(const std::string& url);

}  // namespace brimble::platform
