/*
 * Checks channel playback, completion callbacks, volume, fades, pitch and the call log of the
 * Audio interface, mostly on SilentAudio, whose time the tests advance by calling update with
 * milliseconds. The fixture writes a fresh asset folder before a test body runs; the test then
 * loads from it, plays on numbered channels and steps time frame by frame. Completions collects
 * what the callbacks report: true for a sound that ran out, false for one that was stopped. The
 * last test repeats the main steps on the OpenAL backend and leaves out exact end times.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace brimble::platform {
namespace {

namespace fs = std::filesystem;

// One game frame at 30 per second, about 33.33 ms, so a 500 ms sound spans 15 frames and a 1000 ms
// sound 30.
constexpr double kFrameMs = 1000.0 / 30.0;

// Here frames counts sample frames, one sample for each channel, not game frames. The length is
// frames * 1000 / rate whatever the channel count: skid.wav lasts 4000 * 1000 / 8000 = 500 ms
// although it is stereo.
struct Fixture {
    const char* name;
    int format;
    int channels;
    int rate;
    int frames;
};

// Lengths are whole game frames, so "busy until the frame it ends" can be checked exactly.
constexpr Fixture kFixtures[] = {
    {"beep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 8000},              // 1000 ms
    {"skid.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, 4000},              // 500 ms
    {"crash.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 44100, 22050},  // 500 ms
    {"music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, 11025},           // 500 ms
    {"empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 0},
};

// Each test gets an asset folder of tiny generated sounds (a 440 Hz tone; MP3 written from
// floats, as stereo MP3 from shorts comes out corrupt).
class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep test processes running side by side from deleting
        // each other's folders.
        assets_ = fs::temp_directory_path() /
                  ("brimble-audio-" + std::to_string(::getpid()) + "-" + info->name());
        // A run that died before TearDown may have left a folder under the same name.
        fs::remove_all(assets_);
        fs::create_directories(assets_);
        for (const Fixture& f : kFixtures) write(f);
        // Starts like a WAV file but has no valid content after that, so loading has to fail on
        // the data and not on a missing file.
        std::ofstream(assets_ / "broken.wav") << "RIFF but not really a sound";
    }
    void TearDown() override { fs::remove_all(assets_); }

    // ASSERT_NE needs a function returning void and leaves only this function. SetUp goes on with
    // the next sound, but GoogleTest then skips the test body because a fatal failure was
    // recorded.
    void write(const Fixture& f) const {
        SF_INFO info{.frames = 0,
                     .samplerate = f.rate,
                     .channels = f.channels,
                     .format = f.format,
                     .sections = 0,
                     .seekable = 0};
        SNDFILE* file = sf_open((assets_ / f.name).c_str(), SFM_WRITE, &info);
        // No handle exists after a failed open, so the reason is asked for with a null one.
        ASSERT_NE(file, nullptr) << f.name << ": " << sf_strerror(nullptr);
        // Samples are interleaved, one float per channel and frame: skid.wav needs 4000 * 2 =
        // 8000. For empty.wav the vector is empty and the file gets no sound data.
        std::vector<float> samples(static_cast<size_t>(f.frames * f.channels));
        // The integer division i / f.channels turns a sample index into a frame index, so both
        // channels of a stereo frame get the same value: samples 6 and 7 both belong to frame 3.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin(static_cast<float>(i / f.channels) * 440.0f * 6.2832f /
                                         static_cast<float>(f.rate));
        // This call counts frames, not floats, so it takes f.frames and not samples.size().
        sf_writef_float(file, samples.data(), f.frames);
        // Closing completes the header and flushes the data, which must happen before a test loads
        // the file.
        sf_close(file);
    }

    // Runs n game frames.
    static void frames(Audio& audio, int n) {
        // Steps one frame at a time, not in one long update, so a test can look at the exact frame
        // in which a sound ends.
        for (int i = 0; i < n; ++i) audio.update(kFrameMs);
    }

    fs::path assets_;
};

// What completions a test saw, in order.
struct Completions {
    std::vector<bool> seen;
    // The callback keeps a pointer to this object, so the object must stay where it is for as long
    // as the callback can still be called.
    std::function<void(bool)> recorder() {
        return [this](bool completed) { seen.push_back(completed); };
    }
};

TEST_F(AudioTest, SoundsThatCannotBeReadAreNullAndPlayNothing) {
    // The three files fail for different reasons: no file, unreadable data, and a valid file with
    // zero sample frames.
    for (const char* file : {"missing.wav", "broken.wav", "empty.wav"}) {
        SCOPED_TRACE(file);
        // A new backend for each file keeps the log check below to the calls of one round.
        SilentAudio audio(assets_);
        Sound sound = audio.loadSound(file);
        Sound stream = audio.loadStream(file);
        EXPECT_FALSE(sound);
        EXPECT_FALSE(stream);
        // A null sound gives 0 even when a channel is named, and leaves that channel free.
        EXPECT_EQ(audio.play(sound, {.channel = 3}), 0);
        EXPECT_EQ(audio.play(stream, {}), 0);
        EXPECT_FALSE(audio.isPlaying(3));
        EXPECT_EQ(audio.findFreeChannel(), 1);
        ASSERT_EQ(audio.log().size(), 2u);  // the two loads, no play
    }
}

TEST_F(AudioTest, ChannelStaysBusyForItsSoundsLengthTimesItsPlays) {
    struct Case {
        const char* file;
        bool stream;
        // Counts the plays after the first, so the length is (loops + 1) times the file's.
        // beep.wav with loops 2 lasts 3 * 30 = 90 frames: busy after 89 updates, free after the
        // 90th.
        int loops;
        int lastBusyFrame;  // the channel is free from the frame after it
    };
    const Case cases[] = {
        {"beep.wav", false, 0, 29},  {"beep.wav", false, 2, 89},  {"skid.wav", false, 0, 14},
        {"crash.mp3", false, 0, 14}, {"crash.mp3", false, 1, 29}, {"music.wav", true, 0, 14},
        {"music.wav", true, 3, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " loops " + std::to_string(c.loops));
        SilentAudio audio(assets_);
        Sound sound = c.stream ? audio.loadStream(c.file) : audio.loadSound(c.file);
        Completions done;
        ASSERT_EQ(
            audio.play(sound, {.channel = 5, .loops = c.loops, .onComplete = done.recorder()}), 5);
        frames(audio, c.lastBusyFrame);
        EXPECT_TRUE(audio.isPlaying(5));
        EXPECT_TRUE(done.seen.empty());
        frames(audio, 1);
        EXPECT_FALSE(audio.isPlaying(5));
        EXPECT_EQ(done.seen, std::vector<bool>{true});
        // Another 30 frames show that the completion is reported once and not again.
        frames(audio, 30);
        EXPECT_EQ(done.seen, std::vector<bool>{true});
    }
}

TEST_F(AudioTest, SoundLoopingForeverKeepsItsChannelUntilStopped) {
    SilentAudio audio(assets_);
    Completions done;
    audio.play(audio.loadSound("beep.wav"),
               {.channel = 2, .loops = -1, .onComplete = done.recorder()});
    // A single step of about eleven days: an endless sound must neither run out nor report
    // completion, however far time jumps.
    audio.update(1e9);
    EXPECT_TRUE(audio.isPlaying(2));
    audio.stop(2);
    EXPECT_FALSE(audio.isPlaying(2));
    EXPECT_EQ(done.seen, std::vector<bool>{false});
}

TEST_F(AudioTest, AnyChannelMeansTheLowestFreeOne) {
    SilentAudio audio(assets_);
    Sound beep = audio.loadSound("beep.wav");
    // Leaves 3 as the gap, so a search that took the channel after the highest busy one would give
    // 5 and fail.
    for (int ch : {1, 2, 4}) audio.play(beep, {.channel = ch, .loops = -1});
    EXPECT_EQ(audio.findFreeChannel(), 3);
    EXPECT_EQ(audio.play(beep, {.loops = -1}), 3);
    // Channel 3 was just taken and 4 is still busy, so the search goes on to 5.
    EXPECT_EQ(audio.play(beep, {.loops = -1}), 5);
    audio.stop(2);
    EXPECT_EQ(audio.findFreeChannel(), 2);

    // Naming a channel takes it whether it is busy or not, so this fills every channel from 1 to
    // kChannels.
    for (int ch = 1; ch <= kChannels; ++ch) audio.play(beep, {.channel = ch, .loops = -1});
    audio.clearLog();
    // Channels that play sounds count from 1, which leaves 0 free to mean that none was found.
    EXPECT_EQ(audio.findFreeChannel(), 0);
    EXPECT_EQ(audio.play(beep, {}), 0);
    // A play that finds no channel is not logged, and neither is the search itself.
    EXPECT_TRUE(audio.log().empty());
}

TEST_F(AudioTest, StopEndsOneChannelOrAllAndReportsThemStopped) {
    SilentAudio audio(assets_);
    Sound beep = audio.loadSound("beep.wav");
    // Four entries so that the index is the channel number; entry 0 stays unused.
    Completions done[4];
    for (int ch = 1; ch <= 3; ++ch)
        audio.play(beep, {.channel = ch, .onComplete = done[ch].recorder()});

    audio.stop(2);
    EXPECT_EQ(done[2].seen, std::vector<bool>{false});
    EXPECT_TRUE(done[1].seen.empty());
    EXPECT_TRUE(audio.isPlaying(1));

    audio.stop(2);  // nothing left there to report
    // Channel 0 addresses every channel. Channel 2 is already silent, so its list must still hold
    // a single false afterwards.
    audio.stop(0);
    for (int ch = 1; ch <= 3; ++ch) {
        EXPECT_FALSE(audio.isPlaying(ch));
        EXPECT_EQ(done[ch].seen, std::vector<bool>{false}) << "channel " << ch;
    }
    // 60 frames are 2000 ms, twice the length of beep.wav, so a completion still pending would
    // have shown up by now.
    frames(audio, 60);  // a stopped sound never also completes
    EXPECT_EQ(done[1].seen, std::vector<bool>{false});
}

TEST_F(AudioTest, PlayingOnABusyChannelStopsWhatWasThere) {
    SilentAudio audio(assets_);
    Completions first, second;
    audio.play(audio.loadSound("beep.wav"), {.channel = 6, .onComplete = first.recorder()});
    // Leaves 10 of the old sound's 30 frames. Had the new sound inherited them, it would end
    // before the 14 frames checked below.
    frames(audio, 20);
    audio.play(audio.loadSound("skid.wav"), {.channel = 6, .onComplete = second.recorder()});
    EXPECT_EQ(first.seen, std::vector<bool>{false});
    frames(audio, 14);  // the new sound's own 500 ms, not what was left of the old one
    EXPECT_TRUE(audio.isPlaying(6));
    frames(audio, 1);
    EXPECT_FALSE(audio.isPlaying(6));
    EXPECT_EQ(second.seen, std::vector<bool>{true});
    EXPECT_EQ(first.seen, std::vector<bool>{false});
}

TEST_F(AudioTest, CompletionMayStartTheNextSoundOnItsChannel) {
    SilentAudio audio(assets_);
    Sound skid = audio.loadSound("skid.wav");
    int nextChannel = -1;
    // The callback runs inside update and plays on the channel that has just ended. The ended
    // sound must be off the channel before the callback runs, and update must not clear the
    // channel afterwards, or the new sound would be lost.
    audio.play(skid, {.channel = 4, .onComplete = [&](bool) {
                          nextChannel = audio.play(skid, {.channel = 4, .loops = -1});
                      }});
    frames(audio, 15);
    EXPECT_EQ(nextChannel, 4);
    EXPECT_TRUE(audio.isPlaying(4));
}

TEST_F(AudioTest, VolumeIsPerChannelWithAMasterOnChannelZero) {
    SilentAudio audio(assets_);
    for (int ch = 0; ch <= kChannels; ++ch) EXPECT_EQ(audio.volume(ch), 1.0) << "channel " << ch;
    audio.setVolume(0.5, 4);
    audio.setVolume(0.25, 0);
    // The master is kept apart from the channels: reading channel 4 gives 0.5, not 0.5 * 0.25.
    EXPECT_EQ(audio.volume(4), 0.5);
    EXPECT_EQ(audio.volume(3), 1.0);
    EXPECT_EQ(audio.volume(0), 0.25);

    struct Case {
        double set, kept;
    };
    // Values outside 0 to 1 are clamped to the nearer end.
    for (Case c : {Case{-0.5, 0}, Case{3, 1}, Case{0.75, 0.75}}) {
        audio.setVolume(c.set, 7);
        EXPECT_EQ(audio.volume(7), c.kept) << "set " << c.set;
    }
    // NaN cannot be clamped, so the call changes nothing and the 0.75 from the loop's last case
    // stays.
    audio.setVolume(std::nan(""), 7);
    EXPECT_EQ(audio.volume(7), 0.75);
}

TEST_F(AudioTest, FadeInRaisesTheChannelFromSilenceToItsVolume) {
    SilentAudio audio(assets_);
    audio.setVolume(0.5, 3);
    audio.play(audio.loadStream("music.wav"), {.channel = 3, .loops = -1, .fadeInMs = 500});
    struct Step {
        double ms, volume;
    };
    // The steps add up to 0, 100, 250, 500 and 700 ms of a 500 ms fade to 0.5. After 100 ms the
    // volume is 0.5 * 100 / 500 = 0.1, and past the end it stays at 0.5.
    for (Step s : {Step{0, 0}, Step{100, 0.1}, Step{150, 0.25}, Step{250, 0.5}, Step{200, 0.5}}) {
        audio.update(s.ms);
        EXPECT_NEAR(audio.volume(3), s.volume, 1e-9) << "after another " << s.ms << " ms";
    }
    audio.stop(3);
    audio.play(audio.loadSound("beep.wav"), {.channel = 3});
    EXPECT_EQ(audio.volume(3), 0.5);  // no fade asked this time
}

TEST_F(AudioTest, PitchBelongsToTheSoundPlayingOnTheChannel) {
    SilentAudio audio(assets_);
    Sound engine = audio.loadSound("beep.wav");
    int ch = audio.play(engine, {.loops = -1});
    EXPECT_EQ(audio.pitch(ch), 1.0);
    audio.setPitch(ch, 1.7);
    EXPECT_EQ(audio.pitch(ch), 1.7);
    // A pitch must be finite and above zero; any of these leaves the earlier 1.7 in place.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        audio.setPitch(ch, bad);
        EXPECT_EQ(audio.pitch(ch), 1.7) << "pitch " << bad;
    }
    // The next sound on that channel starts at its natural pitch.
    audio.play(engine, {.channel = ch});
    EXPECT_EQ(audio.pitch(ch), 1.0);
}

TEST_F(AudioTest, LogRecordsEveryCallThatReachedAChannelOrAFile) {
    SilentAudio audio(assets_);
    Sound engine = audio.loadSound("beep.wav");
    // A load is logged even when it fails.
    audio.loadStream("missing.wav");
    audio.setVolume(0.5, 4);
    // The log holds the channel that was picked, 1, not the unset one of the request, and the fade
    // time becomes the entry's value.
    audio.play(engine, {.loops = -1, .fadeInMs = 10});
    audio.setPitch(1, 1.25);
    audio.stop(0);

    struct Row {
        std::string op, file;
        int channel, loops;
        double value;
    };
    const std::vector<Row> want = {
        {"load", "beep.wav", 0, 0, 0}, {"loadStream", "missing.wav", 0, 0, 0},
        {"volume", "", 4, 0, 0.5},     {"play", "beep.wav", 1, -1, 10},
        {"pitch", "", 1, 0, 1.25},     {"stop", "", 0, 0, 0},
    };
    // Must be fatal: the loop below indexes the log by the expected size.
    ASSERT_EQ(audio.log().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const AudioCall& got = audio.log()[i];
        SCOPED_TRACE(want[i].op);
        EXPECT_EQ(got.op, want[i].op);
        EXPECT_EQ(got.file, want[i].file);
        EXPECT_EQ(got.channel, want[i].channel);
        EXPECT_EQ(got.loops, want[i].loops);
        EXPECT_EQ(got.value, want[i].value);
    }
}

// The real backend on OpenAL Soft's "No Output" device: nothing is heard and its clock is the
// wall clock, so only what does not depend on timing is checked.
TEST_F(AudioTest, OpenAlBackendPlaysStopsAndBendsPitchOnTheNullDevice) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    std::unique_ptr<Audio> audio = makeOpenAlAudio(assets_);
    // The factory may hand back a SilentAudio, which would meet many of the checks below without
    // OpenAL ever being used.
    ASSERT_EQ(dynamic_cast<SilentAudio*>(audio.get()), nullptr) << "no OpenAL device opened";

    EXPECT_FALSE(audio->loadSound("missing.wav"));
    Sound beep = audio->loadSound("beep.wav");
    Sound crash = audio->loadSound("crash.mp3");
    Sound music = audio->loadStream("music.wav");
    ASSERT_TRUE(beep && crash && music);

    Completions musicDone, beepDone;
    EXPECT_EQ(
        audio->play(music, {.loops = -1, .fadeInMs = 500, .onComplete = musicDone.recorder()}), 1);
    EXPECT_EQ(audio->play(beep, {.channel = 4, .loops = -1, .onComplete = beepDone.recorder()}), 4);
    EXPECT_EQ(audio->play(crash, {.channel = 6, .loops = 2}), 6);
    audio->setPitch(4, 1.5);
    audio->setVolume(0.5, 0);
    frames(*audio, 10);
    EXPECT_TRUE(audio->isPlaying(1));  // looping forever, whatever the wall clock did
    // The fade follows the time given to update: 10 * 33.33 / 500 is about 0.667. The master
    // volume of 0.5 does not enter the value.
    EXPECT_NEAR(audio->volume(1), 10 * kFrameMs / 500, 1e-9);

    audio->stop(4);
    EXPECT_FALSE(audio->isPlaying(4));
    EXPECT_EQ(beepDone.seen, std::vector<bool>{false});
    // Also ends the crash on channel 6, and frees channel 1 for the search below.
    audio->stop(0);
    EXPECT_EQ(musicDone.seen, std::vector<bool>{false});
    EXPECT_EQ(audio->findFreeChannel(), 1);
}

}  // namespace
}  // namespace brimble::platform
