/*
 * Keeps the device state the game sets and reads, and draws the alerts and the activity indicator
 * from plain display objects. Switches and requests are recorded first and then passed to a hook
 * if one is set, so they behave the same without a desktop behind them. Alerts form a stack in
 * which the last one shown is the one answered. A mail is built as a mailto: address and takes the
 * same way out as any other URL.
 */
#include "platform/device.h"

#include "platform/percent.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>

// POSIX leaves it to the program to declare this; it hands our environment on to the opener.
extern char** environ;

namespace brimble::platform {

// ---- Random: splitmix64, small and the same on every machine ----

void Random::seed(uint64_t s) {
    state_ = s;
}

// Each call moves the state on by one step and scrambles a copy of it. Dropping 11 of the 64 bits
// leaves 53, as many as a double holds exactly, and dividing by 2 to the power 53 keeps the result
// below 1.
double Random::uniform() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

// An empty or single-value range returns lo without drawing a number, so it does not advance the
// sequence. For 1 to 6 the span is 6: a draw of 0.5 gives 1 + 3 = 4, and the highest draw still
// floors to 5, giving 6.
int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    double span = static_cast<double>(hi) - lo + 1;
    return lo + static_cast<int>(std::floor(uniform() * span));
}

// ---- Alerts ----

namespace {
constexpr double kAlertWidth = 300;
constexpr double kAlertPad = 14;
constexpr double kTitleSize = 14;
constexpr double kMessageSize = 12;
constexpr double kButtonHeight = 30;
const Color kPanel = Color::rgb255(40, 44, 52);
const Color kButton = Color::rgb255(70, 110, 180);
}  // namespace

void Alerts::show(AlertDef def) {
    Obj g = display_.newGroup(layer_);
    // The dimmer takes every touch outside the panel so nothing below reacts.
    Obj dim = display_.newRect(
        g, {.x = 240, .y = 160, .width = 2000, .height = 2000, .fill = {0, 0, 0}, .alpha = 0.5});
    dim->onTouch = [](const TouchEvent&) { return true; };

    double inner = kAlertWidth - 2 * kAlertPad;
    // A throwaway text without a box, made only to measure the message on one line. A width of 600
    // against the inner 272 gives three lines.
    Obj message = display_.newText(g, {.text = def.message, .size = kMessageSize});
    double oneLine = message->height > 0 ? message->height : kMessageSize * 1.2;
    int lines = std::max(1, static_cast<int>(std::ceil(message->width / inner)));
    double messageH = lines * oneLine;
    display_.remove(message);

    double titleH = def.title.empty() ? 0 : kTitleSize * 1.4;
    double height = kAlertPad + titleH + messageH + kAlertPad + kButtonHeight + kAlertPad;
    double top = 160 - height / 2;
    display_.newRect(g,
                     {.x = 240, .y = 160, .width = kAlertWidth, .height = height, .fill = kPanel});
    if (!def.title.empty()) {
        display_.newText(g, {.text = def.title,
                             .x = 240,
                             .y = top + kAlertPad + titleH / 2,
                             .font = Font::SystemBold,
                             .size = kTitleSize});
    }
    display_.newText(g, {.text = def.message,
                         .x = 240,
                         .y = top + kAlertPad + titleH + messageH / 2,
                         .size = kMessageSize,
                         .boxWidth = inner,
                         .boxHeight = messageH});

    // At least one, so that an alert without buttons does not divide by zero below. Two buttons
    // are (272 - 8) / 2 = 132 wide, with centres at 170 and 310.
    size_t n = std::max<size_t>(1, def.buttons.size());
    double gap = 8;
    double bw = (inner - gap * static_cast<double>(n - 1)) / static_cast<double>(n);
    double by = top + height - kAlertPad - kButtonHeight / 2;
    for (size_t i = 0; i < def.buttons.size(); ++i) {
        double bx = 240 - inner / 2 + bw / 2 + static_cast<double>(i) * (bw + gap);
        Obj b = display_.newRect(
            g, {.x = bx, .y = by, .width = bw, .height = kButtonHeight, .fill = kButton});
        // Counted from 1, because 0 tells the completion that the alert was cancelled.
        int index = static_cast<int>(i) + 1;
        b->onTap = [this, index](const TapEvent&) {
            answer(index);
            return true;
        };
        display_.newText(g, {.text = def.buttons[i], .x = bx, .y = by, .size = kMessageSize});
    }
    // The definition is moved only now, since the texts and buttons above still read from it.
    stack_.push_back({std::move(def), g});
}

