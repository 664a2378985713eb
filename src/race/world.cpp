// The race world: groups, ground and tiles, the invisible carriers of the road, walls and
// gates, the start line, the bridges, the player's kart with its four sensor bodies and the
// nitro flame, the three computer karts, and the start target.
#include <cstdio>

#include "race/game.h"
#include "race/painthue.h"
#include "trackdata/shapes.h"

namespace brimble::race {

namespace pf = platform;

namespace {

// The tiles fill the square from 0 to 2000 on both axes, so 1000 is its middle. The carriers are
// centred there.
constexpr double kWorldCentre = 1000;
constexpr double kCarrierAlpha = 0.0001;
constexpr double kKartScale = 0.35;
constexpr double kSequenceMs = 300;
constexpr double kTargetSpin = 100;  // degrees a second

// Bodies that lie on one another and that no collision rule pairs up share a group and never
// test each other: the carriers, the bridges, the start line and the target; the player's own
// four bodies; the computer karts among themselves.
constexpr int kGroupScenery = -1;
constexpr int kGroupPlayer = -2;
constexpr int kGroupOpponents = -3;

// Corners go round the rectangle as x, y pairs: rect(-14, 15, 14, 22) gives (-14, 15), (14, 15),
// (14, 22), (-14, 22). Swapping two neighbours would make the edges cross.
std::vector<double> rect(double x0, double y0, double x1, double y1) {
    return {x0, y0, x1, y0, x1, y1, x0, y1};
}

// Sheets are shared by every sprite made from them.
std::shared_ptr<pf::SheetDef> kartSheet(int kart, bool superKart, bool player) {
    auto sheet = std::make_shared<pf::SheetDef>();
    // Kart 3 loads images/kart3.png, or images/kart3b.png as a super kart; gameImages lists both
    // forms for karts 1 to 9.
    sheet->image = "images/kart" + std::to_string(kart) + (superKart ? "b" : "") + ".png";
    sheet->frameWidth = 100;
    sheet->frameHeight = 160;
    sheet->frameCount = 5;
    // The player's turns run through two frames, while a computer kart has just the second of each
    // pair, 3 or 5.
    sheet->sequences = {
        {.name = "driving", .frames = {1}, .timeMs = kSequenceMs, .loopCount = 0},
        {.name = "turnleft",
         .frames = player ? std::vector<int>{2, 3} : std::vector<int>{3},
         .timeMs = kSequenceMs,
         .loopCount = 1},
        {.name = "turnright",
         .frames = player ? std::vector<int>{4, 5} : std::vector<int>{5},
         .timeMs = kSequenceMs,
         .loopCount = 1},
    };
    return sheet;
}

}  // namespace

// Creation order matters here: within a group, what is made later lies above what was made before
// unless toFront moves it. The world group must exist before the carriers and buildKarts put
// objects into it, and physics starts before the first body is added.
void RaceScene::buildWorld(Obj group) {
    auto& d = display();
    auto& physics = game.pf.physics;
    scene = group;
    const TrackLook& look = trackLook(track);

    // The ground colour seen beyond the tiles, under everything.
    d.newRect(scene, {.x = 240,
                      .y = 160,
                      .width = 5000,
                      .height = 5000,
                      .fill = pf::Color::rgb255(look.r, look.g, look.b)});
    // From camera to world each group sits inside the one before, so their offsets add up and one
    // can move without changing the others' own positions.
    camera = d.newGroup(scene);
    shake = d.newGroup(camera);
    world = d.newGroup(shake);
    tiles = d.newGroup(world);
    // Made straight after tiles, so its contents lie above the ground and below the karts, which
    // join world later.
    effects = d.newGroup(world);

    physics.start();
    // Tiles are numbered from 1, left to right in rows of four, and placed by their centres. Tile
    // 7 has column 6 % 4 = 2 and row 6 / 4 = 1, so it goes to x 1250, y 750. The row relies on
    // integer division.
    for (int n = 1; n <= 16; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "images/track%d/images/track_%02d.jpg", track, n);
        d.newImage(tiles, {.image = name,
                           .width = 500,
                           .height = 500,
                           .x = 250.0 + 500 * ((n - 1) % 4),
                           .y = 250.0 + 500 * ((n - 1) / 4)});
    }

    trackdata::ShapeSet bridgeSet = trackdata::bridge.physicsDataBridge(1);
    trackdata::ShapeSet roadSet = trackdata::trackMask(track).physicsData(4);
    trackdata::ShapeSet wallSet = trackdata::trackHit(track).physicsDatahit(1);
    trackdata::CpModule cp = trackdata::trackCp(track);
    std::array<trackdata::ShapeSet, 9> gateSets;
    for (int k = 1; k <= 9; ++k) gateSets[k - 1] = cp.gate(k, 1);

