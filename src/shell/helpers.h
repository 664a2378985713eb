// Helpers every screen and the race share.
//
// numText is the one way a number becomes text anywhere in the game (shown or sent): the
// shortest decimal form with at most 14 significant digits, whole values without a point,
// the exponent form only for exponents below -4 or from 14 on (printf's "%.14g").
// commas groups the whole digits of a number or text by thousands; wrap_time splits seconds
// into days, hours, minutes and seconds; splitFields cuts a text at a one-character separator,
// dropping only an empty first piece and never adding an empty last one.
#pragma once

#include <string>
#include <vector>

#include "platform/value.h"

namespace brimble::shell {

std::string numText(double number);

// Groups the run of digits after an optional sign; the fraction, an exponent or any other
// characters after that run stay as they are ("1000.5" -> "1,000.5", "abc" -> "abc").
// A boolean has no text form here: passing one is a programming error.
std::string commas(const brimble::platform::Value& value);
std::string commas(double number);
std::string commas(const std::string& text);

struct WrapTime {
    double days = 0;
    double hours = 0;
    double minutes = 0;
    double seconds = 0;  // keeps the fraction of the time
};

WrapTime wrap_time(double seconds);
// A numeric text is read as its number. A text without a numeric reading (a bad server
// reply, say) gives all zeros rather than stopping the screen; a boolean is a programming error.
WrapTime wrap_time(const brimble::platform::Value& seconds);

// Pieces in input order; empty pieces in the middle are kept. The separator is a plain
// character, never a pattern.
std::vector<std::string> splitFields(const std::string& text, char separator);

}  // namespace brimble::shell
