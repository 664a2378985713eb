// Uploaded race files. The game sends its recording in standard Base64 (RFC 4648 alphabet with
// "+" and "/", "=" padding, one line); the decoded text must be a race recording exactly as a
// race writes it: values each followed by ",", four to a sample (dx, dy, rotation with at most
// two decimals, speed a whole number), nothing but digits, "-", "." and ",", and one "/" after
// the last comma. Anything else is refused before it can reach another player's race.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brimble::server {

// Race files far beyond the longest race the game uploads (300 s) are refused.
inline constexpr std::size_t kMaxRaceFileBytes = 192 * 1024;

// Strict standard Base64; empty optional on any other character, bad padding or a result
// longer than maxBytes.
std::optional<std::string> decodeBase64(std::string_view text, std::size_t maxBytes);

// Empty when `text` is a well-formed race file; otherwise the reason, in a few words.
std::optional<std::string> raceFileProblem(std::string_view text);

}  // namespace brimble::server
