/*
 * Escapes text byte by byte, with the caller's predicate alone deciding what passes through.
 */
#include "platform/percent.h"

namespace brimble::platform {

std::string percentEncode(std::string_view text, bool (*keep)(unsigned char byte)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // Unsigned c keeps this index within 0 to 15; byte 0xE9 gives E, then 9.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace brimble::platform
