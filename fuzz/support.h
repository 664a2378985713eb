// What every fuzz target of the game shares: a scratch folder of the process's own, and the
// check that turns a broken promise of a reader into a crash the fuzzer keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace brimble::fuzz {

inline void check(bool promise) {
    if (!promise) __builtin_trap();
}

inline std::string asText(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process's own, removed at exit: "run" in $FUZZ_SCRATCH when set, else one
// in /dev/shm (or the temp folder) named after the process.
const std::filesystem::path& scratch();
// A fresh empty folder inside scratch() for `name`.
std::filesystem::path freshFolder(const std::string& name);
// Writes the file whole; traps when it cannot, since the harness then tests nothing.
void writeFile(const std::filesystem::path& file, std::string_view data);

}  // namespace brimble::fuzz
