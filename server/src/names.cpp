#include "names.h"

#include <wctype.h>

#include <cstdint>
#include <vector>

namespace brimble::server {

namespace {

constexpr std::string_view kCleanedChars = "',/\"&";

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
std::optional<std::vector<char32_t>> decodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t point = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1, point = lead;
        } else if ((lead & 0xe0) == 0xc0) {
            length = 2, point = lead & 0x1f, least = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3, point = lead & 0x0f, least = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4, point = lead & 0x07, least = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + length > text.size()) return std::nullopt;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return std::nullopt;
            point = point << 6 | (next & 0x3f);
        }
        if (point < least || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
            return std::nullopt;
        }
        out.push_back(point);
        i += length;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xc0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xe0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (point & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (point & 0x3f));
    }
}

// Control characters, line and paragraph separators, and the direction overrides that would let
// a name rearrange the text shown around it.
bool forbidden(char32_t point) {
    return point < 0x20 || (point >= 0x7f && point <= 0x9f) || point == 0x2028 || point == 0x2029 ||
           (point >= 0x200e && point <= 0x200f) || (point >= 0x202a && point <= 0x202e) ||
           (point >= 0x2066 && point <= 0x2069) || point == 0xfeff;
}

}  // namespace

// C.UTF-8 is built into glibc, so this never depends on locales installed on the host; should it
// still fail, names fold ASCII letters only.
NameRules::NameRules() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {}

NameRules::~NameRules() {
    if (utf8_ != static_cast<locale_t>(0)) freelocale(utf8_);
}

std::optional<std::string> NameRules::problem(std::string_view name) const {
    if (name.empty()) return "name is empty";
    const auto points = decodeUtf8(name);
    if (!points) return "name is not UTF-8";
    if (points->size() > kMaxNameChars) return "name is too long";
    bool visible = false;
    for (char32_t point : *points) {
        if (forbidden(point)) return "name holds a control character";
        if (point < 0x80 &&
            kCleanedChars.find(static_cast<char>(point)) != std::string_view::npos) {
            return "name holds a character the game removes";
        }
        if (point != ' ' && point != 0xa0 && point != 0x3000) visible = true;
    }
    if (!visible) return "name is only spaces";
    return std::nullopt;
}

std::string NameRules::key(std::string_view name) const {
    std::string out;
    const auto points = decodeUtf8(name);
    if (!points) return out;
    for (char32_t point : *points) {
        if (utf8_ != static_cast<locale_t>(0)) {
            point = static_cast<char32_t>(towlower_l(static_cast<wint_t>(point), utf8_));
        } else if (point >= 'A' && point <= 'Z') {
            point += 'a' - 'A';
        }
        appendUtf8(out, point);
    }
    return out;
}

}  // namespace brimble::server
