// Base64 as the game server reads it: the standard alphabet of RFC 4648 (with "+" and "/"),
// "=" padding to a multiple of four characters, one line without line breaks.
#pragma once

#include <string>
#include <string_view>

namespace brimble::platform {

std::string base64(std::string_view bytes);

}  // namespace brimble::platform
