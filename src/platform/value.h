// A value the game stores or hands between screens: a boolean, a number or a text.
// Profile values and the online hand-off values can hold either a number or a text, and
// their readers take the numeric value, so reading "as a number" lives here.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace brimble::platform {

class Value {
  public:
    Value() : v_(0.0) {}
    Value(bool b) : v_(b) {}
    Value(double d) : v_(d) {}
    Value(int i) : v_(static_cast<double>(i)) {}
    Value(long long i) : v_(static_cast<double>(i)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s)) {}

    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isNumber() const { return std::holds_alternative<double>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }

    // Exact accessors: asserting on the wrong kind is a programming error.
    bool boolean() const;
    double number() const;
    const std::string& text() const;

    // The numeric reading: a number as it is, a text when the whole text (spaces around it
    // allowed) is a decimal number, otherwise nothing. Booleans have no numeric reading.
    std::optional<double> toNumber() const;
    double numberOr(double fallback) const { return toNumber().value_or(fallback); }

    bool operator==(const Value&) const = default;

  private:
    std::variant<bool, double, std::string> v_;
};

// Parses a whole text as a decimal number (as a scripting language's tonumber would for
// decimal input): leading and trailing white space allowed, nothing else.
std::optional<double> parseNumber(const std::string& text);

}  // namespace brimble::platform
