/*
 * Keeps the drawable objects as a tree of nodes in a slot table and answers where they are and
 * what lies under a point. An object starts in create, which fills a slot and links the node to
 * its parent, and ends in destroy, which changes the slot's generation so that get refuses old
 * handles. Parent and child links are handles too, so moving through the tree goes by way of get.
 * Positions come from composing a node's Affine with those of its ancestors; hit testing inverts
 * the result. Sprites share the clock nowMs_, which advanceSprites sets before it picks frames.
 */
#include "platform/display.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace brimble::platform {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// ---- Obj ----

bool Obj::alive() const {
    // A default Obj has no display and counts as dead.
    return d_ && d_->alive(h_);
}

Node* Obj::get() const {
    return d_ ? d_->get(h_) : nullptr;
}

Node* Obj::operator->() const {
    Node* n = get();
    assert(n && "display object used after removal: check the handle with alive() first");
    return n;
}

int Node::frame() const {
    // frameIndex is a position in the sequence's list, not a sheet frame: with frames {5, 6, 7}
    // and frameIndex 1 the answer is 6. Without a sheet, sequences or frames it falls back to 1.
    if (!sheet || sheet->sequences.empty()) return 1;
    const Sequence& s = sheet->sequences[static_cast<size_t>(sequence)];
    if (s.frames.empty()) return 1;
    return s.frames[static_cast<size_t>(std::clamp<int>(frameIndex, 0, int(s.frames.size()) - 1))];
}

// ---- Affine ----

Affine Affine::then(const Affine& m) const {
    // The argument acts first, then this transform: if this one scales by 2 with tx 100 and m
    // moves by 10, the new tx is 2 * 10 + 100 = 120.
    return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
}

void Affine::apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
}

