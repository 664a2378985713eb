/*
 * Keeps one scene on show by name, plus the one it is fading from. gotoScene only records a name;
 * step, run per frame, builds that scene at alpha 0 and then moves both groups' alphas until the
 * old scene can be discarded. The owner number given to a scene before its build tags what its
 * helpers start, and discard drops work by that number. Display, timeline and input are held by
 * reference, so they must outlive this object.
 */
#include "platform/scenes.h"

#include <cassert>
#include <cstdio>

namespace brimble::platform {

Display& Scene::display() const {
    return scenes_->display_;
}
Timeline& Scene::timeline() const {
    return scenes_->timeline_;
}
Input& Scene::input() const {
    return scenes_->input_;
}

TimerId Scene::after(double ms, std::function<void()> fn) {
    return scenes_->timeline_.after(ms, std::move(fn), owner_);
}

ListenerId Scene::onEnterFrame(std::function<void()> fn) {
    return scenes_->timeline_.onEnterFrame(std::move(fn), owner_);
}

TweenId Scene::tween(Obj obj, TweenDef def) {
    return scenes_->timeline_.tween(obj, std::move(def), owner_);
}

void Scene::bindKey(const std::string& key, Obj control, Bind how) {
    scenes_->input_.bindKey(key, control, how, owner_);
}

Scenes::Scenes(Display& display, Timeline& timeline, Input& input)
    : display_(display), timeline_(timeline), input_(input) {
    view_ = display_.newGroup(Obj());  // detached until the game places it
}

Scenes::~Scenes() {
    shutdown();
}

void Scenes::add(const std::string& name, SceneFactory factory) {
    factories_[name] = std::move(factory);
}

void Scenes::gotoScene(const std::string& name) {
    assert(has(name) && "gotoScene to a scene that was never added: register it at start-up");
    pending_ = name;
    hasPending_ = true;
}

const std::string& Scenes::current() const {
    // Static, so the returned reference stays valid when there is no scene.
    static const std::string none;
    return current_ ? current_->name_ : none;
}

Handle Scenes::touchRoot() const {
    if (currentGroup_) return currentGroup_.handle();
    return {};
}

// Does nothing on a null scene, so callers need not check. unloadMe runs first, while the scene's
// group and owned work still exist.
void Scenes::discard(std::unique_ptr<Scene>& scene, Obj& group) {
    if (!scene) return;
    scene->unloadMe();
    timeline_.dropOwner(scene->owner_);
    input_.dropOwner(scene->owner_);
    for (auto& fn : onDiscard_) fn(scene->owner_);
    display_.remove(group);
    group = Obj();
    scene.reset();
}

void Scenes::step() {
    if (hasPending_) {
        hasPending_ = false;
        // Flag cleared and name copied before build runs, so a gotoScene made inside build is kept
        // for the next step.
        std::string name = pending_;
        // A move during a fade: the scene being left goes now; the one on show fades out.
        if (leaving_) discard(leaving_, leavingGroup_);
        auto it = factories_.find(name);
        if (it == factories_.end()) {
            std::fprintf(stderr, "brimble: no scene named %s\n", name.c_str());
        } else {
            std::unique_ptr<Scene> next = it->second();
            // The helpers reach the services through scenes_, so a scene can use them from build
            // on, but not in its constructor.
            next->scenes_ = this;
            next->owner_ = nextOwner_++;
            next->name_ = name;
            Obj group = display_.newGroup(view_);
            leaving_ = std::move(current_);
            leavingGroup_ = currentGroup_;
            current_ = std::move(next);
            currentGroup_ = group;
            // The first scene fades in from black like every later one fades in.
            group->alpha = 0;
            fadeStart_ = timeline_.now();
            fadeActive_ = true;
            current_->build(group);
        }
    }
    if (fadeActive_) {
        double p = (timeline_.now() - fadeStart_) / kCrossFadeMs;
        // At 150 ms p is 0.5 and both groups are half visible; the tolerance stops rounding from
        // costing an extra frame at 300 ms.
        if (p >= 1.0 - 1e-9) {
            if (currentGroup_) currentGroup_->alpha = 1;
            discard(leaving_, leavingGroup_);
            fadeActive_ = false;
        } else {
            if (currentGroup_) currentGroup_->alpha = p;
            if (leavingGroup_) leavingGroup_->alpha = 1 - p;
        }
    }
}

void Scenes::shutdown() {
    fadeActive_ = false;
    discard(leaving_, leavingGroup_);
    discard(current_, currentGroup_);
}

}  // namespace brimble::platform
