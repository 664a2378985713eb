// The asset folder being filled: writes a file only when its bytes changed, keeps a small
// thumbnail of every picture for the contact sheet and the length of every sound for the
// listen-list, and counts what was written. Safe to call from several threads at once.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "canvas.h"
#include "shell/assets.h"
#include "sound.h"

namespace brimble::assetgen {

class Output {
  public:
    explicit Output(std::filesystem::path dir);

    void writeImage(const shell::ImageAsset& a, const std::vector<unsigned char>& bytes,
                    cairo_surface_t* picture);
    bool writeSound(const std::string& name, const SoundFile& f);
    void writeListenList(const std::vector<shell::SoundAsset>& sounds);
    // Writes a file of the folder (relative name) when its bytes differ.
    void writeFile(const std::string& name, const std::vector<unsigned char>& bytes);

    // A copy of the picture no larger than kThumb on either side (for the contact sheet).
    static constexpr int kThumb = 200;
    cairo_surface_t* thumbnail(const std::string& name) const;

    double totalBytes() const { return static_cast<double>(bytes_); }
    size_t rewritten() const { return rewritten_; }

  private:
    std::filesystem::path dir_;
    mutable std::mutex mutex_;
    std::map<std::string, Surface> thumbs_;
    std::map<std::string, SoundFile::Summary> sounds_;
    size_t bytes_ = 0, rewritten_ = 0;
};

}  // namespace brimble::assetgen
