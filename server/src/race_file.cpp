/*
 * Checks an uploaded race file in two stages that share no state: decodeBase64 turns the sent text
 * into bytes, and raceFileProblem scans decoded text for the sample format. Both refuse at the
 * first fault. The second looks only at form, so it says nothing on whether the values make a
 * possible drive.
 */
#include "race_file.h"

#include <array>
#include <cstdint>

namespace brimble::server {

namespace {

// The longest value a race writes is an accumulated rotation such as "-123456.78".
constexpr std::size_t kMaxValueChars = 12;

constexpr std::array<std::int8_t, 256> base64Table() {
    // Characters outside the alphabet stay at -1, which the decoder takes as a refusal. Lookups
    // cast to unsigned char first, since a negative char would index before the table.
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr auto kBase64 = base64Table();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// One value of a sample: "-"? digits ("." digits)?, with at most `maxDecimals` decimals.
bool wellFormedValue(std::string_view value, int maxDecimals) {
    if (value.empty() || value.size() > kMaxValueChars) return false;
    std::size_t i = value[0] == '-' ? 1 : 0;
    const std::size_t wholeStart = i;
    while (i < value.size() && isDigit(value[i])) ++i;
    // At least one digit must stand before the point, so "-" and ".5" are refused.
    if (i == wholeStart) return false;
    if (i == value.size()) return true;
    if (value[i] != '.') return false;
    const std::size_t fractionStart = ++i;
    while (i < value.size() && isDigit(value[i])) ++i;
    const std::size_t decimals = i - fractionStart;
    // "1." fails for want of a decimal. With maxDecimals 0 no count can satisfy both bounds, so
    // "30" passes but "30.0" does not.
    return i == value.size() && decimals >= 1 && decimals <= static_cast<std::size_t>(maxDecimals);
}

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text, std::size_t maxBytes) {
    if (text.size() % 4 != 0) return std::nullopt;
    // Refuses oversized text before allocating. Padding can shorten the result by up to two bytes,
    // hence the + 2: with maxBytes 4, eight characters count as 6 and pass here, and the exact
    // size is checked after decoding.
    if (text.size() / 4 * 3 > maxBytes + 2) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=') {
                // Padding only in the last group, only in its last two places, and only at its end.
                if (!last || j < 2) return std::nullopt;
                ++padding;
                group <<= 6;
                continue;
            }
            if (padding > 0) return std::nullopt;
            const std::int8_t digit = kBase64[static_cast<unsigned char>(c)];
            if (digit < 0) return std::nullopt;
            // Four 6-bit digits build 24 bits, first digit highest. "TWE=" gives 0x4D6100, so two
            // bytes, "Ma", come out; "TWF=" gives 0x4D6140, whose low byte is not zero, and is
            // refused.
            group = group << 6 | static_cast<std::uint32_t>(digit);
        }
        // Bits below the padding must be zero, so that every text has one decoding.
        if ((padding == 1 && (group & 0xff) != 0) || (padding == 2 && (group & 0xffff) != 0)) {
            return std::nullopt;
        }
        out += static_cast<char>(group >> 16 & 0xff);
        if (padding < 2) out += static_cast<char>(group >> 8 & 0xff);
        if (padding < 1) out += static_cast<char>(group & 0xff);
    }
    if (out.size() > maxBytes) return std::nullopt;
    return out;
}

std::optional<std::string> raceFileProblem(std::string_view text) {
    if (text.size() > kMaxRaceFileBytes) return "race file too large";
    if (text.empty() || text.back() != '/') return "race file must end with /";
    const std::string_view values = text.substr(0, text.size() - 1);
    if (values.empty()) return "race file has no samples";
    // The loop below relies on this comma: every find succeeds, so start always moves forward.
    // Without it, npos + 1 would wrap to 0 and the scan would start over.
    if (values.back() != ',') return "race file must end with a comma before /";
    std::size_t count = 0;
    std::size_t start = 0;
    while (start < values.size()) {
        const std::size_t comma = values.find(',', start);
        const std::string_view value = values.substr(start, comma - start);
        // dx, dy and rotation keep two decimals; speed is cut to a whole number.
        const int maxDecimals = count % 4 == 3 ? 0 : 2;
        if (!wellFormedValue(value, maxDecimals)) return "race file holds a malformed value";
        ++count;
        start = comma + 1;
    }
    // "1.5,-2,0,30,/" counts four values and passes; a file cut off within a sample leaves a
    // remainder.
    if (count % 4 != 0) return "race file samples must have four values";
    return std::nullopt;
}

}  // namespace brimble::server
