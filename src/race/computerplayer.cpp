/*
 * Drives a race by turning the autopilot's decisions into key presses. Before each platform frame,
 * pressIfRacing looks at the scene on show, makes a driver when a race appears and drops it once
 * the race is gone. The driver's press feeds the race's state to Autopilot and queues the keys
 * that its answer calls for.
 */
#include "race/computerplayer.h"

#include <memory>
#include <optional>

#include "shell/scenenames.h"

#include "trackdata/shapes.h"

namespace brimble::race {

namespace {
std::vector<Point> centreLine(int track) {
    std::vector<Point> line;
    for (const auto& c : trackdata::trackCentreline(track)) line.push_back({c.x, c.y, c.width});
    return line;
}
}  // namespace

ComputerPlayer::ComputerPlayer(int track, DriverSkill skill) : pilot_(centreLine(track), skill) {}

void ComputerPlayer::press(platform::Input& input, const RaceScene& race, int nitros) {
    if (!race.started || race.drv.finished) return;
    DriverInput in = pilot_.drive(race.carVisible->x, race.carVisible->y, race.drv.h, race.drv.d,
                                  race.drv.s, race.drv.nitrosFired < nitros);
    const char* want = in.steer > 0 ? "right" : in.steer < 0 ? "left" : nullptr;
    // Only a change of side is sent. The old key goes up before the new one goes down, because the
    // end of a hold sets drv.u to 0 and would otherwise cancel the new turn.
    if (want != held_) {
        if (held_) input.pushKey(held_, false);
        if (want) input.pushKey(want, true);
        held_ = want;
    }
    if (in.nitro && !race.drv.nitroRunning) {
        input.pushKey("space", true);
        input.pushKey("space", false);
    }
}

namespace {
// Presses this frame's keys when a race is on show; forgets the driver once the race is left.
void pressIfRacing(platform::Platform& platform, std::optional<ComputerPlayer>& player,
                   const DriverSkill& skill) {
    const std::string& now = platform.scenes.current();
    if (now != scene::game && now != scene::game2) {
        player.reset();
        return;
    }
    // The cast is unchecked, so both scene names must stand for a RaceScene.
    auto& race = *static_cast<RaceScene*>(platform.scenes.currentScene());
    if (!player) player.emplace(race.track, skill);
    player->press(platform.input, race, race.drv.nitros);
}
}  // namespace

int driveRaceToEnd(platform::Platform& platform, int maxFrames, DriverSkill skill) {
    std::optional<ComputerPlayer> player;
    bool raced = false;
    int frames = 0;
    for (; frames < maxFrames; ++frames) {
        pressIfRacing(platform, player, skill);
        if (player)
            raced = true;
        else if (raced)
            break;  // the race has been left
        platform.frame();
    }
    return frames;
}

std::function<void()> autopilotStep(platform::Platform& platform, DriverSkill skill) {
    // Copies of the returned function share this one driver, and with it the key it holds.
    auto player = std::make_shared<std::optional<ComputerPlayer>>();
    return [&platform, player, skill] { pressIfRacing(platform, *player, skill); };
}

}  // namespace brimble::race
