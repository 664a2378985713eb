#include "names.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace brimble::server {

namespace {

constexpr std::string_view kCleanedChars = "',/\"&";
constexpr char32_t kBrailleBlank = 0x2800;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. ICU would quietly
// replace what is broken, so the check comes first.
bool validUtf8(std::string_view text) {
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
            return false;
        }
        if (i + length > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            point = point << 6 | (next & 0x3f);
        }
        if (point < least || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
            return false;
        }
        i += length;
    }
    return true;
}

// ICU's normalisation data is built into the library, so these never fail on a working install;
// without them no name could be judged, and the server must not run.
const icu::Normalizer2& normalizer(const icu::Normalizer2* (*instance)(UErrorCode&)) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* found = instance(status);
    if (U_FAILURE(status) || !found) {
        std::fprintf(stderr, "brimble-server: ICU has no normalisation data\n");
        std::abort();
    }
    return *found;
}

const icu::Normalizer2& nfc() {
    static const icu::Normalizer2& instance = normalizer(&icu::Normalizer2::getNFCInstance);
    return instance;
}

const icu::Normalizer2& nfkcCasefold() {
    static const icu::Normalizer2& instance =
        normalizer(&icu::Normalizer2::getNFKCCasefoldInstance);
    return instance;
}

icu::UnicodeString normalized(const icu::Normalizer2& form, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = form.normalize(text, status);
    // Only a failed allocation gets here; a name judged or keyed unnormalised could slip by.
    if (U_FAILURE(status)) std::abort();
    return out;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Control characters, line and paragraph separators and the byte-order mark: none of them can
// show in a list row.
bool control(char32_t point) {
    return point < 0x20 || (point >= 0x7f && point <= 0x9f) || point == 0x2028 || point == 0x2029 ||
           point == 0xfeff;
}

// What leaves a mark of its own on the screen. Format, space, combining, private-use and
// unassigned characters do not, nor do the default-ignorable fillers (U+115F, U+3164, U+FFA0,
// U+034F, U+00AD ...) that fonts draw as nothing, nor the blank braille pattern.
bool visible(UChar32 point) {
    if (point == kBrailleBlank || u_isUWhiteSpace(point) ||
        u_hasBinaryProperty(point, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
        return false;
    }
    switch (u_charType(point)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_SPACE_SEPARATOR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_COMBINING_SPACING_MARK:
            return false;
        default:
            return true;
    }
}

// A space at either end, also behind characters that show nothing, would let " Speedy" pass
// for "Speedy".
bool spaceAtAnEnd(const std::vector<UChar32>& points) {
    auto spaceFirst = [](auto begin, auto end) {
        for (auto it = begin; it != end; ++it) {
            if (!u_hasBinaryProperty(*it, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
                return static_cast<bool>(u_isUWhiteSpace(*it));
            }
        }
        return false;
    };
    return spaceFirst(points.begin(), points.end()) || spaceFirst(points.rbegin(), points.rend());
}

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

void NameRules::SpoofCloser::operator()(USpoofChecker* checker) const {
    uspoof_close(checker);
}

NameRules::NameRules() {
    UErrorCode status = U_ZERO_ERROR;
    spoof_.reset(uspoof_open(&status));
    if (U_FAILURE(status) || !spoof_) {
        std::fprintf(stderr, "brimble-server: ICU has no confusable data\n");
        std::abort();
    }
    // Build the normalisers now rather than on a request thread.
    nfc();
    nfkcCasefold();
}

NameRules::~NameRules() = default;

std::optional<std::string> NameRules::problem(std::string_view name) const {
    if (name.empty()) return "name is empty";
    if (!validUtf8(name)) return "name is not UTF-8";
    // No canonical decomposition is longer than four characters, so no name of more than four
    // times the limit composes to one within it; a long text is refused without normalising it.
    const auto points = std::count_if(name.begin(), name.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    });
    if (static_cast<std::size_t>(points) > 4 * kMaxNameChars) return "name is too long";
    const icu::UnicodeString text = normalized(nfc(), fromUtf8(name));
    if (static_cast<std::size_t>(text.countChar32()) > kMaxNameChars) return "name is too long";
    std::vector<UChar32> chars;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        chars.push_back(text.char32At(i));
    }
    bool shows = false;
    for (const UChar32 point : chars) {
        if (control(static_cast<char32_t>(point))) return "name holds a control character";
        if (u_hasBinaryProperty(point, UCHAR_BIDI_CONTROL)) {
            return "name holds a direction control";
        }
        if (point < 0x80 &&
            kCleanedChars.find(static_cast<char>(point)) != std::string_view::npos) {
            return "name holds a character the game removes";
        }
        shows = shows || visible(point);
    }
    if (!shows) return "name shows nothing";
    if (spaceAtAnEnd(chars)) return "name starts or ends with a space";
    return std::nullopt;
}

std::string NameRules::stored(std::string_view name) const {
    if (!validUtf8(name)) return std::string(name);
    return utf8(normalized(nfc(), fromUtf8(name)));
}

std::string NameRules::key(std::string_view name) const {
    const icu::UnicodeString folded = normalized(nfkcCasefold(), fromUtf8(name));
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(spoof_.get(), 0, folded, skeleton, &status);
    if (U_FAILURE(status)) std::abort();  // as in normalized()
    return utf8(normalized(nfkcCasefold(), skeleton));
}

std::string NameRules::keyRule() const {
    UVersionInfo version;
    u_getVersion(version);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, text);
    return std::string("nfkc_cf skeleton nfkc_cf, icu ") + text;
}

}  // namespace brimble::server
