// The display list: a tree of groups, images, rectangles, texts and sprites in logical
// screen units (480 x 320, y down, rotation in degrees clockwise). Every object is centred on
// its position; a group's origin is its position. Later children draw above earlier ones.
//
// Objects live in a slot table and are reached through handles (index + generation), so a
// handle kept by a late timer or reply to a removed object is detectably dead rather than
// dangling. `Obj` is the handle the game uses; `operator->` reaches the live node.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pixels.h"
#include "platform/value.h"

namespace brimble::platform {

struct Handle {
    uint32_t index = 0;
    uint32_t gen = 0;  // 0: the null handle
    bool operator==(const Handle&) const = default;
};

enum class Kind { Group, Image, Rect, Text, Sprite };
enum class Align { Left, Center, Right };
enum class Font { System, SystemBold };

struct Color {
    double r = 1, g = 1, b = 1;  // 0..1
    bool operator==(const Color&) const = default;
    static Color rgb255(double r, double g, double b) { return {r / 255, g / 255, b / 255}; }
};

// A named frame sequence of an image sheet. Frames are 1-based indices into the sheet,
// counted left to right, then top to bottom.
struct Sequence {
    std::string name;
    std::vector<int> frames;
    double timeMs = 1000;  // for the whole run through the frames
    int loopCount = 0;     // 0: forever; n: n runs, then hold the last frame
};

struct SheetDef {
    std::string image;
    int frameWidth = 0, frameHeight = 0, frameCount = 1;
    std::vector<Sequence> sequences;
};

enum class Phase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
    Phase phase = Phase::Began;
    double x = 0, y = 0;  // logical screen units
    int id = 0;           // one id per finger; the mouse is 0
    Handle target;
};

struct TapEvent {
    double x = 0, y = 0;
    Handle target;
};

// A listener answers whether it handled the event; the answer is informational (the
// top-most listening object gets the event either way).
using TouchListener = std::function<bool(const TouchEvent&)>;
using TapListener = std::function<bool(const TapEvent&)>;

struct Node {
    Kind kind = Kind::Group;
    Handle self, parent;
    std::vector<Handle> children;  // groups only, in drawing order

    double x = 0, y = 0;
    double rotation = 0;  // degrees clockwise
    double xScale = 1, yScale = 1;
    double alpha = 1;
    bool isVisible = true;
    double width = 0, height = 0;  // drawn size; a sprite's frame size; a text's box or measure

    // The game's own fields, carried for collision roles and bookkeeping.
    std::string myName;
    Value myID;
    double CarID = 0;
    double speed = 0;

    std::string image;          // images and sprites: picture file under images/...
    Color fill;                 // rectangles: fill; texts: text colour
    std::optional<double> hue;  // hue-rotation fill effect in degrees
    std::string text;           // texts
    Font font = Font::System;
    double fontSize = 12;
    Align align = Align::Center;
    bool boxed = false;  // texts: laid out in the box width x height
    // Boxed texts only: the box has room for two lines or more, so the text wraps at its
    // width; a box one line high shows its whole text on one line, past the width if need be.
    bool wraps = false;

    std::shared_ptr<const SheetDef> sheet;  // sprites
    int sequence = 0;                       // index into sheet->sequences
    int frameIndex = 0;                     // position within the sequence's frame list
    bool playing = false;
    double sequenceStartMs = 0;

    TouchListener onTouch;
    TapListener onTap;

    void setFillColor(Color c) { fill = c; }
    void scale(double s) { xScale *= s, yScale *= s; }
    // The sheet frame (1-based) the sprite shows now.
    int frame() const;
};

class Display;

// A handle with its display: what game code holds. Cheap to copy; dead once removed.
class Obj {
  public:
    Obj() = default;
    Obj(Display* d, Handle h) : d_(d), h_(h) {}
    explicit operator bool() const { return alive(); }
    bool alive() const;
    Node* operator->() const;
    Node& operator*() const { return *operator->(); }
    Node* get() const;  // nullptr when dead
    Handle handle() const { return h_; }
    Display* display() const { return d_; }
    bool operator==(const Obj& o) const { return h_ == o.h_ && d_ == o.d_; }

  private:
    Display* d_ = nullptr;
    Handle h_;
};

struct ImageDef {
    std::string image;
    double width = 0, height = 0;
    double x = 0, y = 0;
};

