// Percent-encoding, for the addresses the platform builds (mailto:, web links): every byte
// that `keep` refuses becomes "%XX" in upper-case hex.
#pragma once

#include <string>
#include <string_view>

namespace brimble::platform {

std::string percentEncode(std::string_view text, bool (*keep)(unsigned char byte));

}  // namespace brimble::platform
