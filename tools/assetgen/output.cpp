/*
 * Pictures and sounds both end in writeFile, which compares the new bytes with the file on disk
 * and replaces it only on a difference. Worker threads call writeImage and writeSound side by
 * side; the mutex covers just the maps and counters, so disk work and thumbnail drawing run in
 * parallel. Temporary names derive from the asset name, so two jobs must not write the same asset
 * at once. writeListenList reads the sound summaries without the lock and therefore belongs after
 * the workers have been joined.
 */
#include "output.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace brimble::assetgen {

namespace {

std::vector<unsigned char> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool endsWith(const std::string& s, const char* suffix) {
    std::string x(suffix);
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

}  // namespace

Output::Output(fs::path dir) : dir_(std::move(dir)) {
    fs::create_directories(dir_);
}

void Output::writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    // The order matters: file_size throws for a missing file, and the size test spares reading a
    // file that must differ anyway.
    bool same = fs::exists(p) && fs::file_size(p) == bytes.size() && readAll(p) == bytes;
    if (!same) {
        fs::path tmp = p;
        tmp += ".tmp";
        {
            std::ofstream o(tmp, std::ios::binary);
            o.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
        }
        // The stream's scope has ended, so the data is flushed before the rename puts the finished
        // file in place.
        fs::rename(tmp, p);
    }
    std::lock_guard lock(mutex_);
    // Unchanged files count here too, so the total is the size of the assets, not of this run's
    // writes.
    bytes_ += bytes.size();
    if (!same) ++rewritten_;
}

void Output::writeImage(const shell::ImageAsset& a, const std::vector<unsigned char>& bytes,
                        cairo_surface_t* picture) {
    writeFile(a.name, bytes);
    int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
    // Capped at 1, so small pictures are not enlarged. A 960x640 picture gives k = 0.208 and a
    // 200x133 thumbnail; the lower bound of 1 below keeps a very thin picture from rounding to
    // zero.
    double k = std::min(1.0, static_cast<double>(kThumb) / std::max(w, h));
    int tw = std::max(1, static_cast<int>(std::lround(w * k)));
    int th = std::max(1, static_cast<int>(std::lround(h * k)));
    Surface t = newSurface(tw, th);
    {
        Context cr = newContext(t.get());
        cairo_scale(cr.get(), static_cast<double>(tw) / w, static_cast<double>(th) / h);
        cairo_set_source_surface(cr.get(), picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
        cairo_paint(cr.get());
    }
    std::lock_guard lock(mutex_);
    thumbs_[a.name] = std::move(t);
}

cairo_surface_t* Output::thumbnail(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = thumbs_.find(name);
    // The map keeps ownership: the pointer lasts until the same name is written again or the
    // Output dies.
    return it == thumbs_.end() ? nullptr : it->second.get();
}

bool Output::writeSound(const std::string& name, const SoundFile& f) {
    fs::path tmp = dir_ / (name + ".new");
    SF_INFO info{};
    info.samplerate = f.rate;
    info.channels = f.channels;
    info.format = endsWith(name, ".mp3") ? (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)
                                         : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* sf = sf_open(tmp.c_str(), SFM_WRITE, &info);
    if (!sf) return false;
    // Floats, also for WAV: libsndfile converts with its own rounding and clipping, and
    // stereo MP3 written from 16-bit samples comes out corrupt.
    sf_count_t frames = static_cast<sf_count_t>(f.samples.size() / f.channels);
    bool ok = sf_writef_float(sf, f.samples.data(), frames) == frames;
    // Closing completes the file, so it must come before reading the bytes back for the comparison
    // in writeFile.
    sf_close(sf);
    if (!ok) return false;
    auto bytes = readAll(tmp);
    fs::remove(tmp);
    writeFile(name, bytes);
    std::lock_guard lock(mutex_);
    sounds_[name] = f.summary();
    return true;
}

void Output::writeListenList(const std::vector<shell::SoundAsset>& sounds) {
    std::string text = "Sounds of the game (played by the game under these names)\n\n";
    for (const auto& s : sounds) {
        auto it = sounds_.find(s.name);
        if (it == sounds_.end()) continue;
        char line[512];
        std::snprintf(line, sizeof line, "%-16s %6.2f s  %s  %s%s\n", s.name, it->second.seconds,
                      it->second.channels == 2 ? "stereo" : "mono  ",
                      it->second.description.c_str(), s.loops ? " (seamless loop)" : "");
        text += line;
    }
    writeFile("sounds.txt", {text.begin(), text.end()});
}

}  // namespace brimble::assetgen
