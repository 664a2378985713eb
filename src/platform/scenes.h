// The scene manager: a registry from scene name to factory. Moving to a scene builds it (its
// build returns the scene's group), cross-fades from the old group to the new one over 300 ms
// and then discards the old scene: its unloadMe runs, everything it owns (timers, per-frame
// listeners, tweens, key bindings) is dropped, and its group is removed.
//
// A move asked for during a frame happens at the frame's scene-transition step; when several
// are asked for in one frame the last one wins. A move asked for during a cross-fade ends
// that fade at once (the scene being left is discarded) and starts a new one.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/timeline.h"

namespace brimble::platform {

constexpr double kCrossFadeMs = 300;

class Scenes;

// A scene owns what it starts through these helpers; nothing of it runs after discard.
class Scene {
  public:
    virtual ~Scene() = default;
    // Builds the scene's display objects inside `group` (already in the scene view).
    virtual void build(Obj group) = 0;
    virtual void unloadMe() {}

    Owner owner() const { return owner_; }
    const std::string& name() const { return name_; }

  protected:
    Display& display() const;
    Timeline& timeline() const;
    Input& input() const;

    TimerId after(double ms, std::function<void()> fn);
    ListenerId onEnterFrame(std::function<void()> fn);
    TweenId tween(Obj obj, TweenDef def);
    void bindKey(const std::string& key, Obj control, Bind how);

  private:
    friend class Scenes;
    Scenes* scenes_ = nullptr;
    Owner owner_ = 0;
    std::string name_;
};

using SceneFactory = std::function<std::unique_ptr<Scene>()>;

class Scenes {
  public:
    Scenes(Display& display, Timeline& timeline, Input& input);
    ~Scenes();

    void add(const std::string& name, SceneFactory factory);
    // Other services that hold scene-owned work (the physics listener, alert and sound
    // completions, the game's back action) drop it here too, in the order added.
    void addOnDiscard(std::function<void(Owner)> fn) { onDiscard_.push_back(std::move(fn)); }
    bool has(const std::string& name) const { return factories_.count(name) != 0; }
    // The group the scenes live in; the game puts it into its root group.
    Obj view() const { return view_; }

    void gotoScene(const std::string& name);

    // Frame step: performs an asked-for move and advances the cross-fade.
    void step();

    const std::string& current() const;  // "" before the first scene
    Scene* currentScene() const { return current_.get(); }
    bool fading() const { return fadeActive_; }
    // Where touches may land: the incoming scene's group only.
    Handle touchRoot() const;
    // Discards every scene (application end), so nothing outlives the services.
    void shutdown();

  private:
    friend class Scene;
    void discard(std::unique_ptr<Scene>& scene, Obj& group);

    Display& display_;
    Timeline& timeline_;
    Input& input_;
    std::map<std::string, SceneFactory> factories_;
    Obj view_;
    std::string pending_;
    bool hasPending_ = false;
    std::unique_ptr<Scene> current_, leaving_;
    Obj currentGroup_, leavingGroup_;
    double fadeStart_ = 0;
    bool fadeActive_ = false;
    Owner nextOwner_ = 1;
    std::vector<std::function<void(Owner)>> onDiscard_;
};

}  // namespace brimble::platform