void Alerts::answer(int index) {
    if (stack_.empty()) return;
    // The alert is off the stack and the screen before its completion runs, so a completion that
    // shows another alert adds it to a settled stack. With nothing on show, an answer does
    // nothing.
    Shown top = std::move(stack_.back());
    stack_.pop_back();
    display_.remove(top.group);
    if (top.def.onComplete) top.def.onComplete(index);
}

// Owner 0 marks an alert that belongs to no scene, so dropping 0 leaves every completion in place.
void Alerts::dropOwner(Owner owner) {
    for (Shown& s : stack_)
        if (owner != 0 && s.def.owner == owner) s.def.onComplete = nullptr;
}

Handle Alerts::touchRoot() const {
    return stack_.empty() ? Handle{} : stack_.back().group.handle();
}

// ---- Device ----

Device::Device(Display& display, Obj layer, std::filesystem::path documents)
    : display_(display), layer_(layer), documents_(std::move(documents)) {}

void Device::setIdleTimer(bool on) {
    idleTimer_ = on;
    if (hooks.idleTimer) hooks.idleTimer(on);
}

void Device::setActivityIndicator(bool on) {
    // Without this a second "on" would build another spinner and lose hold of the first, which
    // could then not be removed.
    if (on == indicatorOn_) return;
    indicatorOn_ = on;
    if (on) {
        spinner_ = display_.newGroup(layer_);
        spinner_->x = 240;
        spinner_->y = 160;
        display_.newRect(spinner_, {.width = 60, .height = 60, .fill = {0, 0, 0}, .alpha = 0.6});
        for (int i = 0; i < 8; ++i) {
            Obj spoke = display_.newRect(spinner_, {.width = 4, .height = 12, .fill = {1, 1, 1}});
            // Spokes sit 45 degrees apart, clockwise from the top; y is negated because it grows
            // downwards. Spoke 2 is at 90 degrees, so at x 16 and y 0. Opacity climbs from 0.3 on
            // the first to 1 on the last, which makes the turning visible.
            double a = i * 45.0 * 3.14159265358979 / 180.0;
            spoke->x = 16 * std::sin(a);
            spoke->y = -16 * std::cos(a);
            spoke->rotation = i * 45.0;
            spoke->alpha = 0.3 + 0.7 * i / 7.0;
        }
    } else {
        display_.remove(spinner_);
        spinner_ = Obj();
    }
}

void Device::step(double nowMs) {
    // Moves one spoke every 100 ms, a full turn in 800 ms. At 250 ms the angle is 90 degrees. It
    // depends on the time alone, so uneven frames do not disturb it.
    if (spinner_) spinner_->rotation = std::fmod(std::floor(nowMs / 100.0) * 45.0, 360.0);
}

void Device::vibrate() {
    ++vibrations_;
    if (hooks.vibrate) hooks.vibrate();
}

void Device::openUrl(const std::string& url) {
    opened_.push_back(url);
    if (hooks.openUrl) hooks.openUrl(url);
}

void Device::composeMail(const std::string& subject, const std::string& body) {
    openUrl(mailtoUrl(subject, body));
}

namespace {
// A mail's line break is CR LF; a header such as the subject is one line.
std::string withLineBreaks(const std::string& text, const char* lineBreak) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // A CR LF pair counts as one break, so "a\r\nb" with a space gives "a b"; a lone CR or
            // LF is replaced as well.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += lineBreak;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

std::string mailtoUrl(const std::string& subject, const std::string& body) {
    auto encode = [](const std::string& text) {
        return percentEncode(text, [](unsigned char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '.' || c == '_' || c == '~';
        });
    };
    return "mailto:?subject=" + encode(withLineBreaks(subject, " ")) +
           "&body=" + encode(withLineBreaks(body, "\r\n"));
}

int64_t Device::clockSeconds() const {
    if (clockFixed_) return fixedClock_;
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool openWithDesktop(const std::string& url) {
    // The argument list wants writable char pointers, so the program name gets a buffer of its
    // own.
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // xdg-open hands off and exits quickly; reap it so it leaves no zombie.
    int status = 0;
    // This waits for the opener to exit, so the caller stands still until then.
    waitpid(pid, &status, 0);
    // Starting is not enough: an opener that ends by a signal or with a non-zero status also
    // counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace brimble::platform
