// Physics used as an overlap detector: a thin wrapper over Box2D 2.4 with zero gravity and
// sleeping off. Bodies belong to display objects and are made of convex polygon fixtures in
// the object's local units (one world unit per Box2D unit, so sensors agree with the track
// data's exact geometry within Box2D's 0.02-unit skin). Every polygon is validated before
// Box2D sees it: Box2D aborts the process on a degenerate one.
//
// A body lives in the coordinates of its object's parent group (every body of one world sits
// in one group); the object's own scale does not scale the body. With no fixtures a body is
// the object's width x height rectangle.
//
// Each frame, bodies take the position and rotation of their display objects, the world
// steps, begin/end events per fixture pair are buffered during the step and dispatched after
// it to the collision listener if one is attached, and bodies with a velocity of their own
// (an angular velocity) move their display objects. The world keeps stepping while no
// listener is attached: an overlap that begins then is never reported, its end is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/timeline.h"

namespace brimble::platform {

struct FixtureDef {
    std::string id;  // unused by the game; kept because shape data carries it
    double density = 1;
    double friction = 0;
    double bounce = 0;
    uint16_t categoryBits = 1;
    uint16_t maskBits = 0xFFFF;
    std::vector<double> shape;  // x1, y1, x2, y2, ...: 3 to 8 vertices, convex
};

enum class BodyType { Static, Dynamic };

struct BodyDef {
    BodyType type = BodyType::Dynamic;
    std::vector<FixtureDef> fixtures;
    bool isSensor = false;
    double linearDamping = 0;
    double angularDamping = 0;
    // Bodies sharing a negative group never test each other (Box2D's group index): bodies
    // that lie on top of one another and that no rule pairs up cost nothing then.
    int collisionGroup = 0;
};

enum class CollisionPhase { Began, Ended };

struct Collision {
    CollisionPhase phase;
    Handle object1, object2;         // the display objects of the two bodies
    int fixture1 = 0, fixture2 = 0;  // fixture indices within each body, 0-based
};

using CollisionListener = std::function<void(const Collision&)>;

// Why a polygon was refused; empty when it is fine. It is judged as Box2D will hold it, in
// float: coordinates within a million, vertices apart and an area beyond float's rounding.
std::string checkPolygon(const std::vector<double>& shape);

class Physics {
  public:
    explicit Physics(Display& display);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Starts the world (gravity 0, 0). Idempotent; bodies can only be added once started.
    void start();
    bool started() const;

    // False (with a line on stderr naming the polygon) when a fixture is not a valid polygon;
    // nothing is added then.
    bool addBody(Obj obj, const BodyDef& def);
    void removeBody(Obj obj);
    bool hasBody(Obj obj) const;
    void setSensor(Obj obj, bool sensor);
    // Degrees per second, clockwise on screen.
    void setAngularVelocity(Obj obj, double degreesPerSecond);

    void setCollisionListener(CollisionListener listener, Owner owner);
    void clearCollisionListener();
    bool listening() const;
    void dropOwner(Owner owner);

    // Frame step.
    void step(double frameMs);

    size_t bodyCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace brimble::platform
