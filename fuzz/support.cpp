/*
 * Gives a fuzzing process one scratch folder, chosen on first use, and hands out emptied
 * subfolders below it. Both freshFolder and writeFile trap through check on failure, so a run
 * cannot go on without its input.
 */
#include "support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace brimble::fuzz {

namespace fs = std::filesystem;

const fs::path& scratch() {
    static const fs::path folder = [] {
        std::error_code ec;
        const char* given = std::getenv("FUZZ_SCRATCH");
        fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        // An empty FUZZ_SCRATCH counts as unset. A given folder gets a "run" level below it, so
        // the remove_all that follows spares whatever else it holds.
        fs::path f = given && *given ? fs::path(given) / "run"
                                     : base / ("brimble-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(f, ec);
        fs::create_directories(f);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(scratch(), ignored);
        });
        return f;
    }();
    return folder;
}

fs::path freshFolder(const std::string& name) {
    fs::path f = scratch() / name;
    std::error_code ec;
    fs::remove_all(f, ec);
    fs::create_directories(f, ec);
    check(!ec);
    return f;
}

void writeFile(const fs::path& file, std::string_view data) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the state checked next.
    out.close();
    check(static_cast<bool>(out));
}

}  // namespace brimble::fuzz

// Libraries the game loads keep a few allocations for the process's life (fontconfig's caches);
// they are not the game's leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
