// One-line text fields, drawn by the platform above the game's root (like the phone's native
// fields, they are not part of any scene's group): placed in logical units, black text in the
// bold system font at the size given, on a white box, with a visible caret while focused.
//
// A tap on a field focuses it and starts the desktop's text input (an IME's composition is
// shown in the field until it is committed). While a field has focus Backspace edits it (it is
// not the back key), Return is the keyboard's done key (the field's onSubmit runs and the
// focus goes), and Ctrl+V pastes the clipboard's first line.
//
// A field belongs to the scene that made it: the scene removes its fields on every way out,
// and whatever it left is removed when the scene is discarded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/timeline.h"

namespace brimble::platform {

using FieldId = uint64_t;  // 0: no field

struct TextFieldDef {
    double x = 0, y = 0;           // centre, logical units
    double width = 0, height = 0;  // logical units
    double fontSize = 12;
    std::string text;                                       // what it starts with
    std::function<void(const std::string& text)> onSubmit;  // Return
    Owner owner = 0;
};

class TextFields {
  public:
    TextFields(Display& display, Obj layer);
    ~TextFields();

    FieldId add(TextFieldDef def);
    void remove(FieldId id);  // a dead id does nothing
    bool exists(FieldId id) const;
    std::string text(FieldId id) const;  // "" for a dead id
    void setText(FieldId id, const std::string& text);
    void focus(FieldId id);  // 0 takes the focus away
    FieldId focused() const;
    std::vector<FieldId> all() const;  // the fields on show, oldest first
    void dropOwner(Owner owner);

    // Backend side. The text typed (committed) and the IME's composition in progress, UTF-8.
    void typeText(const std::string& utf8);
    void setComposition(const std::string& utf8);
    // Backspace, Return and Ctrl+V while a field has focus; true when the key was the field's.
    bool key(const std::string& desktopName, bool down, bool ctrl);
    // Blinks the caret; once a frame.
    void step(double nowMs);

    // Where a field is on the screen (centre and size, logical units), for the IME's window.
    struct Box {
        double x = 0, y = 0, width = 0, height = 0;
    };
    std::optional<Box> box(FieldId id) const;

    // What the backend plugs in: the desktop's text input on (again at each newly focused
    // field) and off, and the clipboard.
    std::function<void(bool on)> onTextInput;
    std::function<std::string()> clipboard;
    // What the platform plugs in: whether some field has focus (keys route by it).
    std::function<void(bool focused)> onFocusChange;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace brimble::platform
