// User names. A name is valid UTF-8 of 1 to kMaxNameChars characters with at least one that is
// not a space, no control or direction-override character, and none of the characters the game
// cleans out of a typed name (' , / " &), since a list reply could not carry them. Names are
// unique ignoring case: two names clash when their keys (the name with every letter lowered by
// full Unicode case mapping) are equal. Searches go by the same key.
#pragma once

#include <locale.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brimble::server {

inline constexpr std::size_t kMaxNameChars = 20;

class NameRules {
  public:
    NameRules();
    ~NameRules();
    NameRules(const NameRules&) = delete;
    NameRules& operator=(const NameRules&) = delete;

    // Empty when `name` may be an account's name; otherwise the reason, in a few words.
    std::optional<std::string> problem(std::string_view name) const;

    // The case-folded key of a valid name.
    std::string key(std::string_view name) const;

  private:
    locale_t utf8_;
};

}  // namespace brimble::server
