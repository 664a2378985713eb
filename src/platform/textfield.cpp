#include "platform/textfield.h"

#include <cmath>
#include <map>
#include <utility>

namespace brimble::platform {

namespace {

constexpr double kPadding = 4;           // logical units between the box's edge and the text
constexpr double kCaretWidth = 1.5;      // logical units
constexpr double kCaretHeight = 1.15;    // times the font size
constexpr double kUnderlineWidth = 1;    // logical units, under an IME's composition
constexpr double kBlinkMs = 500;         // caret on, then off, for this long each
constexpr double kNarrowestGlyph = 0.2;  // times the font size: no glyph of the font is narrower
const Color kBoxColor{1, 1, 1};
const Color kTextColor{0, 0, 0};
const Color kCompositionColor{0.45, 0.45, 0.45};

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the last code point starts (a lone continuation byte counts as one).
size_t lastCodePoint(const std::string& s) {
    size_t i = s.size() - 1;
    for (int back = 0; i > 0 && continuation(s[i]) && back < 3; ++back) --i;
    return i;
}

std::string firstLine(const std::string& s) {
    return s.substr(0, s.find_first_of("\r\n"));
}

}  // namespace

struct TextFields::Impl {
    struct Field {
        TextFieldDef def;
        Obj group, box, text, composition, underline, caret;
    };

    Display& d;
    Obj root;  // every field's group: made first, so alerts made later draw above
    std::map<FieldId, Field> fields;
    FieldId next = 1, focused = 0;
    std::string composition;  // the focused field's IME text not yet committed
    double now = 0, blinkFrom = 0;

    Impl(Display& d, Obj layer) : d(d), root(d.newGroup(layer)) {}

    Field* find(FieldId id) {
        auto it = fields.find(id);
        return it == fields.end() ? nullptr : &it->second;
    }

    double widthOf(Obj scratch, const std::string& s) {
        d.setText(scratch, s);
        return scratch->width;
    }

    // The first byte of the longest tail of `s` that fits `room`, on a code point boundary:
    // a field too narrow for its text shows the end, where the caret is.
    size_t tailStart(Obj scratch, const std::string& s, double room, double fontSize) {
        std::vector<size_t> starts;
        for (size_t i = 0; i < s.size(); ++i)
            if (!continuation(s[i])) starts.push_back(i);
        // Only so many code points can fit: never measure more than those.
        size_t most = static_cast<size_t>(std::ceil(room / (kNarrowestGlyph * fontSize))) + 1;
        size_t lo = starts.size() > most ? starts.size() - most : 0, hi = starts.size();
        auto at = [&](size_t k) { return k < starts.size() ? starts[k] : s.size(); };
        // Widths shrink as the start moves right: find the first start that fits.
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (widthOf(scratch, s.substr(at(mid))) <= room)
                hi = mid;
            else
                lo = mid + 1;
        }
        return at(lo);
    }

    void layout(Field& f, bool isFocused) {
        const std::string& typed = f.def.text;
        std::string composing = isFocused ? composition : std::string();
        double room = f.def.width - 2 * kPadding;
        size_t start = tailStart(f.text, typed + composing, room, f.def.fontSize);
        std::string shownTyped = start < typed.size() ? typed.substr(start) : std::string();
        std::string shownComposing =
            start <= typed.size() ? composing : composing.substr(start - typed.size());

        double left = -f.def.width / 2 + kPadding;
        double typedW = widthOf(f.text, shownTyped);
        f.text->x = left + typedW / 2;
        double composingW = widthOf(f.composition, shownComposing);
        f.composition->x = left + typedW + composingW / 2;
        f.underline->x = f.composition->x;
        f.underline->width = composingW;
        f.underline->isVisible = composingW > 0;
        f.caret->x = std::min(left + typedW + composingW, f.def.width / 2 - kCaretWidth);
        showCaret(f, isFocused);
    }

    void showCaret(Field& f, bool isFocused) {
        f.caret->isVisible = isFocused && std::fmod(now - blinkFrom, 2 * kBlinkMs) < kBlinkMs;
    }

    void edited() { blinkFrom = now; }
};

TextFields::TextFields(Display& display, Obj layer)
    : impl_(std::make_unique<Impl>(display, layer)) {}

TextFields::~TextFields() {
    // The listeners on the boxes reach this object: they go with it.
    impl_->d.remove(impl_->root);
}

