// Short tones under the game's sound names, for runs that must not depend on the generated
// assets: the tests' sound checks and the fuzz harnesses' headless games.
#pragma once

#include <filesystem>

namespace brimble::test {

// Writes one short tone under each of the game's nine sound names into dir; throws when one
// cannot be written.
void writeTestSounds(const std::filesystem::path& dir);

}  // namespace brimble::test
