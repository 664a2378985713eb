// The headless test driver: runs frames of a Platform with no window and no sound device,
// presses touches and keys, finds objects by picture, text or myName, reads the display tree
// and alerts, answers alerts, and renders PNG screenshots with the software renderer.
//
// Scripts replay a session line by line:
//   wait MS | tap X Y | touch X Y began|moved|ended | key NAME down|up
//   | screenshot FILE [WIDTH HEIGHT] (960 x 640, the logical screen, unless a wider or taller
//     output asks for what lies beyond it too)
//   | text STRING (the rest of the line, spaces kept, typed into the focused field)
// with blank lines and lines starting with "#" ignored. The game may add actions of its own
// (addAction). Screenshots share one software renderer, so each picture is decoded once.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace brimble::platform {

class PngShooter;

class Driver {
  public:
    explicit Driver(Platform& platform);
    ~Driver();

    void frames(int n);
    // Runs whole frames until at least ms of virtual time have passed.
    void waitMs(double ms);

    // A press and release at a logical point, delivered in one frame.
    void tap(double x, double y);
    void touch(double x, double y, Phase phase, int finger = 0);
    // Taps an object's centre (false when it is dead).
    bool tapOn(Obj obj);
    void key(const std::string& name, bool down);
    // A key pressed and released in one frame.
    void press(const std::string& name);
    // Types text into the focused field, then runs a frame; false when no field has focus.
    bool typeText(const std::string& utf8);

    // The first live object inside root (the stage when null) in drawing order, shown or not.
    Obj findByImage(const std::string& image, Obj root = {}) const;
    Obj findByText(const std::string& text, Obj root = {}) const;
    Obj findByName(const std::string& myName, Obj root = {}) const;
    std::vector<Obj> all(Obj root = {}) const;
    // Screen position of an object's centre.
    void screenPos(Obj obj, double& x, double& y) const;
    // One line per object: kind, picture/text/name, position; for failure messages.
    std::string dump(Obj root = {}) const;

    // False when the picture did not reach the file whole (a full disk, say); a torn file is
    // removed.
    bool screenshot(const std::filesystem::path& file, int width = 960, int height = 640);

    // Runs a script; false with a message naming the line (and showing its start) when it is
    // malformed.
    bool runScript(const std::string& text, std::string& error);
    // A script action of the game's own: it gets the words after the verb and answers false
    // with the reason when they are wrong.
    using Action = std::function<bool(const std::vector<std::string>& args, std::string& why)>;
    void addAction(const std::string& verb, Action action) { actions_[verb] = std::move(action); }

    Platform& platform() { return p_; }

  private:
    Obj find(Obj root, const std::function<bool(const Node&)>& pred) const;
    Platform& p_;
    std::map<std::string, Action> actions_;
    std::unique_ptr<PngShooter> shooter_;
};

}  // namespace brimble::platform
