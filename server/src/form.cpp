/*
 * Cuts a raw form body or query into name and value views, and turns numeric text into integers
 * and back. Form::parse builds the Form that get then searches, and parseTenths leans on
 * parseWhole for its whole seconds. Input that breaks a rule comes back as an empty optional.
 */
#include "form.h"

namespace brimble::server {

namespace {

// No endpoint has more than ten fields; a body of thousands of pieces is an attack, not a game.
constexpr std::size_t kMaxFields = 32;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// The fields are views into `text`, so its buffer must outlive the Form.
std::optional<Form> Form::parse(std::string_view text, std::string& why) {
    Form form;
    std::size_t start = 0;
    // With `<=`, an empty text or a trailing "&" still yields one empty piece, which is refused as
    // malformed.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            why = "malformed form field";
            return std::nullopt;
        }
        const FormField field{.name = piece.substr(0, equals), .value = piece.substr(equals + 1)};
        if (form.get(field.name)) {
            why = "field given twice";
            return std::nullopt;
        }
        if (form.fields_.size() == kMaxFields) {
            why = "too many fields";
            return std::nullopt;
        }
        form.fields_.push_back(field);
        start = end + 1;
    }
    return form;
}

std::optional<std::string_view> Form::get(std::string_view name) const {
    for (const FormField& field : fields_) {
        if (field.name == name) return field.value;
    }
    return std::nullopt;
}

// Eighteen digits at most always fit in int64_t; a larger `maxDigits` refuses every text. Leading
// zeros pass: "007" is 7.
std::optional<std::int64_t> parseWhole(std::string_view text, int maxDigits) {
    if (text.empty() || text.size() > static_cast<std::size_t>(maxDigits) || maxDigits > 18) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> parseTenths(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const auto seconds = parseWhole(whole, 6);
    if (!seconds) return std::nullopt;
    // Six digits at most keep this within int. "83.4" gives 830 + 4 = 834, while "83." and ".5"
    // are refused.
    int tenths = static_cast<int>(*seconds) * 10;
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        if (fraction.size() != 1 || !isDigit(fraction[0])) return std::nullopt;
        tenths += fraction[0] - '0';
    }
    return tenths;
}

// Expects 0 or more, since a negative remainder would not map to a digit.
std::string formatTenths(int tenths) {
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        text += '.';
        text += static_cast<char>('0' + tenths % 10);
    }
    return text;
}

}  // namespace brimble::server