FieldId TextFields::add(TextFieldDef def) {
    Display& d = impl_->d;
    FieldId id = impl_->next++;
    Impl::Field f;
    f.group = d.newGroup(impl_->root);
    f.group->x = def.x;
    f.group->y = def.y;
    f.box = d.newRect(f.group, {.width = def.width, .height = def.height, .fill = kBoxColor});
    f.box->onTap = [this, id](const TapEvent&) {
        focus(id);
        return true;
    };
    // Like a native field, it keeps touches from whatever lies under it.
    f.box->onTouch = [](const TouchEvent&) { return true; };
    TextDef text{.font = Font::SystemBold, .size = def.fontSize, .color = kTextColor};
    f.text = d.newText(f.group, text);
    text.color = kCompositionColor;
    f.composition = d.newText(f.group, text);
    f.underline = d.newRect(f.group, {.y = def.fontSize * 0.6,
                                      .width = 0,
                                      .height = kUnderlineWidth,
                                      .fill = kCompositionColor});
    f.caret = d.newRect(
        f.group, {.width = kCaretWidth, .height = def.fontSize * kCaretHeight, .fill = kTextColor});
    f.def = std::move(def);
    Impl::Field& placed = impl_->fields[id] = std::move(f);
    impl_->layout(placed, false);
    return id;
}

void TextFields::remove(FieldId id) {
    Impl::Field* f = impl_->find(id);
    if (!f) return;
    if (impl_->focused == id) focus(0);
    impl_->d.remove(f->group);
    impl_->fields.erase(id);
}

bool TextFields::exists(FieldId id) const {
    return impl_->fields.count(id) != 0;
}

std::string TextFields::text(FieldId id) const {
    Impl::Field* f = impl_->find(id);
    return f ? f->def.text : std::string();
}

void TextFields::setText(FieldId id, const std::string& text) {
    Impl::Field* f = impl_->find(id);
    if (!f) return;
    f->def.text = text;
    impl_->layout(*f, id == impl_->focused);
}

void TextFields::focus(FieldId id) {
    Impl& m = *impl_;
    if (!exists(id)) id = 0;
    if (id == m.focused) return;
    FieldId old = m.focused;
    m.focused = id;
    m.composition.clear();
    m.edited();
    if (Impl::Field* f = m.find(old)) m.layout(*f, false);
    if (Impl::Field* f = m.find(id)) m.layout(*f, true);
    bool wasOn = old != 0, on = id != 0;
    if (wasOn != on && onFocusChange) onFocusChange(on);
    if ((on || wasOn) && onTextInput) onTextInput(on);
}

FieldId TextFields::focused() const {
    return impl_->focused;
}

std::vector<FieldId> TextFields::all() const {
    std::vector<FieldId> out;
    for (auto& [id, f] : impl_->fields) out.push_back(id);
    return out;
}

void TextFields::dropOwner(Owner owner) {
    if (owner == 0) return;
    std::vector<FieldId> gone;
    for (auto& [id, f] : impl_->fields)
        if (f.def.owner == owner) gone.push_back(id);
    for (FieldId id : gone) remove(id);
}

void TextFields::typeText(const std::string& utf8) {
    Impl::Field* f = impl_->find(impl_->focused);
    if (!f) return;
    impl_->composition.clear();
    f->def.text += utf8;
    impl_->edited();
    impl_->layout(*f, true);
}

void TextFields::setComposition(const std::string& utf8) {
    Impl::Field* f = impl_->find(impl_->focused);
    if (!f) return;
    impl_->composition = utf8;
    impl_->edited();
    impl_->layout(*f, true);
}

bool TextFields::key(const std::string& desktopName, bool down, bool ctrl) {
    Impl& m = *impl_;
    Impl::Field* f = m.find(m.focused);
    if (!f) return false;
    if (desktopName == "backspace") {
        // While an IME composes, the key edits the composition inside the IME.
        if (down && m.composition.empty() && !f->def.text.empty()) {
            f->def.text.erase(lastCodePoint(f->def.text));
            m.edited();
            m.layout(*f, true);
        }
        return true;
    }
    if (desktopName == "return" || desktopName == "keypad enter") {
        if (down) {
            std::string typed = f->def.text;
            auto submit = f->def.onSubmit;  // the field may be gone once it has run
            focus(0);
            if (submit) submit(typed);
        }
        return true;
    }
    if (desktopName == "v" && ctrl) {
        if (down && clipboard) typeText(firstLine(clipboard()));
        return true;
    }
    return false;
}

void TextFields::step(double nowMs) {
    impl_->now = nowMs;
    if (Impl::Field* f = impl_->find(impl_->focused)) impl_->showCaret(*f, true);
}

std::optional<TextFields::Box> TextFields::box(FieldId id) const {
    Impl::Field* f = impl_->find(id);
    if (!f) return std::nullopt;
    return Box{f->def.x, f->def.y, f->def.width, f->def.height};
}

}  // namespace brimble::platform
