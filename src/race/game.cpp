// The scene "game": the build in its order, the head-up display, the countdown and the race
// start, pause and its overlay, the finish (endGame) and the quit to the menu.
#include "race/game.h"
#include "shell/helpers.h"

#include <algorithm>

#include "race/painthue.h"
#include "shell/scenenames.h"

namespace brimble::race {

namespace pf = platform;

namespace {

constexpr int kEngineStartChannel = 8;
constexpr int kBeepChannel = 6;
constexpr double kBeepFadeMs = 10;
constexpr double kHalfVolume = 0.5;
// Longer than a real lap, so the first timed lap becomes the best.
constexpr double kNoLapYet = 10000000;
// The opening zoom ends at 2000 + 6000 = 8000 ms, one second before the countdown starts the race
// at 9000 ms.
constexpr double kIntroDelayMs = 2000, kIntroMs = 6000;
constexpr double kIntroScale = 0.6, kIntroOffset = 50;
constexpr double kLightMs = 300, kLightsOutMs = 200, kTargetFadeMs = 300;
constexpr double kNitroRearmMs = 300;
// The pause buttons wait at y 400 to 580, and this brings them to 80 to 260.
constexpr double kPauseRise = 320;
constexpr double kSwitchFadeMs = 300;
constexpr double kHoldAlpha = 0.7, kHeldAlpha = 0.4;
const pf::Color kWhite{1, 1, 1}, kBlack{0, 0, 0};

}  // namespace

// The order matters. The world comes first because the pools, the recorder and the head-up display
// use its objects, and the opponents join the replay only after buildHud has made their minimap
// dots.
void RaceScene::build(Obj group) {
    auto& g = game.g;
    g.NewFastestLap = false;
    g.NewRecord = false;
    track = static_cast<int>(game.profileNumber("CurrentTrack", 1));
    kart = static_cast<int>(game.profileNumber("CurrentKart", 1));
    session = static_cast<int>(game.profileNumber("Session", 1));
    bool online = kind == RaceKind::Online;
    numLaps = static_cast<int>(game.profileNumber(online ? "NumLapsMulti" : "NumLaps", 5));
    paintJobs[1] = static_cast<int>(game.profileNumber("PaintJob" + std::to_string(kart), 1));
    drv.soundOn = game.profileBool("SoundOn", true);
    drv.vibeOn = game.profileBool("VibeOn", true);
    drv.nitros = static_cast<int>(game.profileNumber("Nitro", 1));
    stats = kartStats(kart, static_cast<int>(game.profileNumber("Engine", 1)),
                      static_cast<int>(game.profileNumber("Tyres", 1)));
    drv.M = stats.M;
    drv.T = stats.T;
    // A race is recorded exactly when its opponents cannot be touched: always in Practice and
    // OnlineCreate, else by the ghost switch of its play mode.
    if (online) {
        bool ghostMulti = game.profileBool("GhostModeMulti", true);
        ghost = session == shell::OnlineCreate || ghostMulti;
        recordFlag = session == shell::OnlineCreate || ghostMulti;
        // Only a challenger with SideID 1 starts on the other side, and buildHud uses the same
        // offset to place the minimap dots.
        side = (session == shell::OnlineChallenge && g.SideID.toNumber() == 1.0) ? 80 : 0;
    } else {
        ghost = game.profileBool("GhostMode");
        recordFlag = session == shell::Practice || ghost;
    }

    buildWorld(group);
    replay = std::make_unique<Replay>(display());

    // The effect pools lie above the tiles and below the karts.
    std::string dirt = (track == 2 || track == 7) ? "images/dirt2.png" : "images/dirt.png";
    // The objects start invisible, and place() hands them out in turn, taking the oldest again
    // once the pool is used up.
    auto pool = [&](std::vector<Obj>& into, int count, const std::string& image) {
        for (int i = 0; i < count; ++i) {
            Obj o = display().newImage(effects, {.image = image, .width = 32, .height = 40});
            o->alpha = 0;
            into.push_back(o);
        }
    };
    // Skid marks are the one effect that place() does not fade, so each stays until its turn comes
    // round again. A larger pool therefore means a longer trail.
    pool(skids_, 80, "images/skidmark.png");
    pool(smokes_, 10, "images/smoke.png");
    pool(dirts_, 10, dirt);
    pool(turbos_, 10, "images/turbo.png");

    // If the recording cannot be opened the race goes on without one, and the cleared flag keeps
    // endGame from asking for it to be written.
    if (recordFlag) recordFlag = recorder.open(game.raceFile(), world->x, world->y);

    g.BestLap = kNoLapYet;
    buildHud();
    buildPause();

    if (online) {
        replay->add(opponents[0], dots[2], &g.OpGame);
    } else {
        // Entry i belongs to racer i + 2, which is why onCollision finishes a replay with id - 2.
        // Keep the lists, opponents and dots in the same order.
        const std::vector<std::string>* lists[3] = {&g.OpGame2, &g.OpGame3, &g.OpGame4};
        for (size_t i = 0; i < 3; ++i) replay->add(opponents[i], dots[i + 2], lists[i]);
    }

    game.pf.device.setIdleTimer(true);
    game.pf.device.setActivityIndicator(false);
    // The hold areas already work during the countdown, so a side held before the start steers
    // from the first race frame.
    attachHoldAreas(true);
    game.pf.audio->setVolume(kHalfVolume, 4);
    game.pf.audio->stop(0);
    startCountdown();
    // This does nothing until raceStart, because pauseToggle checks started.
    setBack([this] { pauseToggle(); });

    // The computer driver pushes "left", "right" and "space", so those three names must stay bound
    // to these buttons.
    bindKey("left", leftBut, pf::Bind::Hold);
    bindKey("a", leftBut, pf::Bind::Hold);
    bindKey("right", rightBut, pf::Bind::Hold);
    bindKey("d", rightBut, pf::Bind::Hold);
    bindKey("space", nitroBut, pf::Bind::Tap);
    bindKey("up", nitroBut, pf::Bind::Tap);
    bindKey("p", pauseIcon, pf::Bind::Tap);
}

void RaceScene::buildHud() {
    auto& d = display();
    bool practice = session == shell::Practice;
    topBar = d.newRect(
        scene, {.x = 240, .y = kBarY, .width = 800, .height = 40, .fill = kBlack, .alpha = 0.6});

    auto nitroSheet = std::make_shared<pf::SheetDef>(pf::SheetDef{
        .image = "images/nitro.png",
        .frameWidth = 50,
        .frameHeight = 50,
        .frameCount = 2,
        .sequences = {{.name = "Still", .frames = {1}, .timeMs = 100, .loopCount = 0},
                      {.name = "On", .frames = {1, 2}, .timeMs = 100, .loopCount = 0}}});
    nitroIndicator =
        d.newSprite(scene, {.sheet = nitroSheet, .sequence = "Still", .x = 395, .y = kBarY});
    nitroIndicator->xScale = nitroIndicator->yScale = 0.4;
    nitroText = d.newText(
        scene,
        {.text = shell::numText(drv.nitros), .x = 399, .y = kBarY + 2, .size = 9, .color = kBlack});
    int engine = static_cast<int>(game.profileNumber("Engine", 1));
    int tyres = static_cast<int>(game.profileNumber("Tyres", 1));
    d.newImage(scene, {.image = "images/circ" + std::to_string(engine) + ".png",
                       .width = 22,
                       .height = 22,
                       .x = 459,
                       .y = kBarY});
    d.newImage(scene,
               {.image = "images/engine.png", .width = 14, .height = 14, .x = 459, .y = kBarY - 1});
    d.newImage(scene, {.image = "images/circ" + std::to_string(tyres) + ".png",
                       .width = 22,
                       .height = 22,
                       .x = 428,
                       .y = kBarY});
    d.newImage(scene,
               {.image = "images/tyre.png", .width = 14, .height = 14, .x = 428, .y = kBarY});

    // Places: numbers that stay, icons that move to their racer's place.
    auto iconSheet = std::make_shared<pf::SheetDef>();
    // Each kart picture becomes a one-frame sequence named by its number, so choosing an icon is
    // choosing the sequence "1" to "10".
    iconSheet->image = "images/karts.png";
    iconSheet->frameWidth = iconSheet->frameHeight = 200;
    iconSheet->frameCount = 12;
    for (int f = 1; f <= 10; ++f)
        iconSheet->sequences.push_back({.name = std::to_string(f), .frames = {f}, .timeMs = 100});
    bool online = kind == RaceKind::Online;
    bool create = online && session == shell::OnlineCreate;
    // Held inside the int range first (a record's kart may be any number); what lies beyond the
    // karts shows kart 1 below either way.
    int otherCar = static_cast<int>(std::clamp(game.g.OtherCar.numberOr(2), 0.0, 11.0));
    // Slot 0 is unused, so that the index is the racer's number as in icons, dots and
    // racers.place.
    const int karts[5] = {0, kart, online ? otherCar : game.g.OpKart2, game.g.OpKart3,
                          game.g.OpKart4};
    int places = online ? 2 : 4;
    for (int i = 1; i <= places; ++i) {
        Obj num = d.newText(scene, {.text = std::to_string(i),
                                    .x = kPlaceX[i],
                                    .y = kBarY + 9,
                                    .size = 9,
                                    .color = kWhite});
        // A kart number from a server record may be anything: show kart 1's icon then.
        int shown = karts[i] >= 1 && karts[i] <= 10 ? karts[i] : 1;
        Obj icon = d.newSprite(scene, {.sheet = iconSheet,
                                       .sequence = std::to_string(shown),
                                       .x = kPlaceX[i],
                                       .y = kBarY - 4});
        icon->xScale = icon->yScale = 0.1;
        // The online opponent's icon copies the colour of its kart in the world, so the two match.
        if (online && i == 2)
            icon->hue = opponents[0]->hue;
        else
            icon->hue = PaintHue(karts[i], paintJobs[static_cast<size_t>(i)]);
        if (online && i == 2) icon->alpha = 0.5;
        // In these races the icons are hidden, not left out, so positionRank can go on moving
        // them.
        if (practice || create) num->alpha = icon->alpha = 0;
        icons[static_cast<size_t>(i)] = icon;
    }

    minimap = d.newImage(scene, {.image = "images/track" + std::to_string(track) + "map.png",
                                 .width = 50,
                                 .height = 50,
                                 .x = 30,
                                 .y = 80});
    double dotAt[5][2] = {{0, 0}, {40, 91}, {40, 93}, {42, 91}, {42, 93}};
    if (side) {
        // The player on slot 2 and the opponent on slot 1: their dots swap too.
        dotAt[1][1] = 91 + side / 40;
        dotAt[2][1] = 91;
    }
    for (int i = 2; i <= (online ? 2 : 4); ++i) {
        Obj dot = d.newImage(scene, {.image = "images/carmap2.png",
                                     .width = 10,
                                     .height = 10,
                                     .x = dotAt[i][0],
                                     .y = dotAt[i][1]});
        if (practice || create) dot->alpha = 0;
        dots[static_cast<size_t>(i)] = dot;
    }
    dots[1] = d.newImage(scene, {.image = "images/carmap.png",
                                 .width = 10,
                                 .height = 10,
                                 .x = dotAt[1][0],
                                 .y = dotAt[1][1]});

    leftBut = d.newImage(
        scene, {.image = "images/leftbut.png", .width = 250, .height = 250, .x = 80, .y = 270});
    rightBut = d.newImage(
        scene, {.image = "images/rightbut.png", .width = 250, .height = 250, .x = 400, .y = 270});
    // The button shows from the start but takes no taps until raceStart calls attachNitro.
    nitroBut = d.newImage(
        scene, {.image = "images/nitrobut.png", .width = 240, .height = 70, .x = 400, .y = 80});
    leftBut->alpha = rightBut->alpha = nitroBut->alpha = kHoldAlpha;

    auto hudText = [&](const std::string& text, double y) {
        return d.newText(scene, {.text = text,
                                 .x = 210,
                                 .y = y,
                                 .size = 11,
                                 .color = kWhite,
                                 .align = pf::Align::Left,
                                 .boxWidth = 100,
                                 .boxHeight = 14});
    };
    timeText_ = hudText("Time: " + timeText(0), kBarY - 9);
    lastLapText = hudText("Last Lap: " + timeText(0), kBarY + 9);
    lapText = d.newText(scene, {.text = "Lap: 1/" + shell::numText(numLaps),
                                .x = 340,
                                .y = kBarY,
                                .size = 13,
                                .color = kWhite});
    pauseIcon = d.newImage(
        scene, {.image = "images/pause.png", .width = 30, .height = 30, .x = 20, .y = kBarY});
    // Half faded until raceStart brings it to full and gives it its tap.
    pauseIcon->alpha = 0.5;
}

// Builds the pause overlay once, out of sight: the cover has alpha 0 and the buttons sit below the
// play area. setPaused then only moves and shows what is here.
void RaceScene::buildPause() {
    auto& d = display();
    cover = d.newRect(
        scene, {.x = 240, .y = 160, .width = 800, .height = 600, .fill = kBlack, .alpha = 0});
    auto button = [&](const std::string& image, double y) {
        return d.newImage(scene, {.image = image, .width = 200, .height = 40, .x = 240, .y = y});
    };
    butContinue = button("images/butcontinue.png", 400);
    // The "off" picture lies at the same spot as the "on" one, and its alpha alone shows the
    // setting. Both get the same handler, so a tap on either one switches it.
    butSoundOn = button("images/butsoundon.png", 460);
    butSoundOff = button("images/butsoundoff.png", 460);
    butVibeOn = button("images/butvibeon.png", 520);
    butVibeOff = button("images/butvibeoff.png", 520);
    butMenu = button("images/butmenu.png", 580);
    butSoundOff->alpha = drv.soundOn ? 0 : 1;
    butVibeOff->alpha = drv.vibeOn ? 0 : 1;

    auto tap = [](std::function<void()> fn) {
        return [fn](const pf::TapEvent&) {
            fn();
            return true;
        };
    };
    butContinue->onTap = tap([this] { pauseToggle(); });
    // The engine sound is not touched here: the pause has stopped it, and setPaused(false) starts
    // it again only if sound is on by then. The choice is saved at once, so quitting the race
    // keeps it.
    auto soundSwitch = tap([this] {
        drv.soundOn = !drv.soundOn;
        tween(butSoundOff, {.time = kSwitchFadeMs, .alpha = drv.soundOn ? 0.0 : 1.0});
        game.profile().set("SoundOn", drv.soundOn);
        game.profile().save();
    });
    butSoundOn->onTap = butSoundOff->onTap = soundSwitch;
    auto vibeSwitch = tap([this] {
        drv.vibeOn = !drv.vibeOn;
        // A short buzz confirms that vibration is now on.
        if (drv.vibeOn) game.pf.device.vibrate();
        tween(butVibeOff, {.time = kSwitchFadeMs, .alpha = drv.vibeOn ? 0.0 : 1.0});
        game.profile().set("VibeOn", drv.vibeOn);
        game.profile().save();
    });
    butVibeOn->onTap = butVibeOff->onTap = vibeSwitch;
    butMenu->onTap = tap([this] { quitToMenu(); });
}

// Each step schedules the next: the lights come on at 6900, 7700 and 8500 ms, and the race starts
// at 9000 ms. Nothing drives the kart before then, as frameStep is not yet attached.
void RaceScene::startCountdown() {
    auto& audio = *game.pf.audio;
    auto& d = display();
    lights[0] = d.newImage(
        scene, {.image = "images/lightred.png", .width = 50, .height = 50, .x = 140, .y = 100});
    lights[1] = d.newImage(
        scene, {.image = "images/lightred.png", .width = 50, .height = 50, .x = 140, .y = 160});
    lights[2] = d.newImage(
        scene, {.image = "images/lightgreen.png", .width = 50, .height = 50, .x = 140, .y = 220});
    for (Obj l : lights) l->alpha = 0.5;
    if (drv.soundOn) audio.play(game.sounds.EngineStart, {.channel = kEngineStartChannel});

    camera->x = camera->y = kIntroOffset;
    camera->xScale = camera->yScale = kIntroScale;
    tween(camera,
          {.time = kIntroMs, .delay = kIntroDelayMs, .x = 0, .y = 0, .xScale = 1, .yScale = 1});

    auto beep = [this](pf::Sound s) {
        if (drv.soundOn) playOn(s, kBeepChannel, kBeepFadeMs);
    };
    after(6900, [this, beep] {
        if (drv.soundOn) {
            // With sound off engineChannel is not set here, and pitchStep leaves a channel of 0
            // alone.
            engineChannel = game.pf.audio->play(game.sounds.EngineSound, {.loops = -1});
            game.pf.audio->setPitch(engineChannel, drv.p);
        }
        beep(game.sounds.LowSound);
        tween(target, {.time = kTargetFadeMs, .alpha = 0});
        tween(lights[0], {.time = kLightMs, .alpha = 1});
        after(800, [this, beep] {
            beep(game.sounds.LowSound);
            tween(lights[1], {.time = kLightMs, .alpha = 1});
            after(800, [this, beep] {
                beep(game.sounds.HighSound);
                tween(lights[2], {.time = kLightMs, .alpha = 1});
                after(500, [this] {
                    for (Obj l : lights) tween(l, {.time = kLightsOutMs, .alpha = 0});
                    raceStart();
                });
            });
        });
    });
}

void RaceScene::raceStart() {
    attachFrame(true);
    pauseIcon->onTap = [this](const pf::TapEvent&) {
        pauseToggle();
        return true;
    };
    started = true;
    attachNitro(true);
    pauseIcon->alpha = 1;
}

// Frame steps and contacts are switched together, so a pause stops the clock, the motion and the
// contact rules at once. Calls must alternate: attaching twice would overwrite frameListener_, and
// the first listener could no longer be removed.
void RaceScene::attachFrame(bool on) {
    auto& tl = game.pf.timeline;
    if (on) {
        frameListener_ = onEnterFrame([this] { frameStep(); });
        game.pf.physics.setCollisionListener([this](const pf::Collision& c) { onCollision(c); },
                                             owner());
    } else {
        tl.removeEnterFrame(frameListener_);
        game.pf.physics.clearCollisionListener();
    }
}

void RaceScene::attachHoldAreas(bool on) {
    if (!on) {
        leftBut->onTouch = rightBut->onTouch = nullptr;
        return;
    }
    // One handler serves both sides, with dir as the sign. It writes 1 or -1, which steer() turns
    // into 2 or -2 once it has started the turning animation, so each new touch starts that
    // animation afresh.
    auto area = [this](int dir) {
        return [this, dir](const pf::TouchEvent& e) {
            Obj self(&display(), e.target);
            if (e.phase == pf::Phase::Began) {
                drv.u = dir;
                self->alpha = kHeldAlpha;
            } else if (e.phase == pf::Phase::Ended) {
                drv.u = 0;
                self->alpha = kHoldAlpha;
            }
            return true;
        };
    };
    leftBut->onTouch = area(-1);
    rightBut->onTouch = area(+1);
}

void RaceScene::attachNitro(bool on) {
    if (!on) {
        nitroBut->onTap = nullptr;
        return;
    }
    // Starts a nitro, and nitroStep does the rest over the next 49 frames. A tap during a running
    // nitro must be ignored: resetting nitroFrame to 1 would raise the top speed again, to 1.2 *
    // 1.2 = 1.44 times, while the end divides by 1.2 only once.
    nitroBut->onTap = [this](const pf::TapEvent&) {
        if (drv.nitroRunning || drv.nitrosFired >= drv.nitros) return true;
        display().setSequence(nitroIndicator, "On");
        display().play(nitroIndicator);
        drv.nitroRunning = true;
        ++drv.nitrosFired;
        // Shows what is left: with 3 nitros and the first just fired, the text becomes 2.
        display().setText(nitroText, shell::numText(drv.nitros - drv.nitrosFired));
        nitroBut->alpha = 0.3;
        drv.nitroFrame = 1;
        return true;
    };
}

void RaceScene::pauseToggle() {
    // There is no pause during the countdown or after the race has ended, since started is false
    // in both.
    if (!started) return;
    setPaused(!paused);
}

// Call this only with a real change of state, as pauseToggle does: the buttons move by a relative
// step and the listeners must not be attached twice.
void RaceScene::setPaused(bool on) {
    auto& audio = *game.pf.audio;
    if (on) {
        audio.stop(0);
        // The stopped channel is forgotten, so that no pitch is set on it before the engine sound
        // gets a new one.
        engineChannel = 0;
        paused = true;
        attachFrame(false);
        attachNitro(false);
        attachHoldAreas(false);
        cover->alpha = 0.7;
    } else {
        if (drv.soundOn) {
            engineChannel = audio.play(game.sounds.EngineSound, {.loops = -1});
            audio.setPitch(engineChannel, drv.p);
        }
        paused = false;
        attachFrame(true);
        // The nitro button comes back 300 ms after the rest, so the tap that ends the pause cannot
        // also fire a nitro. The race may have ended in the meantime, hence the check of started.
        after(kNitroRearmMs, [this] {
            // A pause in between must not bring the button back.
            if (started && !paused) attachNitro(true);
        });
        attachHoldAreas(true);
        cover->alpha = 0;
    }
    // The step is undone exactly on resuming: the top button goes from 400 to 80 and back to 400.
    for (Obj b : {butContinue, butSoundOn, butSoundOff, butVibeOn, butVibeOff, butMenu})
        b->y += on ? -kPauseRise : kPauseRise;
}

void RaceScene::quitToMenu() {
    // Quitting and finishing share this flag, so whichever comes first wins. A second tap, or an
    // endGame still waiting on its timer, then does nothing.
    if (done) return;
    done = true;
    // The recording is closed, but unlike in endGame no result is stored and WriteFile is not set.
    recorder.end();
    started = false;
    pauseIcon->onTap = nullptr;
    for (Obj b : {butContinue, butSoundOn, butSoundOff, butVibeOn, butVibeOff, butMenu})
        b->onTap = nullptr;
    game.g.SceneToGo = scene::menu;
    game.gotoScene(scene::ad);
}

// Runs a second after the kart has coasted to a stop, scheduled by coast().
void RaceScene::endGame() {
    if (done) return;
    done = true;
    auto& g = game.g;
    // The clock stopped when the player finished, because frameStep coasts from then on and no
    // longer ticks. The coasting and the delay therefore add nothing to the time.
    g.FinalTime = clock.raceValue();
    g.FinalPosition = racers.finalPlace;
    attachFrame(false);
    attachHoldAreas(false);
    started = false;
    pauseIcon->onTap = nullptr;
    game.pf.audio->stop(0);
    engineChannel = 0;
    // recorder.end() is called only for a recorded race, and the file is marked for writing only
    // if it also succeeds.
    g.WriteFile = recordFlag && recorder.end();
    if (kind == RaceKind::Online && session == shell::OnlineCreate) {
        game.gotoScene(scene::upload);  // a created race goes straight to its upload
        return;
    }
    g.SceneToGo = kind == RaceKind::Online ? scene::raceover2 : scene::raceover;
    game.gotoScene(scene::ad);
}

}  // namespace brimble::race
