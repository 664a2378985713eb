/*
 * Reads the one value a variant holds, either exactly as its stored kind or as a number, where
 * toNumber hands text on to the strict parser parseNumber.
 */
#include "platform/value.h"

#include <cassert>
#include <cctype>
#include <cstdlib>

namespace brimble::platform {

// In a build without asserts a wrong kind still stops here: std::get throws
// std::bad_variant_access.
bool Value::boolean() const {
    assert(isBool() && "Value::boolean on a non-boolean: check isBool first");
    return std::get<bool>(v_);
}

double Value::number() const {
    assert(isNumber() && "Value::number on a non-number: use toNumber for mixed values");
    return std::get<double>(v_);
}

const std::string& Value::text() const {
    assert(isText() && "Value::text on a non-text: check isText first");
    return std::get<std::string>(v_);
}

std::optional<double> Value::toNumber() const {
    if (isNumber()) return std::get<double>(v_);
    if (isText()) return parseNumber(std::get<std::string>(v_));
    return std::nullopt;
}

std::optional<double> parseNumber(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    // Without this, blank text would pass the end check below and read as 0.
    if (b == e) return std::nullopt;
    std::string core = text.substr(b, e - b);
    // strtod also takes hex floats, "inf" and "nan"; a decimal reading takes none of them.
    for (char c : core) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
              c == 'e' || c == 'E'))
            return std::nullopt;
    }
    char* end = nullptr;
    double d = std::strtod(core.c_str(), &end);
    // The character test lets shapes such as "1-2" through; strtod stops after the 1, so the end
    // falls short and the text is refused.
    if (end != core.c_str() + core.size()) return std::nullopt;
    return d;
}

}  // namespace brimble::platform
