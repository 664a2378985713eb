/*
 * Plays the user's part on a platform: it queues touches, keys and text, then runs frames so that
 * they take effect. Objects are looked up by walking the display tree, and their world transform
 * gives the point to tap. Screenshots go through one renderer that is made on first use, and the
 * written file is read back before success is reported. runScript reads a text line by line and
 * maps its verbs onto these same methods or onto registered actions, stopping at the first error.
 */
#include "platform/driver.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/renderer.h"

namespace brimble::platform {

namespace {

// The keys the game reacts to or passes on: the hardware names, then the desktop names as SDL
// gives them. Anything else would reach no listener, so a script naming it is mistaken.
constexpr std::array<std::string_view, 18> kScriptKeys = {
    "back",   "menu",        "volumeUp", "volumeDown", "escape", "backspace",
    "return", "application", "volumeup", "volumedown", "left",   "right",
    "up",     "a",           "d",        "space",      "p",      "v"};
// A script runs in a test or a capture; an hour is far beyond any of them, so a larger wait
// is a typing slip that would otherwise hang the run.
constexpr double kMaxWaitMs = 3600000;
// A screenshot side beyond this is a typing slip: the software renderer would allocate it whole.
constexpr int kMaxShotSide = 4096;

// A script error names its line; a line longer than this is shown cut, as a slip can be huge.
constexpr size_t kShownLine = 80;

std::string shownLine(const std::string& line) {
    if (line.size() <= kShownLine) return line;
    // A longer line keeps at most 80 bytes. If a two-byte character sits at bytes 79 and 80, the
    // cut steps back to 79 and drops the character whole.
    size_t cut = kShownLine;
    // Never in the middle of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    return line.substr(0, cut) + "...";
}

bool knownKey(std::string_view name) {
    return std::find(kScriptKeys.begin(), kScriptKeys.end(), name) != kScriptKeys.end();
}

std::string lowerCase(std::string s) {
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which bytes above 127 can be.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Why a script's key name is refused, empty when it is known.
std::string keyProblem(const std::string& name) {
    if (knownKey(name)) return {};
    // A slip in case gets a direct hint: "Back" is answered with "back". The exact match comes
    // first because "volumeUp" is itself a valid name with a capital.
    if (std::string lower = lowerCase(name); knownKey(lower))
        return "key names are lower case: " + lower;
    std::string known;
    // The refusal lists the accepted names, taken from the same table that knownKey searches.
    for (std::string_view k : kScriptKeys) known += (known.empty() ? "" : ", ") + std::string(k);
    return "unknown key \"" + shownLine(name) + "\" (known: " + known + ")";
}

// A PNG file that ends as a PNG ends: the signature first and the IEND chunk last.
bool wholePng(const std::filesystem::path& file) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static constexpr unsigned char kEnd[12] = {0,   0,   0,    0,    'I',  'E',
                                               'N', 'D', 0xae, 0x42, 0x60, 0x82};
    std::ifstream in(file, std::ios::binary);
    char head[8], tail[12];
    // A file shorter than the signature fails the read and counts as not whole.
    if (!in.read(head, sizeof head) || std::memcmp(head, kSignature, sizeof head) != 0)
        return false;
    // Reads the last 12 bytes, counted from the end; a file too short for that fails here. The
    // part between head and tail is not checked.
    if (!in.seekg(-static_cast<std::streamoff>(sizeof tail), std::ios::end) ||
        !in.read(tail, sizeof tail))
        return false;
    return std::memcmp(tail, kEnd, sizeof tail) == 0;
}

}  // namespace

Driver::Driver(Platform& platform) : p_(platform) {}
Driver::~Driver() = default;

void Driver::frames(int n) {
    // Zero or a negative count runs no frame.
    for (int i = 0; i < n; ++i) p_.frame();
}

void Driver::waitMs(double ms) {
    // The small allowance keeps rounding in the summed frame times from costing one frame more.
    // Waiting ends at the first frame that reaches the deadline, so it can overshoot by part of a
    // frame, and a wait of 0 runs none.
    double until = p_.timeline.now() + ms - 1e-6;
    while (p_.timeline.now() < until) p_.frame();
}

// Both phases are queued before the single frame, so press and release arrive together. Use touch
// to hold a finger down across frames.
void Driver::tap(double x, double y) {
    p_.input.pushTouch(0, Phase::Began, x, y);
    p_.input.pushTouch(0, Phase::Ended, x, y);
    p_.frame();
}

// Sends one phase and runs one frame. A drag is a series of calls with the same finger: began, any
// number of moved, then ended.
void Driver::touch(double x, double y, Phase phase, int finger) {
    p_.input.pushTouch(finger, phase, x, y);
    p_.frame();
}

// Taps the screen point at the object's position, so whatever takes hits there gets the tap, which
// may be another object. True means the tap was sent, not that obj received it.
bool Driver::tapOn(Obj obj) {
    if (!obj.alive()) return false;
    double x, y;
    screenPos(obj, x, y);
    tap(x, y);
    return true;
}

void Driver::key(const std::string& name, bool down) {
    p_.input.pushKey(name, down);
    p_.frame();
}

void Driver::press(const std::string& name) {
    // Down and up share one frame, whereas two calls of key would spend a frame on each.
    p_.input.pushKey(name, true);
    p_.input.pushKey(name, false);
    p_.frame();
}

bool Driver::typeText(const std::string& utf8) {
    // Without a focused field nothing is typed and no frame runs.
    if (!p_.fields.focused()) return false;
    p_.fields.typeText(utf8);
    p_.frame();
    return true;
}

void Driver::screenPos(Obj obj, double& x, double& y) const {
    // The object's own origin maps to the translation part: a child at x 10 in a group at x 100
    // with scale 2 ends up at 120.
    Affine m = p_.display.worldTransform(obj.handle());
    x = m.tx;
    y = m.ty;
}

Obj Driver::find(Obj root, const std::function<bool(const Node&)>& pred) const {
    Display& d = p_.display;
    // A dead or empty root converts to false, and the search then covers the whole stage.
    Handle start = root ? root.handle() : d.stage().handle();
    Handle found;
    d.walk(start, [&](const Node& n, int) {
        // The walk cannot be stopped early, so the test on found keeps the first match and spares
        // later calls of pred. First means drawing order: a parent before its children, lower
        // siblings before higher ones.
        if (found.gen == 0 && pred(n)) found = n.self;
    });
    return found.gen ? Obj(&d, found) : Obj();
}

Obj Driver::findByImage(const std::string& image, Obj root) const {
    return find(root, [&](const Node& n) {
        // Sprites match by their sheet's picture, which newSprite copies into image.
        return (n.kind == Kind::Image || n.kind == Kind::Sprite) && n.image == image;
    });
}

Obj Driver::findByText(const std::string& text, Obj root) const {
    return find(root, [&](const Node& n) { return n.kind == Kind::Text && n.text == text; });
}

Obj Driver::findByName(const std::string& myName, Obj root) const {
    return find(root, [&](const Node& n) { return n.myName == myName; });
}

std::vector<Obj> Driver::all(Obj root) const {
    std::vector<Obj> out;
    Display& d = p_.display;
    d.walk(root ? root.handle() : d.stage().handle(),
           [&](const Node& n, int) { out.emplace_back(&d, n.self); });
    return out;
}

std::string Driver::dump(Obj root) const {
    // Indexed by the value of Kind, so the names must stay in the order of that enum.
    static const char* kinds[] = {"group", "image", "rect", "text", "sprite"};
    std::ostringstream out;
    Display& d = p_.display;
    d.walk(root ? root.handle() : d.stage().handle(), [&](const Node& n, int depth) {
        // Two spaces per level show the nesting; the root stands at the margin. Positions are
        // relative to the parent, not to the screen.
        out << std::string(static_cast<size_t>(depth) * 2, ' ') << kinds[static_cast<int>(n.kind)];
        if (!n.image.empty()) out << " " << n.image;
        if (n.kind == Kind::Text) out << " \"" << n.text << "\"";
        if (!n.myName.empty()) out << " myName=" << n.myName;
        out << " at " << n.x << "," << n.y << " alpha " << n.alpha << "\n";
    });
    return out.str();
}

bool Driver::screenshot(const std::filesystem::path& file, int width, int height) {
    // Made at the first screenshot and kept for the later ones.
    if (!shooter_) shooter_ = std::make_unique<PngShooter>(p_.fonts, p_.config().assetDir);
    if (!shooter_->shoot(p_.display, p_.display.stage().handle(), file, width, height))
        return false;
    // The PNG encoder does not see a write the disk refused (a full disk, /dev/full): what
    // reached the file is read back, and a picture that is not there whole is a failure.
    if (wholePng(file)) return true;
    std::error_code ec;
    // Only a regular file is deleted, so a device given as the target stays. The error code
    // variants keep a failed check or removal from throwing.
    if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
    return false;
}

bool Driver::runScript(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Reads line and lineNo at the time of the call, so the message names the current line. It
    // returns false so that each error can end the script in one statement.
    auto fail = [&](const std::string& why) {
        error = "script line " + std::to_string(lineNo) + ": " + why + ": " + shownLine(line);
        return false;
    };
    while (std::getline(in, line)) {
        // Blank lines and comments count too, so the number matches the script as an editor shows
        // it.
        ++lineNo;
        std::istringstream words(line);
        std::string verb;
        // Only the first character is tested, so "#note" is a comment as well as "# note".
        if (!(words >> verb) || verb[0] == '#') continue;
        std::string extra;
        if (verb == "wait") {
            double ms;
            // Reading one more word must fail: "wait 10 20" is refused instead of having its tail
            // ignored. The other verbs with a fixed form check the same way.
            if (!(words >> ms) || ms < 0 || (words >> extra)) return fail("expected: wait MS");
            // Written as a negated comparison so that a value that is not a number would be
            // refused too.
            if (!(ms <= kMaxWaitMs))
                return fail("wait is at most " + std::to_string(static_cast<long>(kMaxWaitMs)) +
                            " ms (an hour)");
            waitMs(ms);
        } else if (verb == "tap") {
            double x, y;
            if (!(words >> x >> y) || (words >> extra)) return fail("expected: tap X Y");
            tap(x, y);
        } else if (verb == "touch") {
            double x, y;
            std::string phase;
            if (!(words >> x >> y >> phase) || (words >> extra))
                return fail("expected: touch X Y began|moved|ended");
            Phase ph;
            if (phase == "began")
                ph = Phase::Began;
            else if (phase == "moved")
                ph = Phase::Moved;
            else if (phase == "ended")
                ph = Phase::Ended;
            else
                return fail("touch phase must be began, moved or ended");
            touch(x, y, ph);
        } else if (verb == "key") {
            std::string name, phase;
            if (!(words >> name >> phase) || (words >> extra) || (phase != "down" && phase != "up"))
                return fail("expected: key NAME down|up");
            // Checked before anything is queued, so a misspelt key stops the script instead of
            // passing without effect.
            if (std::string why = keyProblem(name); !why.empty()) return fail(why);
            key(name, phase == "down");
        } else if (verb == "text") {
            // Takes the rest of the raw line after one separator, because reading by words would
            // lose the spacing: "text a  b" types "a  b" with both spaces. Only blanks can precede
            // the verb, so the first match is the verb itself.
            size_t at = line.find("text") + 4;
            std::string typed = at < line.size() ? line.substr(at + 1) : std::string();
            if (!typeText(typed)) return fail("text: no field has focus");
        } else if (verb == "screenshot") {
            std::string file;
            if (!(words >> file)) return fail("expected: screenshot FILE [WIDTH HEIGHT]");
            int width = 960, height = 640;
            // The size is optional. When the line ends after the file name the read fails at its
            // end and 960 x 640 stands, twice the logical screen each way; a word that is no
            // number is an error.
            if (words >> width) {
                if (!(words >> height) || (words >> extra) || width <= 0 || height <= 0 ||
                    width > kMaxShotSide || height > kMaxShotSide)
                    return fail("expected: screenshot FILE [WIDTH HEIGHT], sides 1 to " +
                                std::to_string(kMaxShotSide) + " pixels");
            } else if (!words.eof()) {
                return fail("expected: screenshot FILE [WIDTH HEIGHT]");
            }
            if (!screenshot(file, width, height)) return fail("could not write the screenshot");
        } else if (auto it = actions_.find(verb); it != actions_.end()) {
            // Registered actions are looked up after the built-in verbs, so one named like a
            // built-in is not reached. The action gets the remaining words and explains a refusal
            // through why.
            std::vector<std::string> args;
            for (std::string w; words >> w;) args.push_back(w);
            std::string why;
            if (!it->second(args, why)) return fail(why);
        } else {
            return fail("unknown action (wait, tap, touch, key, text, screenshot)");
        }
        // Once the game asks to quit, the remaining lines are skipped and the script still counts
        // as successful.
        if (p_.device.quitRequested()) break;
    }
    return true;
}

}  // namespace brimble::platform