struct RectDef {
    double x = 0, y = 0, width = 0, height = 0;
    Color fill{1, 1, 1};
    double alpha = 1;
};

struct TextDef {
    std::string text;
    double x = 0, y = 0;
    Font font = Font::System;
    double size = 12;
    Color color{1, 1, 1};
    Align align = Align::Center;
    // Both 0: one line (or "\n" lines) as wide as needed. A box less than two lines of the
    // font high never wraps: its text stays on one line, whole.
    double boxWidth = 0, boxHeight = 0;
};

struct SpriteDef {
    std::shared_ptr<const SheetDef> sheet;
    std::string sequence;  // empty: the first sequence
    double x = 0, y = 0;
};

// Text measurement in logical units, supplied by the font service so layout works the same
// with and without a window.
struct TextMetrics {
    virtual ~TextMetrics() = default;
    virtual void measure(const Node& text, double& width, double& height) = 0;
};

// A 2D affine transform: screen = M * local.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx; y' = b x + d y + ty
    Affine then(const Affine& inner) const;             // this * inner
    void apply(double x, double y, double& ox, double& oy) const;
    bool invert(Affine& out) const;
    static Affine of(const Node& n);  // the node's own local transform
};

class Display {
  public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    Obj stage() { return Obj(this, stage_); }
    Handle stageHandle() const { return stage_; }

    Obj newGroup(Obj parent);
    Obj newImage(Obj parent, const ImageDef& def);
    Obj newRect(Obj parent, const RectDef& def);
    Obj newText(Obj parent, const TextDef& def);
    Obj newSprite(Obj parent, const SpriteDef& def);

    // Removes the object with everything inside it; its handles die.
    void remove(Obj obj);
    // Moves obj to the top of parent (re-parenting it if needed).
    void insert(Obj parent, Obj obj);
    void toFront(Obj obj);
    void toBack(Obj obj);

    void setText(Obj text, const std::string& value);
    // The text's size as laid out: its box when it has one, else the measured text.
    double contentWidth(Obj obj);
    double contentHeight(Obj obj);

    // Sprites: choose a sequence (shown from its first frame, paused), play, pause.
    void setSequence(Obj sprite, const std::string& name);
    void play(Obj sprite);
    void pause(Obj sprite);
    // Advances every playing sprite to the frame due at nowMs.
    void advanceSprites(double nowMs);

    Node* get(Handle h);
    const Node* get(Handle h) const;
    bool alive(Handle h) const { return get(h) != nullptr; }

    Affine worldTransform(Handle h) const;
    // Alpha times the alpha of every ancestor; 0 when the object or an ancestor is hidden.
    double effectiveAlpha(Handle h) const;

    // The top-most object under (x, y) that has the wanted listener and takes hits
    // (visible, alpha above 0 along its chain), searching inside `root` only. Objects without
    // that listener never block the ones below; a group with the listener takes hits on any
    // hit-testable descendant.
    enum class Want { Touch, Tap };
    Handle hitTest(Handle root, double x, double y, Want want) const;

    void setMetrics(TextMetrics* m) { metrics_ = m; }
    double nowMs() const { return nowMs_; }
    void setNow(double ms) { nowMs_ = ms; }

    size_t liveCount() const { return live_; }

    // Pixel buffers that image nodes show by a "mem:" picture name.
    MemoryPictures& memoryPictures() { return memory_; }
    const MemoryPictures& memoryPictures() const { return memory_; }

    // Depth-first walk in drawing order.
    void walk(Handle root, const std::function<void(const Node&, int depth)>& visit) const;

  private:
    Obj create(Obj parent, Kind kind);
    void destroy(Handle h);
    void detach(Node& n);
    bool containsPoint(const Node& n, double x, double y) const;
    Handle hitIn(Handle h, double x, double y, Want want, const Affine& parentM) const;
    bool anyHit(Handle h, double x, double y, const Affine& parentM) const;
    void measureText(Node& n);
    void measureUnboxed(const Node& n, double& w, double& h) const;
    double lineHeight(const Node& n) const;

    struct Slot {
        std::unique_ptr<Node> node;
        uint32_t gen = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    Handle stage_;
    TextMetrics* metrics_ = nullptr;
    double nowMs_ = 0;
    size_t live_ = 0;
    MemoryPictures memory_;
};

}  // namespace brimble::platform
