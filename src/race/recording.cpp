/*
 * Writes the player's drive as text samples and plays such samples back on the opponents. The
 * recorder is opened once, called every race frame and ended once; it stores how far the world
 * group moved since the last sample. Replay walks all its lists with one shared index and follows
 * the same rhythm, first a sample a frame, then a sample spread over three frames. Both sides must
 * change together, or replayed drives run at the wrong pace.
 */
#include "race/recording.h"

#include <cmath>

#include "platform/savebox.h"
#include "platform/value.h"

namespace brimble::race {

double cutTwo(double v) {
    // Flooring moves negatives away from zero: -1.234 becomes -1.24. Adding 0.0 turns a negative
    // zero into a plain one.
    return std::floor(v * 100) / 100 + 0.0;
}

double cutWhole(double v) {
    return std::floor(v) + 0.0;
}

std::string recordValue(double v) {
    if (v == 0) return "0";
    // Every value is a multiple of 0.01 after the cut: two decimals always hold it; the
    // trailing zeros (and the point of a whole value) are dropped.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The point stops the loop above, so "100.00" shrinks to "100." and then "100", never to "1".
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

int samplesFor(int frames) {
    if (frames <= kOneFrameSamples) return std::max(frames, 0);
    // 60 frames give 51 + 9 / 3 = 54 samples; an unfinished group of three adds none.
    return kOneFrameSamples + (frames - kOneFrameSamples) / 3;
}

RaceRecorder::~RaceRecorder() {
    // The handle is set only between a successful open and the end, so a race already moved into
    // place is not touched.
    if (!out_) return;
    std::fclose(out_);
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
}

bool RaceRecorder::open(const std::filesystem::path& file, double worldX, double worldY) {
    file_ = file;
    temp_ = platform::tempFileOf(file);
    out_ = std::fopen(temp_.c_str(), "wb");
    if (!out_) {
        std::fprintf(stderr, "brimble: cannot write %s; this race is not recorded\n", file.c_str());
        return false;
    }
    refX_ = worldX;
    refY_ = worldY;
    samples_ = 0;
    return true;
}

void RaceRecorder::frame(int n, double worldX, double worldY, double rotation, double speed) {
    if (!out_) return;
    bool due = n <= kOneFrameSamples || (n - kOneFrameSamples) % 3 == 0;
    if (!due) return;
    std::string s;
    // Old minus new, because the world slides opposite to the kart. The reference moves only when
    // a sample is written, so a later sample holds the travel of three frames.
    s += recordValue(cutTwo(refX_ - worldX)) + ",";
    s += recordValue(cutTwo(refY_ - worldY)) + ",";
    s += recordValue(cutTwo(rotation)) + ",";
    s += recordValue(cutWhole(speed)) + ",";
    std::fputs(s.c_str(), out_);
    refX_ = worldX;
    refY_ = worldY;
    ++samples_;
}

bool RaceRecorder::end() {
    if (!out_) return false;
    std::fputs("/", out_);
    // A write the disk refused anywhere in the race shows here; the race before stays then.
    bool written = std::ferror(out_) == 0;
    // fclose stands first in the condition so that the file is closed even after an earlier error;
    // buffered data may also fail only here.
    written = std::fclose(out_) == 0 && written;
    out_ = nullptr;
    if (!written) {
        std::fprintf(stderr, "brimble: could not write %s; the race before it stays\n",
                     file_.c_str());
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        return false;
    }
    return platform::moveIntoPlace(temp_, file_);
}

size_t Replay::add(platform::Obj kart, platform::Obj dot, const std::vector<std::string>* list) {
    // Only the pointer is kept, so the list must outlive the replay.
    karts_.push_back({.kart = kart, .dot = dot, .list = list});
    return karts_.size() - 1;
}

void Replay::finish(size_t k) {
    ReplayKart& r = karts_[k];
    r.finished = true;
    r.coast = r.dx;
}

void Replay::moveKart(ReplayKart& k, double dx, double dy) {
    if (platform::Node* n = k.kart.get()) {
        n->x += dx;
        n->y += dy;
    }
    if (platform::Node* d = k.dot.get()) {
        // The minimap dot moves at one fortieth of the world distance.
        d->x += dx / 40;
        d->y += dy / 40;
    }
}

void Replay::show(ReplayKart& k, const char* sequence) {
    if (!k.kart) return;
    display_.setSequence(k.kart, sequence);
    display_.play(k.kart);
}

namespace {
// The number at a list position, if the position holds one.
std::optional<double> valueAt(const std::vector<std::string>* list, size_t i) {
    if (!list || i >= list->size()) return std::nullopt;
    return platform::parseNumber((*list)[i]);
}
}  // namespace

void Replay::step() {
    ++frame_;
    if (frame_ <= kOneFrameSamples) {
        for (ReplayKart& k : karts_) {
            if (auto v = valueAt(k.list, index_)) {
                k.dx = *v;
                moveKart(k, *v, 0);
            }
            if (auto v = valueAt(k.list, index_ + 1)) {
                k.dy = *v;
                moveKart(k, 0, *v);
            }
            if (auto v = valueAt(k.list, index_ + 2)) {
                k.rotation = *v;
                if (k.kart) k.kart->rotation = *v;
            }
            if (auto v = valueAt(k.list, index_ + 3)) {
                k.speed = *v;
                if (k.kart) k.kart->speed = *v;
            }
        }
        index_ += 4;
        return;
    }
    // Starting from 3, the counter reaches 4 on frame 52, which loads sample 52 for frames 52 to
    // 54; the next load falls on frame 55.
    if (++triple_ == 4) {
        for (ReplayKart& k : karts_) {
            // A position without a number leaves the held value of the sample before.
            if (auto v = valueAt(k.list, index_)) k.dx = *v;
            if (auto v = valueAt(k.list, index_ + 1)) k.dy = *v;
            if (auto v = valueAt(k.list, index_ + 2)) k.rotation = *v;
            if (auto v = valueAt(k.list, index_ + 3)) k.speed = *v;
        }
        index_ += 4;
        triple_ = 1;
    }
    for (ReplayKart& k : karts_) {
        if (k.finished) {
            // Only a negative dx coasts, losing 1 a frame: from -6 the kart moves -5/3, -4/3 and
            // so on down to 0. A positive dx stops at once.
            k.coast = k.coast < 0 ? k.coast + 1 : 0;
            if (platform::Node* n = k.kart.get()) {
                n->x += k.coast / 3;
                n->rotation = 270;
            }
            show(k, "driving");
            continue;
        }
        // The index already points past the sample in use, so a kart moves only while its list
        // holds an entry beyond that sample, such as a closing "/".
        if (!k.list || index_ >= k.list->size()) continue;
        moveKart(k, k.dx / 3, k.dy / 3);
        if (platform::Node* n = k.kart.get()) {
            // Compared before the new rotation is stored: going from 270 to 280 shows "turnright"
            // on the sample's first frame and "driving" on the other two, when both are equal.
            double now = std::round(n->rotation), held = std::round(k.rotation);
            show(k, now == held ? "driving" : now < held ? "turnright" : "turnleft");
            n->rotation = k.rotation;
            n->speed = k.speed;
        }
    }
}

}  // namespace brimble::race
