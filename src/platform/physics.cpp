#include "platform/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace brimble::platform {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
// Box2D aborts on points closer than this (its linear slop squared test, with margin).
constexpr double kMinVertexGap = 0.01;
// Box2D works in float. Far out, float cannot hold a vertex gap the checks here see in double,
// and sums of coordinates leave its range; the game's worlds are a few thousand units across.
constexpr double kMaxCoordinate = 1e6;
// Box2D's own area test runs in float, whose products of coordinates lose about 1e-7 of the
// polygon's extent squared: a sliver thinner than this margin can pass in double and abort there.
constexpr double kMinAreaOfExtent = 1e-4;
constexpr int kVelocityIterations = 1;
constexpr int kPositionIterations = 1;

double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

}  // namespace

std::string checkPolygon(const std::vector<double>& shape) {
    if (shape.size() % 2 != 0) return "odd number of coordinates";
    size_t n = shape.size() / 2;
    if (n < 3 || n > b2_maxPolygonVertices)
        return "needs 3 to 8 vertices, has " + std::to_string(n);
    for (double v : shape)
        if (!std::isfinite(v)) return "a coordinate is not a finite number";
    // The polygon as Box2D will hold it.
    std::vector<double> flat;
    for (double v : shape) {
        if (!(std::fabs(v) <= kMaxCoordinate)) return "a coordinate is beyond a million";
        flat.push_back(static_cast<float>(v));
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            double dx = flat[2 * i] - flat[2 * j], dy = flat[2 * i + 1] - flat[2 * j + 1];
            if (dx * dx + dy * dy < kMinVertexGap * kMinVertexGap) return "two vertices coincide";
        }
    // Convex with one turning direction, and not flat.
    int sign = 0;
    double area2 = 0, extent2 = 0;
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n, k = (i + 2) % n;
        double c = cross(flat[2 * j] - flat[2 * i], flat[2 * j + 1] - flat[2 * i + 1],
                         flat[2 * k] - flat[2 * j], flat[2 * k + 1] - flat[2 * j + 1]);
        // About the first vertex, as Box2D sums it.
        area2 += cross(flat[2 * i] - flat[0], flat[2 * i + 1] - flat[1], flat[2 * j] - flat[0],
                       flat[2 * j + 1] - flat[1]);
        double dx = flat[2 * i] - flat[0], dy = flat[2 * i + 1] - flat[1];
        extent2 = std::max(extent2, dx * dx + dy * dy);
        if (std::fabs(c) < 1e-9) continue;
        int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return "not convex";
        sign = s;
    }
    if (std::fabs(area2) < 1e-6 || std::fabs(area2) < kMinAreaOfExtent * extent2)
        return "has no area";
    return {};
}

struct Physics::Impl : b2ContactListener {
    Display& display;
    std::unique_ptr<b2World> world;

    struct Body {
        Handle obj;
        b2Body* body = nullptr;
        double x = NAN, y = NAN, rotation = NAN;  // the transform last handed to Box2D
        bool spins = false;
    };
    std::unordered_map<uint64_t, Body> bodies;  // by handle
    struct Pending {
        CollisionPhase phase;
        b2Fixture* a;
        b2Fixture* b;
    };
    std::vector<Pending> pending;
    CollisionListener listener;
    Owner listenerOwner = 0;

    explicit Impl(Display& d) : display(d) {}

    static uint64_t key(Handle h) { return (uint64_t(h.gen) << 32) | h.index; }

    void BeginContact(b2Contact* c) override {
        pending.push_back({CollisionPhase::Began, c->GetFixtureA(), c->GetFixtureB()});
    }
    void EndContact(b2Contact* c) override {
        pending.push_back({CollisionPhase::Ended, c->GetFixtureA(), c->GetFixtureB()});
    }

    Handle handleOf(b2Fixture* f) const {
        uint64_t k = f->GetBody()->GetUserData().pointer;
        return {static_cast<uint32_t>(k & 0xFFFFFFFFu), static_cast<uint32_t>(k >> 32)};
    }

    // Hands buffered events to the listener, then forgets them. Events of bodies whose
    // objects are gone are dropped: nobody can act on them.
    void dispatch() {
        std::vector<Pending> events;
        events.swap(pending);
        if (!listener) return;
        for (const Pending& p : events) {
            Collision c{p.phase, handleOf(p.a), handleOf(p.b),
                        static_cast<int>(p.a->GetUserData().pointer),
                        static_cast<int>(p.b->GetUserData().pointer)};
            if (!display.alive(c.object1) || !display.alive(c.object2)) continue;
            if (!listener) break;  // a rule may have detached the listener
            auto fn = listener;
            fn(c);
        }
    }

    void destroy(Body& b) {
        if (b.body) world->DestroyBody(b.body);  // reports the ends of its overlaps at once
        b.body = nullptr;
    }
};

Physics::Physics(Display& display) : impl_(std::make_unique<Impl>(display)) {}

Physics::~Physics() {
    impl_->listener = nullptr;
    impl_->world.reset();
}

void Physics::start() {
    if (impl_->world) return;
    impl_->world = std::make_unique<b2World>(b2Vec2(0, 0));
    // Bodies moved only by their display objects would otherwise fall asleep after half a
    // second and stop reporting contacts.
    impl_->world->SetAllowSleeping(false);
    impl_->world->SetContactListener(impl_.get());
}

bool Physics::started() const {
    return bool(impl_->world);
}

