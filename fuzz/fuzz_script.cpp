// Headless scripts: the input is a script file, run by the real script runner on a fresh game
// as `brimble --headless --script FILE` runs it (start-up, then the script's lines against the
// menus, the race and the online screens, which find no server). The runner either runs the
// whole script or stops at a line it names.
//
// Every screenshot is pointed at a file of the harness's own, and inputs whose waits go beyond
// a short session are left out: they would only cost time.
#include <algorithm>
#include <sstream>

#include "headless.h"
#include "platform/value.h"
#include "race/computerplayer.h"

namespace {

using namespace brimble;

// Game time a script may ask for in waits and drives, in ms: longer sessions add nothing the
// fuzzer could not reach with a short one.
constexpr double kBudgetMs = 30000;

bool worthRunning(const std::string& text) {
    std::istringstream in(text);
    double total = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "wait") {
            double ms = 0;
            if (words >> ms) total += ms;
        } else if (verb == "drive") {
            double seconds = 0;
            if (!(words >> seconds)) seconds = kBudgetMs / 1000;  // the most the drive runs
            total += std::min(seconds, kBudgetMs / 1000) * 1000;
        }
        if (!(total <= kBudgetMs)) return false;
    }
    return true;
}

// The script with the file of every screenshot line replaced by `shot`; the rest of each
// line, and every other line, as it was.
std::string ownShots(const std::string& text, const std::string& shot) {
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        size_t v = 0;
        while (v < line.size() && space(line[v])) ++v;
        size_t ve = v;
        while (ve < line.size() && !space(line[ve])) ++ve;
        if (line.compare(v, ve - v, "screenshot") == 0) {
            size_t f = ve;
            while (f < line.size() && space(line[f])) ++f;
            size_t fe = f;
            while (fe < line.size() && !space(line[fe])) ++fe;
            if (fe > f) line.replace(f, fe - f, shot);
        }
        out += line;
        if (end < text.size()) out += '\n';
        at = end + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzz::asText(data, size);
    if (!worthRunning(input)) return 0;
    const std::string text = ownShots(input, (fuzz::freshFolder("shots") / "shot.png").string());

    fuzz::HeadlessGame hg(fuzz::freshFolder("data"), fuzz::offlineSettings());
    hg.start();
    // The command line's own action, as `brimble` adds it: the computer driver takes the
    // player's keys until the race on show has ended, for at most SECONDS (default 600, at most
    // an hour; the budget above keeps the harness's sessions shorter).
    hg.driver.addAction("drive", [&hg](const std::vector<std::string>& args, std::string& why) {
        std::optional<double> seconds = 600;
        if (args.size() == 1) seconds = platform::parseNumber(args[0]);
        if (args.size() > 1 || !seconds || !(*seconds > 0 && *seconds <= 3600)) {
            why = "expected: drive [SECONDS]";
            return false;
        }
        race::driveRaceToEnd(hg.pf, static_cast<int>(std::min(*seconds, kBudgetMs / 1000) * 30));
        return true;
    });
    std::string error;
    if (!hg.driver.runScript(text, error)) fuzz::check(error.rfind("script line ", 0) == 0);
    return 0;
}
