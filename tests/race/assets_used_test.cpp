// Every picture and sound a built scene asks for is in the game's asset list, drawn no larger
// than its listed size, and the build produced it.
#include <gtest/gtest.h>

#include <filesystem>

#include "race/race_support.h"
#include "shell/assets.h"

namespace brimble::race {
namespace {

// Walks what the scene on show draws and checks each picture against the list.
void checkScene(test::TestGame& t, const std::string& scene) {
    auto& assets = t.pf().config().assetDir;
    for (Obj o : t.driver().all(t.pf().root())) {
        if (o->image.empty()) continue;
        const shell::ImageAsset* a = shell::findImage(o->image);
        ASSERT_TRUE(a) << scene << " draws " << o->image << ", which the asset list lacks";
        EXPECT_TRUE(std::filesystem::exists(assets / o->image)) << o->image;
        if (o->kind == platform::Kind::Sprite) {
            EXPECT_EQ(o->width, a->frameWidth) << o->image;
            EXPECT_EQ(o->height, a->frameHeight) << o->image;
        } else {
            // A picture drawn on several screens may be drawn smaller than its listed size,
            // never larger (it would blur), and always with its own shape.
            EXPECT_LE(o->width, a->width) << scene << ": " << o->image;
            EXPECT_LE(o->height, a->height) << scene << ": " << o->image;
            EXPECT_NEAR(o->width * a->height, o->height * a->width, 0.01 * a->width * a->height)
                << scene << ": " << o->image;
        }
    }
}

TEST(Assets, EveryPictureAndSoundTheScenesLoadIsListedAndBuilt) {
    for (int track = 1; track <= 8; ++track) {
        test::TestGame t;
        t.start();
        t.driver().waitMs(400);
        checkScene(t, "menu");
        auto& p = t.game().profile();
        p.set("CurrentTrack", track);
        p.set("Session", 1);
        p.set("CurrentKart", track);  // karts 1 to 8 over the tracks
        for (const char* scene : {"loadrace", "game", "ad", "raceover"}) {
            t.game().gotoScene(scene);
            t.driver().frames(1);
            checkScene(t, scene);
        }
    }
    test::TestGame t;
    t.start();
    std::vector<std::string> loaded, listed;
    for (const auto& c : t.audio().log())
        if (c.op == "load" || c.op == "loadStream") loaded.push_back(c.file);
    for (const auto& s : shell::gameSounds()) listed.push_back(s.name);
    EXPECT_EQ(loaded, listed);
}

}  // namespace
}  // namespace brimble::race
