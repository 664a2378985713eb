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
#include <sstream>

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

bool writeFileAtomically(const fs::path& file, const std::string& data) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), file.c_str()) == 0;
    if (!ok) {
        std::fprintf(stderr, "brimble: could not save %s: %s\n", file.c_str(),
                     std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolder(file.parent_path());
    return true;
}

SaveBox::SaveBox(fs::path file, std::string name) : file_(std::move(file)), name_(std::move(name)) {
    load();
}

std::optional<Value> SaveBox::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void SaveBox::load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    json doc = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    bool ok = doc.is_object();
    std::map<std::string, Value> loaded;
    if (ok) {
        for (auto& [key, v] : doc.items()) {
            if (v.is_boolean())
                loaded[key] = Value(v.get<bool>());
            else if (v.is_number())
                loaded[key] = Value(v.get<double>());
            else if (v.is_string())
                loaded[key] = Value(v.get<std::string>());
            else
                ok = false;
        }
    }
    if (ok) {
        values_ = std::move(loaded);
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

SaveBox& SaveStore::open(const std::string& name) {
    auto& slot = boxes_[name];
    if (!slot) slot = std::make_unique<SaveBox>(folder_ / (name + ".json"), name);
    return *slot;
}

}  // namespace brimble::platform
