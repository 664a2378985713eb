#include "support/races.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace brimble::test {

namespace {

// A drive of the computer karts, cut into its samples, with the samples and frames at which it
// crosses the start line: where the front of its box (22 ahead of its centre, heading west)
// reaches the line sensor's east edge (x 1380), on the straight about y 1435.
struct Drive {
    std::vector<std::string> samples;  // "dx,dy,rotation,speed," as recorded
    std::vector<std::size_t> crossingSamples;
    std::vector<int> crossingFrames;
};

constexpr int kDriveLaps = 7;
constexpr int kDriveKarts = 8;
constexpr double kSlotX[5] = {0, 1440, 1440, 1520, 1520}, kSlotY[5] = {0, 1395, 1475, 1395, 1475};
constexpr double kLineReachX = 1380 + 22, kLineY = 1435, kLineBand = 100;
constexpr std::int64_t kMaxTenths = 3000;

std::string drivePath(int track, int slot, int kart) {
    return (std::filesystem::path(BRIMBLE_DRIVES_DIR) / ("track" + std::to_string(track)) /
            ("slot" + std::to_string(slot) + "_kart" + std::to_string(kart) + ".txt"))
        .string();
}

Drive readDrive(int track, int slot, int kart) {
    const std::string path = drivePath(track, slot, kart);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    Drive drive;
    double x = kSlotX[slot], y = kSlotY[slot];
    int frame = 0;
    std::size_t start = 0;
    while (start < all.size() && all[start] != '/') {
        std::size_t end = start;
        for (int comma = 0; comma < 4 && end != std::string::npos; ++comma) {
            end = all.find(',', end);
            if (end != std::string::npos) ++end;
        }
        if (end == std::string::npos) break;
        drive.samples.push_back(all.substr(start, end - start));
        const double dx = std::strtod(all.c_str() + start, nullptr);
        const double dy = std::strtod(all.c_str() + all.find(',', start) + 1, nullptr);
        // As the replay moves a kart: a frame a sample for the first 51, then thirds.
        const int frames = drive.samples.size() <= 51 ? 1 : 3;
        for (int f = 0; f < frames; ++f) {
            ++frame;
            const double before = x;
            x += dx / frames;
            y += dy / frames;
            if (before > kLineReachX && x <= kLineReachX && std::fabs(y - kLineY) < kLineBand) {
                drive.crossingSamples.push_back(drive.samples.size() - 1);
                drive.crossingFrames.push_back(frame);
            }
        }
        start = end;
    }
    if (drive.crossingFrames.size() < kDriveLaps + 1) {
        std::fprintf(stderr, "races: %s does not cross the line %d times\n", path.c_str(),
                     kDriveLaps + 1);
    }
    return drive;
}

// The drive of the track that finishes `laps` first.
const Drive& fastestDrive(int track, int laps) {
    static std::mutex mutex;
    static std::map<int, std::vector<Drive>> drives;
    std::lock_guard lock(mutex);
    std::vector<Drive>& mine = drives[track];
    if (mine.empty()) {
        for (int kart = 1; kart <= kDriveKarts; ++kart) mine.push_back(readDrive(track, 2, kart));
    }
    const std::size_t crossing = static_cast<std::size_t>(std::clamp(laps, 1, kDriveLaps));
    const Drive* best = &mine[0];
    for (const Drive& drive : mine) {
        if (drive.crossingFrames.size() <= crossing) continue;
        if (best->crossingFrames.size() <= crossing ||
            drive.crossingFrames[crossing] < best->crossingFrames[crossing]) {
            best = &drive;
        }
    }
    return *best;
}

// The fastest race from grid slot 2.
RealRace fastestRace(int track, int laps, int seed) {
    const Drive& drive = fastestDrive(track, laps);
    const std::size_t finish = static_cast<std::size_t>(std::clamp(laps, 1, kDriveLaps));
    RealRace race;
    if (drive.crossingFrames.size() <= kDriveLaps) {
        for (const std::string& sample : drive.samples) race.file += sample;
        race.file += '/';
        return race;
    }
    // The laps up to the finish, then the run-out that followed the drive's own finish.
    for (std::size_t i = 0; i <= drive.crossingSamples[finish]; ++i) race.file += drive.samples[i];
    for (std::size_t i = drive.crossingSamples[kDriveLaps] + 1; i < drive.samples.size(); ++i) {
        race.file += drive.samples[i];
    }
    const std::string& last = drive.samples.back();
    const std::size_t rotation = last.find(',', last.find(',') + 1) + 1;
    const std::string atRest =
        "0,0," + last.substr(rotation, last.find(',', rotation) - rotation) + ",0,";
    for (int i = 0; i < seed % 8; ++i) race.file += atRest;
    race.file += '/';
    race.tenths = drive.crossingFrames[finish] / 3;
    return race;
}

// From slot 1 south to slot 2, 80 units, facing the way it goes: speeding up by 0.2 a frame,
// as a kart does, to 4 and braking as evenly. A sample a frame, as the race file's first are.
std::vector<std::string> pullAcross() {
    std::vector<std::string> samples;
    for (int step = 1; step <= 39; ++step) {
        const int speed = std::min(step, 40 - step);  // in fifths
        char text[32];
        std::snprintf(text, sizeof text, "0,%g,180,%d,", speed / 5.0, speed / 5);
        samples.push_back(text);
    }
    return samples;
}

}  // namespace