bool Physics::addBody(Obj obj, const BodyDef& def) {
    Node* n = obj.get();
    if (!n || !impl_->world) {
        std::fprintf(stderr, "physics: addBody needs a live object and a started world\n");
        return false;
    }
    std::vector<FixtureDef> fixtures = def.fixtures;
    if (fixtures.empty()) {
        double w = n->width / 2, h = n->height / 2;
        fixtures.push_back({.density = 1, .shape = {-w, -h, w, -h, w, h, -w, h}});
    }
    for (size_t i = 0; i < fixtures.size(); ++i) {
        std::string why = checkPolygon(fixtures[i].shape);
        if (!why.empty()) {
            std::fprintf(stderr, "physics: fixture %zu of %s refused: %s\n", i + 1,
                         n->myName.empty() ? "a body" : n->myName.c_str(), why.c_str());
            return false;
        }
    }
    removeBody(obj);

    b2BodyDef bd;
    bd.type = def.type == BodyType::Static ? b2_staticBody : b2_dynamicBody;
    bd.position.Set(static_cast<float>(n->x), static_cast<float>(n->y));
    bd.angle = static_cast<float>(n->rotation * kDegToRad);
    bd.linearDamping = static_cast<float>(def.linearDamping);
    bd.angularDamping = static_cast<float>(def.angularDamping);
    bd.gravityScale = 0;
    bd.userData.pointer = static_cast<uintptr_t>(Impl::key(obj.handle()));
    b2Body* body = impl_->world->CreateBody(&bd);
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const FixtureDef& f = fixtures[i];
        b2Vec2 pts[b2_maxPolygonVertices];
        size_t count = f.shape.size() / 2;
        for (size_t v = 0; v < count; ++v)
            pts[v].Set(static_cast<float>(f.shape[2 * v]), static_cast<float>(f.shape[2 * v + 1]));
        b2PolygonShape poly;
        poly.Set(pts, static_cast<int32>(count));
        b2FixtureDef fd;
        fd.shape = &poly;
        fd.density = static_cast<float>(f.density);
        fd.friction = static_cast<float>(f.friction);
        fd.restitution = static_cast<float>(f.bounce);
        fd.isSensor = def.isSensor;
        fd.filter.categoryBits = f.categoryBits;
        fd.filter.maskBits = f.maskBits;
        fd.filter.groupIndex = static_cast<int16>(def.collisionGroup);
        fd.userData.pointer = i;
        body->CreateFixture(&fd);
    }
    auto& b = impl_->bodies[Impl::key(obj.handle())];
    b = {obj.handle(), body, n->x, n->y, n->rotation, false};
    return true;
}

void Physics::removeBody(Obj obj) {
    auto it = impl_->bodies.find(Impl::key(obj.handle()));
    if (it == impl_->bodies.end()) return;
    impl_->destroy(it->second);
    impl_->bodies.erase(it);
    impl_->dispatch();
}

bool Physics::hasBody(Obj obj) const {
    return impl_->bodies.count(Impl::key(obj.handle())) != 0;
}

void Physics::setSensor(Obj obj, bool sensor) {
    auto it = impl_->bodies.find(Impl::key(obj.handle()));
    if (it == impl_->bodies.end()) return;
    for (b2Fixture* f = it->second.body->GetFixtureList(); f; f = f->GetNext())
        f->SetSensor(sensor);
}

void Physics::setAngularVelocity(Obj obj, double degreesPerSecond) {
    auto it = impl_->bodies.find(Impl::key(obj.handle()));
    if (it == impl_->bodies.end()) return;
    // From now on the body turns the object: start it from where the object stands.
    if (Node* n = obj.get()) {
        it->second.body->SetTransform(it->second.body->GetPosition(),
                                      static_cast<float>(n->rotation * kDegToRad));
        it->second.rotation = n->rotation;
    }
    it->second.body->SetAngularVelocity(static_cast<float>(degreesPerSecond * kDegToRad));
    it->second.spins = degreesPerSecond != 0;
}

void Physics::setCollisionListener(CollisionListener listener, Owner owner) {
    impl_->listener = std::move(listener);
    impl_->listenerOwner = owner;
}

void Physics::clearCollisionListener() {
    impl_->listener = nullptr;
    impl_->listenerOwner = 0;
}

bool Physics::listening() const {
    return bool(impl_->listener);
}

void Physics::dropOwner(Owner owner) {
    if (owner != 0 && impl_->listenerOwner == owner) clearCollisionListener();
}

size_t Physics::bodyCount() const {
    return impl_->bodies.size();
}

void Physics::step(double frameMs) {
    Impl& im = *impl_;
    if (!im.world) return;
    // Bodies follow their display objects; a body whose object is gone goes with it. Only a
    // changed transform is handed over: a moved body is re-tested against every neighbour.
    for (auto it = im.bodies.begin(); it != im.bodies.end();) {
        Impl::Body& b = it->second;
        Node* n = im.display.get(b.obj);
        if (!n) {
            im.destroy(b);
            it = im.bodies.erase(it);
            continue;
        }
        bool moved = n->x != b.x || n->y != b.y;
        bool turned = !b.spins && n->rotation != b.rotation;
        if (moved || turned) {
            float angle =
                b.spins ? b.body->GetAngle() : static_cast<float>(n->rotation * kDegToRad);
            b.body->SetTransform(b2Vec2(static_cast<float>(n->x), static_cast<float>(n->y)), angle);
            b.x = n->x;
            b.y = n->y;
            b.rotation = n->rotation;
        }
        ++it;
    }
    im.world->Step(static_cast<float>(frameMs / 1000.0), kVelocityIterations, kPositionIterations);
    for (auto& [k, b] : im.bodies) {
        if (!b.spins) continue;
        if (Node* n = im.display.get(b.obj)) {
            n->rotation = b.body->GetAngle() / kDegToRad;
            b.rotation = n->rotation;
        }
    }
    im.dispatch();
}

}  // namespace brimble::platform