    // Makes one nearly transparent rectangle over the whole tiled square and hangs the named
    // outline on it as a sensor body. The object is returned with or without a body, so the gate
    // loop can set myID on it either way.
    auto carrier = [&](const trackdata::ShapeSet& set, const char* body, const char* role) {
        Obj c = d.newRect(world, {.x = kWorldCentre,
                                  .y = kWorldCentre,
                                  .width = 2000,
                                  .height = 2000,
                                  .alpha = kCarrierAlpha});
        c->myName = role;
        // A set that failed to load stays bodiless: an empty body would be the whole
        // 2000 x 2000 rectangle.
        if (set.get(body).empty()) return c;
        physics.addBody(c, {.type = pf::BodyType::Dynamic,
                            .fixtures = set.get(body),
                            .collisionGroup = kGroupScenery});
        physics.setSensor(c, true);
        return c;
    };
    road = carrier(roadSet, "track1", "Track");
    walls = carrier(wallSet, "track1hit", "HitStop");
    // Gate numbers run from 1 to 9 but the array starts at 0, so gate 9 is gates[8] with myID 9.
    for (int k = 1; k <= 9; ++k) {
        gates[k - 1] = carrier(gateSets[k - 1], "trackCP1", "CheckPoint");
        gates[k - 1]->myID = k;
    }

    startLine = d.newImage(
        world,
        {.image = "images/startfinish.png", .width = 30, .height = 150, .x = 1370, .y = 1435});
    startLine->alpha = 0.3;
    // The picture above has no body; this narrower strip is what gets touched. Its fixture is
    // measured from the strip's own centre, hence the halves: a lineH of 150 would reach from -75
    // to 75.
    startSensor = d.newRect(
        world, {.x = 1370, .y = 1435, .width = 20, .height = look.lineH, .alpha = kCarrierAlpha});
    startSensor->myName = "StartFinish";
    physics.addBody(startSensor,
                    {.type = pf::BodyType::Static,
                     .fixtures = {{.density = 1,
                                   .friction = 0,
                                   .bounce = 0.5,
                                   .shape = rect(-10, -look.lineH / 2, 10, look.lineH / 2)}},
                     .isSensor = true,
                     .collisionGroup = kGroupScenery});

    // The karts come before the bridges, so a kart passing a bridge is drawn beneath it.
    buildKarts();

    // Bridges carry the same myName as the wall carrier, so code that goes by that name alone
    // treats touching either one alike.
    for (const BridgePlace& b : bridgesOf(track)) {
        Obj pic = d.newImage(
            world, {.image = "images/bridge.png", .width = 140, .height = 300, .x = b.x, .y = b.y});
        pic->rotation = b.rotation;
        pic->myName = "HitStop";
        physics.addBody(pic, {.type = pf::BodyType::Dynamic,
                              .fixtures = bridgeSet.get("bridge"),
                              .isSensor = true,
                              .collisionGroup = kGroupScenery});
        bridges.push_back(pic);
    }

    // Shifts the world so that the player's slot lands on screen point (240, 160). A slot at
    // (1400, 1460) gives world offsets of -1160 and -1300. playerSlot() counts from 1, so a result
    // of 0 would index before the array.
    const GridSlot slot = kGridSlots[playerSlot() - 1];
    world->x = 240 - slot.x;
    world->y = 160 - slot.y;
    target = d.newImage(
        world,
        {.image = "images/target.png", .width = 100, .height = 100, .x = slot.x, .y = slot.y});
    target->xScale = target->yScale = 0.7;
    target->alpha = 0.5;
    target->myName = "Target";
    physics.addBody(target,
                    {.fixtures = {{.density = 1, .bounce = 0.5, .shape = rect(-50, -50, 50, 50)}},
                     .isSensor = true,
                     .collisionGroup = kGroupScenery});
    // The spin acts on the body, so it follows addBody. At 100 degrees a second a full turn takes
    // 3.6 seconds.
    physics.setAngularVelocity(target, kTargetSpin);
}