RealRace realRace(int track, int laps, int side, std::int64_t tenths, int seed) {
    RealRace race = fastestRace(track, laps, seed);
    if (race.tenths == 0) return race;
    // After the first 51 samples every sample is three frames, a tenth of a second: samples put
    // in front shift the finish by a tenth each.
    std::string before;
    std::vector<std::string> across;
    if (side == 1) across = pullAcross();
    const std::int64_t fastest = race.tenths + static_cast<std::int64_t>(across.size());
    for (std::int64_t i = fastest; i < tenths; ++i) before += "0,0,270,0,";
    for (const std::string& sample : across) before += sample;
    race.file = before + race.file;
    race.tenths = std::max(fastest, tenths);
    return race;
}

CommittedDrive committedDrive(int track, int slot, int kart) {
    const Drive drive = readDrive(track, slot, kart);
    CommittedDrive out;
    for (const std::string& sample : drive.samples) out.file += sample;
    out.file += '/';
    if (drive.crossingFrames.size() > kDriveLaps) {
        out.tenths = drive.crossingFrames[kDriveLaps] / 3;
        out.threeLapTenths = drive.crossingFrames[3] / 3;
    }
    return out;
}

std::string timerText(std::int64_t tenths) {
    const std::string whole = std::to_string(tenths / 10);
    return tenths % 10 == 0 ? whole : whole + "." + std::to_string(tenths % 10);
}

std::optional<std::int64_t> timerTenths(const std::string& timer) {
    std::int64_t tenths = 0;
    std::size_t i = 0;
    for (; i < timer.size() && timer[i] >= '0' && timer[i] <= '9' && i < 4; ++i) {
        tenths = tenths * 10 + (timer[i] - '0');
    }
    if (i == 0) return std::nullopt;
    tenths *= 10;
    if (i + 2 == timer.size() && timer[i] == '.' && timer[i + 1] >= '0' && timer[i + 1] <= '9') {
        tenths += timer[i + 1] - '0';
    } else if (i != timer.size()) {
        return std::nullopt;
    }
    if (tenths > kMaxTenths) return std::nullopt;
    return tenths;
}

std::string base64(const std::string& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 |
                               static_cast<unsigned char>(bytes[i + 1]) << 8 |
                               static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[group >> shift & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[group >> 18 & 63];
        out += kAlphabet[group >> 12 & 63];
        out += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace brimble::test
