// Form bodies and query strings read exactly as the game writes them: the raw text is cut at
// "&" and each piece at its first "=", and nothing is URL-decoded, so "A+B%41" stays "A+B%41".
// Fields are looked up by name (names are case-sensitive); a piece without "=" or a name that
// comes twice makes the whole body malformed, since no reading of it would be the game's.
// Also the strict number readers every endpoint uses for its numeric fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimble::server {

struct FormField {
    std::string_view name;
    std::string_view value;
};

class Form {
  public:
    // Empty optional when malformed; `why` then says what is wrong in a few words.
    static std::optional<Form> parse(std::string_view text, std::string& why);

    std::optional<std::string_view> get(std::string_view name) const;

  private:
    std::vector<FormField> fields_;
};

// Plain decimal digits only (no sign, no spaces), at most `maxDigits` of them.
std::optional<std::int64_t> parseWhole(std::string_view text, int maxDigits = 18);

// Seconds with at most one decimal ("83.4", "90", "90.0") as whole tenths of a second.
std::optional<int> parseTenths(std::string_view text);

// Tenths of a second as the game writes seconds: 834 -> "83.4", 900 -> "90".
std::string formatTenths(int tenths);

}  // namespace brimble::server
