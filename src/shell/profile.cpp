#include "shell/profile.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "shell/startup.h"

namespace brimble::shell {

namespace {

constexpr double kNoLapTime = 100000;
constexpr double kNoRaceTime = 1000000;
// Coins, counts and account numbers: whole numbers a double still holds exactly.
constexpr double kMostWhole = 9007199254740992.0;  // 2^53

struct NumberFamily {
    const char* name;
    int count;  // 0: the name is the key itself; n: the keys name1 .. name<n>
    ProfileNumberRule rule;
};

// The defaults are what the screens and the race read for a missing key (start-up writes its
// own first-start values, such as 1000 coins or a random paint job, through its rows).
constexpr ProfileNumberRule kLevel{1, 1, 5, 1};
constexpr ProfileNumberRule kCount{0, 0, kMostWhole, 1};
constexpr ProfileNumberRule kLapTime{kNoLapTime, 0, kNoLapTime, 0};
constexpr ProfileNumberRule kRaceTime{kNoRaceTime, 0, kNoRaceTime, 0};
// The screens offer 3, 5 and 7 and show any other count as none chosen, and a race of that
// many laps still runs; only a count that is no count at all is refused.
constexpr ProfileNumberRule kLaps{5, 1, 99, 1};

constexpr NumberFamily kNumberFamilies[] = {
    {"PaintJob", 9, kLevel},        {"FastestLap", 8, kLapTime},
    {"Stats", 4, kCount},           {"StatsMulti", 2, kCount},
    {"MyTimesC", 8, kRaceTime},     {"MyTimesB", 8, kRaceTime},
    {"MyTimesA", 8, kRaceTime},     {"OnlineTimesC", 8, kRaceTime},
    {"OnlineTimesB", 8, kRaceTime}, {"OnlineTimesA", 8, kRaceTime},
    {"Engines", 0, kLevel},         {"Tyress", 0, kLevel},
    {"Coins", 0, kCount},           {"Nitro", 0, kLevel},
    {"Tyres", 0, kLevel},           {"Engine", 0, kLevel},
    {"Session", 0, {1, 1, 4, 1}},   {"CurrentTrack", 0, {1, 1, 8, 1}},
    {"NumLaps", 0, kLaps},          {"NumLapsMulti", 0, kLaps},
    {"UserID", 0, kCount},          {"CurrentKart", 0, {1, 1, 9, 1}},
};

const std::unordered_map<std::string, ProfileNumberRule>& numberRules() {
    static const auto rules = [] {
        std::unordered_map<std::string, ProfileNumberRule> out;
        for (const NumberFamily& f : kNumberFamilies) {
            if (f.count == 0) out.emplace(f.name, f.rule);
            for (int i = 1; i <= f.count; ++i) out.emplace(f.name + std::to_string(i), f.rule);
        }
        return out;
    }();
    return rules;
}

bool fits(double v, const ProfileNumberRule& rule) {
    // NaN fails every comparison, and an infinity lies beyond every range.
    if (!(v >= rule.min && v <= rule.max)) return false;
    return rule.step == 0 || std::fmod(v - rule.min, rule.step) == 0;
}

}  // namespace

const ProfileNumberRule* profileNumberRule(const std::string& key) {
    const auto& rules = numberRules();
    auto it = rules.find(key);
    return it == rules.end() ? nullptr : &it->second;
}

double readProfileNumber(const std::optional<platform::Value>& stored,
                         const ProfileNumberRule& rule) {
    if (!stored) return rule.fallback;
    auto v = stored->toNumber();
    return v && fits(*v, rule) ? *v : rule.fallback;
}

bool knownProfileKey(const std::string& key) {
    static const auto known = [] {
        std::unordered_set<std::string> out;
        for (const ProfileRow& row : profileRows())
            for (const ProfileDefault& d : row.keys) out.insert(d.key);
        return out;
    }();
    return known.count(key) != 0;
}

const platform::LoadLimits& profileLoadLimits() {
    static const platform::LoadLimits limits{.known = knownProfileKey,
                                             .maxUnknownKeys = kMaxUnknownProfileKeys,
                                             .maxUnknownBytes = kMaxUnknownProfileBytes};
    return limits;
}

}  // namespace brimble::shell