bool Affine::invert(Affine& out) const {
    double det = a * d - b * c;
    // A scale of 0 flattens the node and cannot be undone. out is then left untouched, so callers
    // must check the result before using it.
    if (std::fabs(det) < 1e-12) return false;
    double id = 1.0 / det;
    out.a = d * id;
    out.b = -b * id;
    out.c = -c * id;
    out.d = a * id;
    // Built from the already inverted a to d. For scale 2 and tx 10, out.a is 0.5 and out.tx is
    // -5, so 30 maps back to 10.
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

// Scales first, then rotates, then moves to the node's position.
Affine Affine::of(const Node& n) {
    double r = n.rotation * kPi / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    // y points down, so a positive angle turns clockwise on screen.
    return {cs * n.xScale, sn * n.xScale, -sn * n.yScale, cs * n.yScale, n.x, n.y};
}

// ---- Display ----

Display::Display() {
    slots_.emplace_back();  // slot 0 is never used: index 0 with gen 0 is the null handle
    // The null parent makes the stage a root, so climbs through parents stop there.
    Obj s = create(Obj(), Kind::Group);
    stage_ = s.handle();
}

Display::~Display() = default;

Node* Display::get(Handle h) {
    // A handle matches only while its generation equals the slot's. If slot 5 was at generation 1
    // when its object was removed, it is now at 2, and the old handle {5, 1} gives nullptr even
    // when a new object lives there.
    if (h.gen == 0 || h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return (s.node && s.gen == h.gen) ? s.node.get() : nullptr;
}

const Node* Display::get(Handle h) const {
    return const_cast<Display*>(this)->get(h);
}

Obj Display::create(Obj parent, Kind kind) {
    uint32_t index;
    // Reuses the slot freed last; destroy has already given it a new generation.
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // Taken only after the table has grown, since growing can move the slots. The nodes themselves
    // stay put because each slot only points to its node.
    Slot& slot = slots_[index];
    slot.node = std::make_unique<Node>();
    Node& n = *slot.node;
    n.kind = kind;
    n.self = {index, slot.gen};
    ++live_;
    if (parent.handle().gen != 0) {
        Node* p = get(parent.handle());
        assert(p && p->kind == Kind::Group && "new display object needs a live group as parent");
        n.parent = p->self;
        p->children.push_back(n.self);
    }
    return Obj(this, n.self);
}

Obj Display::newGroup(Obj parent) {
    return create(parent, Kind::Group);
}

Obj Display::newImage(Obj parent, const ImageDef& def) {
    Obj o = create(parent, Kind::Image);
    o->image = def.image;
    o->width = def.width;
    o->height = def.height;
    o->x = def.x;
    o->y = def.y;
    return o;
}

Obj Display::newRect(Obj parent, const RectDef& def) {
    Obj o = create(parent, Kind::Rect);
    o->x = def.x;
    o->y = def.y;
    o->width = def.width;
    o->height = def.height;
    o->fill = def.fill;
    o->alpha = def.alpha;
    return o;
}

Obj Display::newText(Obj parent, const TextDef& def) {
    Obj o = create(parent, Kind::Text);
    Node& n = *o;
    n.text = def.text;
    n.x = def.x;
    n.y = def.y;
    n.font = def.font;
    n.fontSize = def.size;
    n.fill = def.color;
    n.align = def.align;
    // One side above 0 is enough to make a box; the other may stay 0.
    n.boxed = def.boxWidth > 0 || def.boxHeight > 0;
    if (n.boxed) {
        n.width = def.boxWidth;
        n.height = def.boxHeight;
        // Needs text, font and size set above, because lineHeight measures them. With the fallback
        // measure a size 12 line is 14.4 high, so a box 28 high stays on one line and one 30 high
        // wraps. A box without a height always wraps.
        n.wraps = def.boxHeight <= 0 || def.boxHeight >= 2 * lineHeight(n);
    }
    measureText(n);
    return o;
}

Obj Display::newSprite(Obj parent, const SpriteDef& def) {
    assert(def.sheet && !def.sheet->sequences.empty() &&
           "sprite needs a sheet with at least one sequence");
    Obj o = create(parent, Kind::Sprite);
    o->sheet = def.sheet;
    // The sheet's picture is copied to the node, so image lookups find sprites as well.
    o->image = def.sheet->image;
    o->width = def.sheet->frameWidth;
    o->height = def.sheet->frameHeight;
    o->x = def.x;
    o->y = def.y;
    o->sequenceStartMs = nowMs_;
    // An empty name keeps the node's default sequence 0, paused at its first frame.
    if (!def.sequence.empty()) setSequence(o, def.sequence);
    return o;
}

void Display::measureUnboxed(const Node& n, double& w, double& h) const {
    if (metrics_) {
        metrics_->measure(n, w, h);
    } else {
        // Without a font service (never in the game), a rough guess keeps layout sane.
        w = 0.6 * n.fontSize * static_cast<double>(n.text.size());
        // Two lines at size 12 come to 1.2 * 12 * 2 = 28.8.
        h = 1.2 * n.fontSize *
            static_cast<double>(1 + std::count(n.text.begin(), n.text.end(), '\n'));
    }
}

double Display::lineHeight(const Node& n) const {
    double w = 0, h = 0;
    measureUnboxed(n, w, h);
    // Splits the measured height evenly among the lines; empty text counts as one line, so the
    // divisor is at least 1.
    return h / static_cast<double>(1 + std::count(n.text.begin(), n.text.end(), '\n'));
}

void Display::measureText(Node& n) {
    // A box keeps the size it was given, whatever its text becomes.
    if (n.boxed) return;
    double w = 0, h = 0;
    measureUnboxed(n, w, h);
    n.width = w;
    n.height = h;
}

void Display::setText(Obj text, const std::string& value) {
    Node& n = *text;
    n.text = value;
    measureText(n);
}

double Display::contentWidth(Obj obj) {
    return obj->width;
}
double Display::contentHeight(Obj obj) {
    return obj->height;
}

// The first sequence of that name wins. The sprite is left paused, so call play afterwards to
// start it, even if it was running before.
void Display::setSequence(Obj sprite, const std::string& name) {
    Node& n = *sprite;
    for (size_t i = 0; i < n.sheet->sequences.size(); ++i) {
        if (n.sheet->sequences[i].name == name) {
            n.sequence = static_cast<int>(i);
            n.frameIndex = 0;
            n.playing = false;
            n.sequenceStartMs = nowMs_;
            return;
        }
    }
    assert(false && "sprite sequence not in its sheet: add it to the SheetDef");
}

void Display::play(Obj sprite) {
    Node& n = *sprite;
    // A second call while playing must not touch the start time, or the animation would jump.
    if (n.playing) return;
    n.playing = true;
    // Resume from the frame on show.
    const Sequence& s = n.sheet->sequences[static_cast<size_t>(n.sequence)];
    double perFrame = s.frames.empty() ? 0 : s.timeMs / static_cast<double>(s.frames.size());
    // Dates the start back by the frames already shown. With 4 frames in 1000 ms, frameIndex 2 at
    // time 5000 gives a start of 4500, and advanceSprites then computes step 2 again.
    n.sequenceStartMs = nowMs_ - perFrame * n.frameIndex;
}

void Display::pause(Obj sprite) {
    sprite->playing = false;
}

void Display::advanceSprites(double nowMs) {
    nowMs_ = nowMs;
    for (Slot& slot : slots_) {
        Node* n = slot.node.get();
        if (!n || n->kind != Kind::Sprite || !n->playing) continue;
        const Sequence& s = n->sheet->sequences[static_cast<size_t>(n->sequence)];
        int count = static_cast<int>(s.frames.size());
        // A single frame has nothing to advance to, and a run time of 0 would make perFrame a zero
        // divisor.
        if (count <= 1 || s.timeMs <= 0) continue;
        double perFrame = s.timeMs / count;
        // Counts whole frames since the start. The small addition keeps a time that rounding left
        // just under a frame boundary from showing the previous frame.
        long long step =
            static_cast<long long>(std::floor((nowMs - n->sequenceStartMs) / perFrame + 1e-9));
        // The clock can be set back before the start time; the first frame shows then.
        if (step < 0) step = 0;
        // With 4 frames and loopCount 2, steps 0 to 7 play and step 8 stops the sprite on its last
        // frame. A loopCount of 0 skips this test, and step 9 shows frame position 1.
        if (s.loopCount > 0 && step >= static_cast<long long>(count) * s.loopCount) {
            n->frameIndex = count - 1;
            n->playing = false;
        } else {
            n->frameIndex = static_cast<int>(step % count);
        }
    }
}

// Unlinks both directions and keeps the siblings' order. A node without a live parent only has its
// parent handle cleared.
void Display::detach(Node& n) {
    if (Node* p = get(n.parent)) {
        auto& ch = p->children;
        ch.erase(std::remove(ch.begin(), ch.end(), n.self), ch.end());
    }
    n.parent = {};
}

void Display::destroy(Handle h) {
    Node* n = get(h);
    if (!n) return;
    // Children go first, each by its own recursive call. The parent's child list is not edited
    // here, which is why remove detaches the top object beforehand.
    std::vector<Handle> kids = std::move(n->children);
    for (Handle k : kids) destroy(k);
    Slot& slot = slots_[h.index];
    slot.node.reset();
    // Generation 0 marks the null handle, so a counter that wraps around skips it.
    if (++slot.gen == 0) slot.gen = 1;
    free_.push_back(h.index);
    --live_;
}

void Display::remove(Obj obj) {
    Node* n = get(obj.handle());
    if (!n) return;
    assert(obj.handle() != stage_ && "the stage cannot be removed");
    detach(*n);
    destroy(obj.handle());
}

void Display::insert(Obj parent, Obj obj) {
    Node* p = get(parent.handle());
    Node* n = get(obj.handle());
    assert(p && n && p->kind == Kind::Group && "insert needs a live group and a live object");
    // Detaching first keeps the object in one child list only, and makes insertion into its
    // present parent a move to the top. The parent must not lie inside obj, since climbs through
    // parents end only at a node without one.
    detach(*n);
    n->parent = p->self;
    p->children.push_back(n->self);
}

void Display::toFront(Obj obj) {
    Node* n = get(obj.handle());
    if (!n) return;
    Node* p = get(n->parent);
    if (!p) return;
    auto& ch = p->children;
    ch.erase(std::remove(ch.begin(), ch.end(), n->self), ch.end());
    // The last child is drawn last, hence on top.
    ch.push_back(n->self);
}

void Display::toBack(Obj obj) {
    Node* n = get(obj.handle());
    if (!n) return;
    Node* p = get(n->parent);
    if (!p) return;
    auto& ch = p->children;
    ch.erase(std::remove(ch.begin(), ch.end(), n->self), ch.end());
    // The first child is drawn first, hence under its siblings.
    ch.insert(ch.begin(), n->self);
}

Affine Display::worldTransform(Handle h) const {
    const Node* n = get(h);
    if (!n) return {};
    Affine m = Affine::of(*n);
    // Each ancestor is put on the outside, so the node's own transform acts first and the root's
    // last. A dead handle gives the identity.
    for (const Node* p = get(n->parent); p; p = get(p->parent)) m = Affine::of(*p).then(m);
    return m;
}

double Display::effectiveAlpha(Handle h) const {
    double a = 1;
    // Factors multiply up the chain: 0.5 inside a group at 0.5 gives 0.25.
    for (const Node* n = get(h); n; n = get(n->parent)) {
        if (!n->isVisible) return 0;
        a *= n->alpha;
    }
    return a;
}

bool Display::containsPoint(const Node& n, double lx, double ly) const {
    if (n.kind == Kind::Group) return false;
    // The point is in the node's own units with the centre at 0, so a width of 40 accepts -20 to
    // 20, edges included. Scale and rotation were already undone by the inverse.
    return std::fabs(lx) <= n.width / 2 && std::fabs(ly) <= n.height / 2;
}

// Ignores listeners and only asks whether something visible lies under the point, so the order of
// children does not matter.
bool Display::anyHit(Handle h, double x, double y, const Affine& parentM) const {
    const Node* n = get(h);
    if (!n || !n->isVisible || n->alpha <= 0) return false;
    Affine m = parentM.then(Affine::of(*n));
    if (n->kind == Kind::Group) {
        for (Handle c : n->children)
            if (anyHit(c, x, y, m)) return true;
        return false;
    }
    Affine inv;
    if (!m.invert(inv)) return false;
    double lx, ly;
    inv.apply(x, y, lx, ly);
    return containsPoint(*n, lx, ly);
}

Handle Display::hitIn(Handle h, double x, double y, Want want, const Affine& parentM) const {
    const Node* n = get(h);
    if (!n || !n->isVisible || n->alpha <= 0) return {};
    Affine m = parentM.then(Affine::of(*n));
    bool listens = want == Want::Touch ? bool(n->onTouch) : bool(n->onTap);
    if (n->kind == Kind::Group) {
        // Goes from the last child to the first, because the last is drawn on top. A listening
        // child wins over its listening group.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
            Handle found = hitIn(*it, x, y, want, m);
            if (found.gen) return found;
        }
        // No child took the hit itself, so the group takes it if any descendant lies under the
        // point, even one without a listener.
        if (listens) {
            for (Handle c : n->children)
                if (anyHit(c, x, y, m)) return n->self;
        }
        return {};
    }
    // The empty answer lets the caller's loop go on to the siblings below.
    if (!listens) return {};
    Affine inv;
    if (!m.invert(inv)) return {};
    double lx, ly;
    inv.apply(x, y, lx, ly);
    return containsPoint(*n, lx, ly) ? n->self : Handle{};
}

Handle Display::hitTest(Handle root, double x, double y, Want want) const {
    const Node* r = get(root);
    if (!r) return {};
    Affine parentM;
    // Only the parent's transform is passed, because hitIn applies the root's own.
    if (const Node* p = get(r->parent)) parentM = worldTransform(p->self);
    // Ancestors hidden or at alpha 0 hide the whole subtree from taps.
    for (const Node* p = get(r->parent); p; p = get(p->parent))
        if (!p->isVisible || p->alpha <= 0) return {};
    return hitIn(root, x, y, want, parentM);
}

// The visitor must not add or remove objects: the loop below holds a place in the child list while
// it runs.
void Display::walk(Handle root, const std::function<void(const Node&, int)>& visit) const {
    std::function<void(Handle, int)> rec = [&](Handle h, int depth) {
        const Node* n = get(h);
        if (!n) return;
        visit(*n, depth);
        for (Handle c : n->children) rec(c, depth + 1);
    };
    rec(root, 0);
}

}  // namespace brimble::platform
