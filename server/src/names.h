// User names. A name is taken in its NFC form, which is also the form stored and listed: valid
// UTF-8 of 1 to kMaxNameChars characters (counted in NFC) that shows at least one visible
// character, neither starts nor ends with a space, and holds no control character, no
// bidirectional control and none of the characters the game cleans out of a typed name
// (' , / " &), since a list reply could not carry them.
//
// Two names clash when they look alike: their keys are equal. The key is the confusable skeleton
// of Unicode TS #39, as ICU's spoof checker computes it, taken between two NFKC case foldings:
// the first makes case, width and compatibility forms (ＳＰＥＥＤＹ, ﬁ) and invisible characters
// vanish, which ICU's confusable data alone does not; the last folds the skeleton's prototypes,
// which may be capitals (0 becomes O). Searches go by the same key. Keys depend on ICU's data, so
// keyRule() names the rule and the ICU build that made them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct USpoofChecker;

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

    // The form a name is kept and shown in (NFC); text that is not UTF-8 comes back unchanged.
    std::string stored(std::string_view name) const;

    // The look-alike key of a name; never empty for a valid name, and never holding a control
    // character, so the store can make keys no name can reach.
    std::string key(std::string_view name) const;

    // Changes whenever key() could give another key for the same name.
    std::string keyRule() const;

  private:
    struct SpoofCloser {
        void operator()(USpoofChecker* checker) const;
    };
    std::unique_ptr<USpoofChecker, SpoofCloser> spoof_;
};

}  // namespace brimble::server
