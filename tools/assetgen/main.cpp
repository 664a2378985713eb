// assetgen: draws every picture and synthesises every sound of the game's asset list into an
// asset folder, plus a contact sheet of the pictures and a listen-list of the sounds.
//
// Rules: the output depends only on the program and the track data, never on the clock or the
// thread count (each file is produced by one job from its own seed); a file whose bytes did not
// change is not rewritten, so its timestamp stays. A picture missing from the painters, or one
// painted at a size other than the list's, fails the run with a message naming it.
#include <fontconfig/fontconfig.h>
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "contact.h"
#include "output.h"
#include "painters.h"
#include "sound.h"

namespace fs = std::filesystem;
using namespace brimble;
using namespace brimble::assetgen;

namespace {

struct Work {
    std::string label;
    std::function<void()> run;
};

std::vector<unsigned char> encodeFor(const std::string& name, cairo_surface_t* s) {
    bool jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
    return jpeg ? encodeJpeg(s, 88) : encodePng(s);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"assetgen: draws the game's pictures and synthesises its sounds"};
    std::string outDir, trackDir, stamp;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    app.add_option("--out", outDir, "Asset folder to fill (images/... and the sounds)")->required();
    app.add_option("--tracks", trackDir, "Folder of the track data files track<N>.json");
    app.add_option("--jobs", threads, "Worker threads")->check(CLI::PositiveNumber);
    app.add_option("--stamp", stamp, "File to touch after a successful run");
    CLI11_PARSE(app, argc, argv);

    auto start = std::chrono::steady_clock::now();
    PainterTable painters;
    addUiPainters(painters);
    addScreenPainters(painters);
    addKartPainters(painters);
    addRacePainters(painters);
    addTrackPainters(painters);
    std::vector<GroupJob> groups = trackJobs(trackDir);

    // Every listed picture has exactly one producer, and nothing is produced that the game
    // does not load.
    std::map<std::string, const shell::ImageAsset*> listed;
    for (const auto& a : shell::gameImages()) listed[a.name] = &a;
    std::multiset<std::string> produced;
    for (const auto& [name, p] : painters) produced.insert(name);
    for (const auto& g : groups) produced.insert(g.names.begin(), g.names.end());
    bool coverageOk = true;
    for (const auto& [name, a] : listed) {
        if (produced.count(name) != 1) {
            std::fprintf(stderr, "assetgen: %s has %zu painters (needs exactly one)\n",
                         name.c_str(), produced.count(name));
            coverageOk = false;
        }
    }
    for (const auto& name : produced) {
        if (!listed.count(name)) {
            std::fprintf(stderr, "assetgen: %s is painted but not in the game's asset list\n",
                         name.c_str());
            coverageOk = false;
        }
    }
    std::set<std::string> sounds;
    for (const auto& s : gameSoundJobs()) sounds.insert(s.name);
    for (const auto& s : shell::gameSounds()) {
        if (!sounds.count(s.name)) {
            std::fprintf(stderr, "assetgen: no synthesiser for the sound %s\n", s.name);
            coverageOk = false;
        }
    }
    if (sounds.size() != shell::gameSounds().size()) {
        std::fprintf(stderr, "assetgen: a sound is synthesised that the game does not load\n");
        coverageOk = false;
    }
    if (!coverageOk) return 1;

    Output out(outDir);
    std::mutex failMutex;
    std::vector<std::string> failures;
    auto fail = [&](std::string msg) {
        std::lock_guard lock(failMutex);
        failures.push_back(std::move(msg));
    };
    auto deliver = [&](const std::string& name, Surface s) {
        const shell::ImageAsset& a = *listed.at(name);
        int w = cairo_image_surface_get_width(s.get()), h = cairo_image_surface_get_height(s.get());
        if (w != a.pixelWidth() || h != a.pixelHeight()) {
            fail(name + ": painted " + std::to_string(w) + "x" + std::to_string(h) +
                 ", the list says " + std::to_string(a.pixelWidth()) + "x" +
                 std::to_string(a.pixelHeight()));
            return;
        }
        out.writeImage(a, encodeFor(name, s.get()), s.get());
    };

    // The longest jobs go first so the threads finish together.
    std::vector<Work> work;
    for (const auto& g : groups)
        work.push_back({g.names.front(), [&, g] {
                            auto surfaces = g.run();
                            for (size_t i = 0; i < g.names.size(); ++i)
                                deliver(g.names[i], std::move(surfaces[i]));
                        }});
    for (const auto& s : gameSoundJobs())
        work.push_back({s.name, [&, s] {
                            SoundFile f = s.make();
                            if (!out.writeSound(s.name, f)) fail(s.name + ": cannot write");
                        }});
    for (const auto& [name, painter] : painters) {
        work.push_back({name, [&, name = name, painter = painter] {
                            const shell::ImageAsset& a = *listed.at(name);
                            Surface s = newSurface(a.pixelWidth(), a.pixelHeight());
                            {
                                Context cr = newContext(s.get());
                                cairo_scale(cr.get(), a.scale, a.scale);
                                painter(cr.get(), a);
                            }
                            deliver(name, std::move(s));
                        }});
    }

    std::atomic<size_t> next{0};
    std::vector<std::jthread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i = next++; i < work.size(); i = next++) {
                try {
                    work[i].run();
                } catch (const std::exception& e) {
                    fail(work[i].label + ": " + e.what());
                }
            }
        });
    pool.clear();

    if (!failures.empty()) {
        for (const auto& f : failures) std::fprintf(stderr, "assetgen: %s\n", f.c_str());
        return 1;
    }
    writeContactSheet(out, shell::gameImages());
    out.writeListenList(shell::gameSounds());

    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("assetgen: %zu pictures, %zu sounds, %.1f MB (%zu files rewritten) in %.1f s\n",
                listed.size(), shell::gameSounds().size(), out.totalBytes() / 1e6, out.rewritten(),
                seconds);
    if (!stamp.empty()) std::ofstream(stamp) << "assets generated\n";
    // Hand back the font caches, so leak checkers see only our own memory.
    cairo_debug_reset_static_data();
    FcFini();
    return 0;
}
