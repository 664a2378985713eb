// Reading the player profile. A numeric key becomes an index, a level, a count or a time, so
// every one of them has its reading default and range here, in one table: a value outside its
// range, a fraction where a whole number is meant, or a value with no numeric reading is read
// as the default, as a missing key is. What is stored stays as it is; only the reading changes.
//
// The profile also holds at most so many keys the game does not know (a later version's keys
// are kept); beyond that they are dropped when the box is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/savebox.h"
#include "platform/value.h"

namespace brimble::shell {

struct ProfileNumberRule {
    double fallback;  // a missing or unusable value reads as this
    double min, max;
    // 0: any number in range; otherwise the values min, min + step, ... (1: whole numbers).
    double step;
};

// The rule of a numeric profile key, null for the keys that hold no number (switches, texts)
// and for keys the game does not know.
const ProfileNumberRule* profileNumberRule(const std::string& key);

// The one reading of a profile value as a number under a rule.
double readProfileNumber(const std::optional<platform::Value>& stored,
                         const ProfileNumberRule& rule);

// True for every key start-up writes: the game's own keys.
bool knownProfileKey(const std::string& key);

// What the profile keeps of the keys the game does not know.
constexpr size_t kMaxUnknownProfileKeys = 1000;
constexpr size_t kMaxUnknownProfileBytes = 1 << 20;
const platform::LoadLimits& profileLoadLimits();

}  // namespace brimble::shell
