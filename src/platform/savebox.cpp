#include "platform/savebox.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

namespace brimble::platform {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Makes a finished rename survive a power cut as well as the file contents.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The last step of both saves: the written and synced temp file renamed over `file`, the
// rename made durable. When an earlier step failed (`ok` false) or the rename does, says why,
// removes the temp file and leaves `file` as it was.
bool replaceWith(const fs::path& temp, const fs::path& file, bool ok) {
    ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        std::fprintf(stderr, "brimble: could not save %s: %s\n", file.c_str(),
                     std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(file.parent_path());
    return true;
}

}  // namespace

void keepAside(const fs::path& file) {
    std::error_code ec;
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    // A second unreadable file within the same second must not replace the first one kept.
    fs::path aside = file;
    std::string base = file.stem().string() + ".corrupt-" + std::to_string(stamp);
    aside.replace_filename(base);
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside.replace_filename(base + "-" + std::to_string(n));
    fs::rename(file, aside, ec);
    if (ec) {
        std::fprintf(stderr,
                     "brimble: %s is unreadable and could not be moved aside (%s); "
                     "starting from defaults\n",
                     file.c_str(), ec.message().c_str());
        return;
    }
    std::fprintf(stderr, "brimble: %s was unreadable; kept as %s, starting from defaults\n",
                 file.c_str(), aside.c_str());
}

fs::path tempFileOf(const fs::path& file) {
    fs::path tmp = file;
    tmp += ".tmp";
    return tmp;
}

void removeStaleTemp(const fs::path& file) {
    std::error_code ec;
    fs::remove(tempFileOf(file), ec);
}

bool writeFileAtomically(const fs::path& file, const std::string& data) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path tmp = tempFileOf(file);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    return replaceWith(tmp, file, ok);
}

bool moveIntoPlace(const fs::path& temp, const fs::path& file) {
    int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    return replaceWith(temp, file, ok);
}

namespace {

// Reads a flat object of booleans, numbers and texts straight into the box's values, without
// building the whole document first: an unknown-key flood costs a pass over the file, not a
// copy of it in memory. Anything else (a nested value, null, a top level that is not an
// object) makes the file unreadable.
class FlatObjectReader : public json::json_sax_t {
  public:
    FlatObjectReader(std::map<std::string, Value>& into, const LoadLimits& limits)
        : into_(into), limits_(limits) {}

    bool null() override { return false; }
    bool boolean(bool v) override { return put(Value(v), 0); }
    bool number_integer(json::number_integer_t v) override {
        return put(Value(static_cast<double>(v)), 0);
    }
    bool number_unsigned(json::number_unsigned_t v) override {
        return put(Value(static_cast<double>(v)), 0);
    }
    bool number_float(json::number_float_t v, const json::string_t&) override {
        return put(Value(v), 0);
    }
    bool string(json::string_t& v) override {
        size_t size = v.size();
        return put(Value(std::move(v)), size);
    }
    bool binary(json::binary_t&) override { return false; }
    bool start_object(size_t) override { return depth_++ == 0; }
    bool key(json::string_t& k) override {
        key_ = std::move(k);
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(size_t) override { return false; }
    bool end_array() override { return false; }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    size_t keptUnknownKeys() const { return keptKeys_; }
    size_t droppedKeys() const { return droppedKeys_; }
    size_t droppedBytes() const { return droppedBytes_; }

  private:
    bool put(Value v, size_t textSize) {
        if (depth_ != 1) return false;  // a bare value at the top
        if (limits_.known && !limits_.known(key_)) {
            size_t bytes = key_.size() + textSize;
            if (keptKeys_ >= limits_.maxUnknownKeys ||
                bytes > limits_.maxUnknownBytes - keptBytes_) {
                ++droppedKeys_;
                droppedBytes_ += bytes;
                return true;
            }
            ++keptKeys_;
            keptBytes_ += bytes;
        }
        into_[key_] = std::move(v);
        return true;
    }

    std::map<std::string, Value>& into_;
    const LoadLimits& limits_;
    std::string key_;
    int depth_ = 0;
    size_t keptKeys_ = 0, keptBytes_ = 0, droppedKeys_ = 0, droppedBytes_ = 0;
};

}  // namespace

SaveBox::SaveBox(fs::path file, std::string name, const LoadLimits& limits)
    : file_(std::move(file)), name_(std::move(name)) {
    load(limits);
}

std::optional<Value> SaveBox::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void SaveBox::load(const LoadLimits& limits) {
    removeStaleTemp(file_);
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    std::map<std::string, Value> loaded;
    FlatObjectReader reader(loaded, limits);
    bool ok = false;
    {
        std::ifstream in(file_, std::ios::binary);
        try {
            ok = in && json::sax_parse(in, &reader);
        } catch (const json::exception&) {
            ok = false;
        }
    }
    if (ok) {
        values_ = std::move(loaded);
        if (reader.droppedKeys() > 0)
            std::fprintf(stderr,
                         "brimble: %s: %zu keys the game does not know (%zu bytes) are dropped; "
                         "every known key and %zu unknown ones are kept\n",
                         file_.c_str(), reader.droppedKeys(), reader.droppedBytes(),
                         reader.keptUnknownKeys());
        return;
    }
    // Keep the unreadable file for whoever wants to rescue it, and start from defaults.
    keepAside(file_);
}

bool SaveBox::save() {
    ++saveCount_;
    json doc = json::object();
    for (auto& [key, v] : values_) {
        if (v.isBool())
            doc[key] = v.boolean();
        else if (v.isNumber()) {
            // JSON has no infinity or NaN: written, they would come back as null and cost the
            // whole box on the next launch, so only that key is left out.
            if (!std::isfinite(v.number())) {
                std::fprintf(stderr, "brimble: %s: %s is not a finite number; not saved\n",
                             file_.c_str(), key.c_str());
                continue;
            }
            doc[key] = v.number();
        } else
            doc[key] = v.text();
    }
    // A text with broken UTF-8 (a server reply, say) is saved with its bad bytes replaced
    // rather than making the save throw.
    std::string data = doc.dump(1, ' ', false, json::error_handler_t::replace);
    return writeFileAtomically(file_, data);
}

SaveBox& SaveStore::open(const std::string& name, const LoadLimits& limits) {
    auto& slot = boxes_[name];
    if (!slot) slot = std::make_unique<SaveBox>(folder_ / (name + ".json"), name, limits);
    return *slot;
}

}  // namespace brimble::platform
