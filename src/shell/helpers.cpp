/*
 * Formats numbers, groups digits, splits times and cuts up separated text, keeping no state
 * between calls. A number given to commas goes through numText and ends in the text version, where
 * the grouping is done; the Value versions only unpack their argument and pass it on. splitFields
 * stands apart from the rest.
 */
#include "shell/helpers.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

namespace brimble::shell {

using brimble::platform::Value;

std::string numText(double number) {
    // to_chars in general form with a precision is printf's "%.14g" without its dependence on
    // the C locale, so a locale change can never turn "15.3" into "15,3". Negative zero stays
    // "-0", as %.14g writes it.
    char buf[32];
    // The longest result has 21 characters, as in "-1.2345678901234e-308", so 32 leave room.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::general, 14);
    assert(ec == std::errc() && "numText buffer too small for a %.14g number: enlarge it");
    return std::string(buf, end);
}

std::string commas(const std::string& text) {
    size_t digitsBegin = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    size_t digitsEnd = digitsBegin;
    while (digitsEnd < text.size() && text[digitsEnd] >= '0' && text[digitsEnd] <= '9') ++digitsEnd;

    std::string out = text.substr(0, digitsBegin);
    size_t count = digitsEnd - digitsBegin;
    // The first group takes what is left over after threes: "1234567" has 7 digits, so lead is 1
    // and the result "1,234,567". With 6 digits lead is 3; with none the text comes back
    // unchanged.
    size_t lead = count % 3 == 0 ? std::min<size_t>(count, 3) : count % 3;
    out.append(text, digitsBegin, lead);
    for (size_t i = digitsBegin + lead; i < digitsEnd; i += 3) {
        out += ',';
        out.append(text, i, 3);
    }
    out.append(text, digitsEnd, std::string::npos);
    return out;
}

std::string commas(double number) {
    return commas(numText(number));
}

std::string commas(const Value& value) {
    if (value.isNumber()) return commas(value.number());
    if (value.isText()) return commas(value.text());
    assert(false && "commas takes a number or a text: turn the boolean into text first");
    return {};
}

WrapTime wrap_time(double time) {
    // 90061.5 seconds hold 1501 whole minutes, 25 whole hours and 1 day, which leaves 1 day, 1
    // hour, 1 minute and 1.5 seconds. Cutting toward zero makes -90 into -1 minute and -30
    // seconds.
    double totalMinutes = std::trunc(time / 60);
    double totalHours = std::trunc(totalMinutes / 60);
    double days = std::trunc(totalHours / 24);
    return {
        .days = days,
        .hours = totalHours - 24 * days,
        .minutes = totalMinutes - 60 * totalHours,
        .seconds = time - 60 * totalMinutes,
    };
}

WrapTime wrap_time(const Value& time) {
    assert(!time.isBool() && "wrap_time takes seconds as a number or numeric text, not a boolean");
    return wrap_time(time.numberOr(0));
}

std::vector<std::string> splitFields(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t pos = 0;
    for (size_t at; (at = text.find(separator, pos)) != std::string::npos; pos = at + 1) {
        // Only a leading separator's empty piece is dropped; empty middles are real fields.
        if (pos == 0 && at == 0) continue;
        pieces.push_back(text.substr(pos, at - pos));
    }
    // A final separator leaves pos at the text's end, so ",a,,b," gives "a", "" and "b".
    if (pos < text.size()) pieces.push_back(text.substr(pos));
    return pieces;
}

}  // namespace brimble::shell