// Needs the world group, the kart number and paintJobs[1] to be set already. It places the
// player's sprites first, then one online rival or three computer karts, and settles the drawing
// order last.
void RaceScene::buildKarts() {
    auto& d = display();
    auto& physics = game.pf.physics;
    bool superKart = game.profileBool("SuperKart");
    const GridSlot slot = kGridSlots[playerSlot() - 1];

    auto playerSheet = kartSheet(kart, superKart, true);
    // All karts start alike: a 100 x 160 frame drawn at 0.35 is 35 x 56 units, and the rotation of
    // 270 lays the tall picture on its side along the road.
    auto sprite = [&](const std::shared_ptr<pf::SheetDef>& sheet, const char* name, double x,
                      double y) {
        Obj o = d.newSprite(world, {.sheet = sheet, .sequence = "driving", .x = x, .y = y});
        o->xScale = o->yScale = kKartScale;
        o->rotation = 270;
        o->myName = name;
        return o;
    };
    // The four player bodies differ only in outline. Being sensors, they report contacts without
    // pushing anything, and their shared group keeps them from reporting each other.
    auto playerBody = [&](Obj o, std::vector<double> shape) {
        physics.addBody(o, {.fixtures = {{.density = 1, .bounce = 0.5, .shape = std::move(shape)}},
                            .isSensor = true,
                            .linearDamping = 1,
                            .angularDamping = 1,
                            .collisionGroup = kGroupPlayer});
    };
    // Four sprites start on the same spot, but only this one is drawn; the others stay at alpha 0
    // and serve as bodies. Its strip lies at the positive y end of the kart, opposite the strips
    // of car and carmain.
    carVisible = sprite(playerSheet, "carVisible", slot.x, slot.y);
    carVisible->hue = PaintHue(kart, paintJobs[1]);
    playerBody(carVisible, rect(-14, 15, 14, 22));
    car = sprite(playerSheet, "car", slot.x, slot.y);
    car->alpha = 0;
    playerBody(car, rect(-8, -22, 8, -15));
    carmain = sprite(playerSheet, "carmain", slot.x, slot.y);
    carmain->alpha = 0;
    playerBody(carmain, rect(-8, -22, 8, -15));
    // Covers the kart over its full 44-unit length, where the other three bodies cover just a
    // 7-unit strip at one end.
    carCounter = sprite(playerSheet, "carCounter", slot.x, slot.y);
    carCounter->alpha = 0;
    playerBody(carCounter, rect(-12, -22, 12, 22));

    auto sparks = std::make_shared<pf::SheetDef>(pf::SheetDef{
        .image = "images/sparks.png",
        .frameWidth = 100,
        .frameHeight = 200,
        .frameCount = 3,
        .sequences = {{.name = "Spark", .frames = {1, 2, 3}, .timeMs = 150, .loopCount = 0}}});
    // The flame is animated from the start but kept at alpha 0, so showing it takes no more than
    // raising its alpha. It has no body.
    spark = d.newSprite(world, {.sheet = sparks, .sequence = "Spark", .x = slot.x, .y = slot.y});
    d.play(spark);
    spark->xScale = spark->yScale = 0.37;
    spark->rotation = 270;
    spark->myName = "spark";
    spark->alpha = 0;

    auto opponent = [&](int kartNo, int carId, const GridSlot& s) {
        Obj o = sprite(kartSheet(kartNo, superKart, false), "othercar", s.x, s.y);
        o->CarID = carId;
        o->speed = 0;
        physics.addBody(
            o, {.fixtures = {{.density = 1, .bounce = 0.5, .shape = rect(-12, -22, 12, 22)}},
                .isSensor = true,
                .collisionGroup = kGroupOpponents});
        // CarID 1 is left out, so CarID 2 to 4 fill entries 0 to 2. A carId outside that range
        // would write outside the array.
        opponents[static_cast<size_t>(carId - 2)] = o;
        return o;
    };
    // An online race has a single rival, CarID 2, so only opponents[0] is filled here. A kart
    // value of 12 becomes 9, and one that is not a number becomes 2.
    if (kind == RaceKind::Online) {
        // The downloaded race's kart and paint job, as texts from the race list or numbers.
        // Clamped before it becomes an int: a record's kart may be any number.
        int otherCar = static_cast<int>(std::clamp(game.g.OtherCar.numberOr(2), 1.0, 9.0));
        Obj o = opponent(otherCar, 2, kGridSlots[side ? 0 : 1]);
        if (game.g.OtherColor) o->hue = PaintHue(game.g.OtherCar, *game.g.OtherColor);
        // The rival is still built with its body; it is only made invisible.
        if (session == shell::OnlineCreate) o->alpha = 0;
    } else {
        const int opKarts[3] = {game.g.OpKart2, game.g.OpKart3, game.g.OpKart4};
        // For i = 0 this makes CarID 2 on kGridSlots[1], stored in opponents[0] with its paint in
        // paintJobs[2]. The first grid slot is not used by these karts.
        for (int i = 0; i < 3; ++i) {
            int carId = i + 2;
            Obj o = opponent(opKarts[i], carId, kGridSlots[i + 1]);
            paintJobs[static_cast<size_t>(carId)] = game.pf.random.range(1, 5);
            o->hue = PaintHue(opKarts[i], paintJobs[static_cast<size_t>(carId)]);
            // Practice keeps the three karts in place, so opponents is filled as in a race, but
            // hides them.
            if (session == shell::Practice) o->alpha = 0;
        }
        if (session == shell::Practice) ghost = true;
    }

    // Lifts the player's kart above the opponents made after it, then the flame above the kart.
    // Reversing the two calls would put the kart over its flame.
    d.toFront(carVisible);
    d.toFront(spark);
}

}  // namespace brimble::race
