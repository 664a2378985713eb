// Pictures made in memory (the web popup's page): an image node whose picture name starts
// with "mem:" shows the pixel buffer registered under that name instead of a file. Each change
// of a buffer bumps its version; the renderer uploads a buffer again only when its version
// has moved on, so a picture left alone costs nothing a frame.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brimble::platform {

// 32-bit pixels 0xAARRGGBB, row after row with no padding.
struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint64_t version = 0;
};

class MemoryPictures {
  public:
    static constexpr const char* kPrefix = "mem:";
    static bool isMemoryName(const std::string& image) { return image.rfind(kPrefix, 0) == 0; }

    // The buffer under name, made (empty) when missing, sized to width x height (its pixels
    // are kept when the size does not change).
    PixelBuffer& resize(const std::string& name, int width, int height) {
        PixelBuffer& b = buffers_[name];
        if (b.width != width || b.height != height) {
            b.width = width;
            b.height = height;
            b.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
            ++b.version;
        }
        return b;
    }
    // After drawing into a buffer: its picture has to be uploaded again.
    void changed(const std::string& name) {
        if (auto it = buffers_.find(name); it != buffers_.end()) ++it->second.version;
    }
    void remove(const std::string& name) { buffers_.erase(name); }
    const PixelBuffer* find(const std::string& name) const {
        auto it = buffers_.find(name);
        return it == buffers_.end() ? nullptr : &it->second;
    }
    bool contains(const std::string& name) const { return buffers_.count(name) != 0; }

  private:
    std::map<std::string, PixelBuffer> buffers_;
};

}  // namespace brimble::platform
