// Save boxes: named key/value boxes of typed values kept in memory and saved as a flat JSON
// object to <data folder>/<box name>.json. A missing key has no value at all. Saving goes
// through a temp file, fsync and rename, so a crash never leaves a torn file; a file that
// cannot be read is moved aside as <name>.corrupt-<time> and the box starts empty. The temp file
// of a save that a crash cut short is removed when the box is read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/value.h"

namespace brimble::platform {

// The save box's file rules, for the other keepers of a small file in the data folder.
// Writes the file through a temp file, fsync and rename; false (and a line on stderr) when the
// disk refuses.
bool writeFileAtomically(const std::filesystem::path& file, const std::string& data);
// The temp file beside `file` that an atomic write goes through: <file>.tmp.
std::filesystem::path tempFileOf(const std::filesystem::path& file);
// Removes the temp file a run killed mid-write left beside `file`; the file itself is whole.
void removeStaleTemp(const std::filesystem::path& file);
// Moves a finished temp file into place as `file`, after making its contents durable; false
// (and a line on stderr) when the disk refuses, and the temp file is gone either way.
bool moveIntoPlace(const std::filesystem::path& temp, const std::filesystem::path& file);
// Moves an unreadable file aside as <stem>.corrupt-<seconds> (a "-n" added when that name is
// taken), telling stderr either way.
void keepAside(const std::filesystem::path& file);

// What a box keeps, when it is read, of the keys its owner does not know: a file filled by
// something else must not be carried (and rewritten) at every launch. The known keys are kept
// whatever their number; unknown ones only up to either limit, and the rest is dropped with a
// line on stderr.
struct LoadLimits {
    std::function<bool(const std::string& key)> known;  // empty: every key is known
    size_t maxUnknownKeys = std::numeric_limits<size_t>::max();
    size_t maxUnknownBytes = std::numeric_limits<size_t>::max();  // keys and texts together
};

class SaveBox {
  public:
    SaveBox(std::filesystem::path file, std::string name, const LoadLimits& limits = {});

    const std::string& name() const { return name_; }
    std::optional<Value> get(const std::string& key) const;
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    void set(const std::string& key, Value value) { values_[key] = std::move(value); }
    void erase(const std::string& key) { values_.erase(key); }
    const std::map<std::string, Value>& values() const { return values_; }

    // Writes the box atomically; false (and a line on stderr) when the disk refuses.
    bool save();
    int saveCount() const { return saveCount_; }

  private:
    void load(const LoadLimits& limits);

    std::filesystem::path file_;
    std::string name_;
    std::map<std::string, Value> values_;
    int saveCount_ = 0;
};

// Every opening of a box by name sees the same box for the whole run.
class SaveStore {
  public:
    explicit SaveStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The limits apply to the first opening of a name, which reads the file.
    SaveBox& open(const std::string& name, const LoadLimits& limits = {});
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
    std::map<std::string, std::unique_ptr<SaveBox>> boxes_;
};

}  // namespace brimble::platform
