// Placeholder: fields are kept as texts only until the drawn fields come.
#include "platform/textfield.h"

#include <map>

namespace brimble::platform {

struct TextFields::Impl {
    struct Field {
        TextFieldDef def;
    };
    std::map<FieldId, Field> fields;
    FieldId next = 1, focused = 0;
};

TextFields::TextFields(Display&, Obj) : impl_(std::make_unique<Impl>()) {}
TextFields::~TextFields() = default;

FieldId TextFields::add(TextFieldDef def) {
    FieldId id = impl_->next++;
    impl_->fields[id] = {std::move(def)};
    return id;
}
void TextFields::remove(FieldId id) {
    impl_->fields.erase(id);
    if (impl_->focused == id) impl_->focused = 0;
}
bool TextFields::exists(FieldId id) const {
    return impl_->fields.count(id) != 0;
}
std::string TextFields::text(FieldId id) const {
    auto it = impl_->fields.find(id);
    return it == impl_->fields.end() ? std::string() : it->second.def.text;
}
void TextFields::setText(FieldId id, const std::string& text) {
    if (auto it = impl_->fields.find(id); it != impl_->fields.end()) it->second.def.text = text;
}
void TextFields::focus(FieldId id) {
    impl_->focused = exists(id) ? id : 0;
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
    for (auto it = impl_->fields.begin(); it != impl_->fields.end();)
        it = (owner != 0 && it->second.def.owner == owner) ? impl_->fields.erase(it) : ++it;
}
void TextFields::typeText(const std::string& utf8) {
    if (impl_->focused) impl_->fields[impl_->focused].def.text += utf8;
}
void TextFields::setComposition(const std::string&) {}
bool TextFields::key(const std::string&, bool, bool) {
    return false;
}
void TextFields::step(double) {}

}  // namespace brimble::platform
