// One-line text fields: focus by tap, typing, the field keys (Backspace, Return, Ctrl+V) and
// what they leave to the back key, a discarded scene's fields, and how a field looks.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/testgame.h"

namespace brimble::platform {
namespace {

// The position is the centre of the box, so this field spans x 140 to 340 and y 85 to 115. The tap
// and pixel checks below rely on that.
const TextFieldDef kNameField{.x = 240, .y = 100, .width = 200, .height = 30, .fontSize = 16};

struct Fixture {
    test::TempDir dir;
    Platform p{PlatformConfig{.headless = true, .dataDir = dir.path(), .seed = 1}};
    Driver drive{p};
    std::vector<std::string> keys;       // what reached the game's key handler, down presses
    std::vector<bool> textInput;         // the desktop's text input switched on and off
    std::vector<std::string> submitted;  // onSubmit
    Fixture() {
        p.setRoot(p.display.newGroup(p.display.stage()));
        // The handler gets hardware names, so Escape is recorded as "back". Releases are not
        // recorded.
        p.input.setKeyHandler([this](const KeyEvent& e) {
            if (e.phase == "down") keys.push_back(e.keyName);
            return true;
        });
        p.fields.onTextInput = [this](bool on) { textInput.push_back(on); };
    }
    // A second field needs a y at least 30 away from the first, or the boxes overlap and a tap
    // could hit either.
    FieldId add(double y = kNameField.y) {
        TextFieldDef def = kNameField;
        def.y = y;
        def.onSubmit = [this](const std::string& text) { submitted.push_back(text); };
        return p.fields.add(def);
    }
    // Focus comes from a real tap at the default position, not from a call to focus(), so these
    // tests also pass through hit testing. The text is set first, and typing or pasting then
    // continues at its end.
    FieldId addFocused(const std::string& text) {
        FieldId id = add();
        p.fields.setText(id, text);
        drive.tap(kNameField.x, kNameField.y);
        return id;
    }
    bool backPressed() const { return std::count(keys.begin(), keys.end(), "back") > 0; }
};

TEST(TextField, TapFocusesAndOnlyTheFocusedFieldTakesText) {
    Fixture f;
    FieldId top = f.add(), bottom = f.add(200);
    EXPECT_FALSE(f.drive.typeText("lost")) << "no field has focus yet";
    std::string error;
    EXPECT_FALSE(f.drive.runScript("text lost", error));
    // A script line that cannot be carried out makes runScript() return false and puts the reason
    // in error.
    EXPECT_NE(error.find("text: no field has focus"), std::string::npos) << error;

    f.drive.tap(240, 200);
    EXPECT_EQ(f.p.fields.focused(), bottom);
    EXPECT_EQ(f.textInput, std::vector<bool>{true});
    // What follows "text " is taken exactly as written, including the double space and the one at
    // the end.
    ASSERT_TRUE(f.drive.runScript("text Zoë  the 2nd ", error)) << error;
    f.p.fields.setComposition("か");
    EXPECT_EQ(f.p.fields.text(bottom), "Zoë  the 2nd ") << "a composition is not text yet";
    // The typed character takes the place of the pending composition, so the first kana never
    // reaches the text.
    f.p.fields.typeText("き");
    EXPECT_EQ(f.p.fields.text(bottom), "Zoë  the 2nd き");
    EXPECT_EQ(f.p.fields.text(top), "");
    EXPECT_EQ(f.p.http.sent().size(), 0u);
}

TEST(TextField, BackspaceRemovesOneWholeCharacter) {
    // These endings take one, two, three and four bytes in UTF-8. Removing a single byte would
    // leave a broken character behind in the last three cases.
    for (const char* last : {"e", "é", "€", "😀"}) {
        Fixture f;
        FieldId id = f.addFocused(std::string("ab") + last);
        f.drive.press("backspace");
        EXPECT_EQ(f.p.fields.text(id), "ab") << last;
    }
}

TEST(TextField, BackspaceIsTheBackKeyOnlyWhileNoFieldHasFocus) {
    Fixture f;
    FieldId id = f.addFocused("abc");
    f.drive.press("backspace");
    EXPECT_FALSE(f.backPressed()) << "Backspace edited the field";
    EXPECT_EQ(f.p.fields.text(id), "ab");
    // Escape is not a field key, so it reaches the handler as "back" even while the field has
    // focus.
    f.drive.press("escape");
    EXPECT_TRUE(f.backPressed()) << "Esc stays the back key";
    // Without this, the "back" recorded for Escape would already satisfy the next check.
    f.keys.clear();
    // Return takes the focus away, so the Backspace that follows goes to the game and the text
    // stays "ab".
    f.drive.press("return");
    f.drive.press("backspace");
    EXPECT_TRUE(f.backPressed());
    EXPECT_EQ(f.p.fields.text(id), "ab");
}

TEST(TextField, ReturnSubmitsTheTextAndDropsTheFocus) {
    Fixture f;
    f.addFocused("Racer");
    ASSERT_TRUE(f.p.fields.focused());
    std::string error;
    ASSERT_TRUE(f.drive.runScript("key return down\nkey return up", error)) << error;
    EXPECT_EQ(f.submitted, std::vector<std::string>{"Racer"});
    // Zero stands for no focus, so it can never serve as the id of a field.
    EXPECT_EQ(f.p.fields.focused(), 0u);
    // The desktop's text input is switched once on and once off, in step with the focus.
    EXPECT_EQ(f.textInput, (std::vector<bool>{true, false}));
    EXPECT_TRUE(f.keys.empty()) << "the release of Return went with its press";
    // Submitting does not clear the field, and text typed after the focus is gone changes nothing.
    f.drive.typeText("x");
    EXPECT_EQ(f.p.fields.text(f.p.fields.all()[0]), "Racer");
}

TEST(TextField, CtrlVPastesTheClipboardsFirstLine) {
    Fixture f;
    f.p.fields.clipboard = [] { return std::string("Ann Lee\r\nsecond line"); };
    FieldId id = f.addFocused("> ");
    f.p.input.pushKey("v", true, true);
    f.p.input.pushKey("v", false, true);
    f.drive.press("v");  // without Ctrl it is only a key: the letter comes as typed text
    // Pushed keys are handled by a frame, so one has to run before the text is checked.
    f.drive.frames(1);
    // The paste goes in after the existing "> " and stops before the carriage return, so neither
    // line-break character gets into the field.
    EXPECT_EQ(f.p.fields.text(id), "> Ann Lee");
}

struct FieldScene : Scene {
    TextFields& fields;
    explicit FieldScene(TextFields& fields) : fields(fields) {}
    // The owner ties the field to this scene, which is how it gets removed when the scene is
    // discarded.
    void build(Obj) override { fields.add({.width = 100, .height = 20, .owner = owner()}); }
};
struct Blank : Scene {
    void build(Obj) override {}
};

TEST(TextField, DiscardedScenesFieldsAreGone) {
    Fixture f;
    f.p.display.insert(f.p.root(), f.p.scenes.view());
    f.p.scenes.add("form", [&] { return std::make_unique<FieldScene>(f.p.fields); });
    f.p.scenes.add("blank", [] { return std::make_unique<Blank>(); });
    // Counted before the first scene is built, so whatever the form leaves behind shows up as a
    // surplus at the end.
    size_t before = f.p.display.liveCount();
    f.p.scenes.gotoScene("form");
    // The wait of 400 ms outlasts the 300 ms fade, so after each move the scene that was left has
    // been discarded.
    f.drive.waitMs(400);
    ASSERT_EQ(f.p.fields.all().size(), 1u);
    f.p.fields.focus(f.p.fields.all()[0]);
    f.p.scenes.gotoScene("blank");
    f.drive.waitMs(400);
    EXPECT_TRUE(f.p.fields.all().empty());
    EXPECT_EQ(f.p.fields.focused(), 0u);
    f.drive.press("backspace");
    EXPECT_TRUE(f.backPressed()) << "the focus went with the field";
    f.p.scenes.gotoScene("form");
    f.drive.waitMs(400);
    // On the second visit the field is removed by hand first, so discarding the scene has to cope
    // with a field that is already gone.
    f.p.fields.remove(f.p.fields.all()[0]);
    f.p.scenes.gotoScene("blank");
    f.drive.waitMs(400);
    EXPECT_EQ(f.p.display.liveCount(), before + 1) << "only the blank scene's group is left";
}

// The colour of the screenshot at a logical point (the shot is 960 x 640: two pixels a unit).
SDL_Color pixelAt(SDL_Surface* s, double x, double y) {
    SDL_Color c{};
    // Starts at zero because the copy below may fill only part of it: a pixel can be smaller than
    // four bytes.
    Uint32 v = 0;
    int px = static_cast<int>(x * 2), py = static_cast<int>(y * 2);
    // Rows are stepped by pitch, since a row may carry padding after its pixels. Nothing checks
    // the range, so the point must lie inside the shot.
    std::memcpy(&v, static_cast<Uint8*>(s->pixels) + py * s->pitch + px * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    SDL_GetRGB(v, s->format, &c.r, &c.g, &c.b);
    return c;
}

TEST(TextField, ShowsTheEndOfATextTooLongForItsBox) {
    Fixture f;
    FieldId id = f.addFocused("Wilhelmina Featherstonehaugh-Montgomery");
    Obj shown;
    // The field's text is the one object expected to match; with several, the last would be kept.
    for (Obj o : f.drive.all())
        if (o->kind == Kind::Text && !o->text.empty()) shown = o;
    ASSERT_TRUE(shown) << f.drive.dump();
    const std::string& full = f.p.fields.text(id);
    EXPECT_LT(shown->text.size(), full.size());
    // What is shown must be the exact tail of the text, so the cut falls at the front and the end
    // being typed stays visible.
    EXPECT_EQ(full.substr(full.size() - shown->text.size()), shown->text);
    EXPECT_LE(shown->width, kNameField.width);

    std::filesystem::path png = f.dir.path() / "field.png";
    ASSERT_TRUE(f.drive.screenshot(png));
    SDL_Surface* shot = IMG_Load(png.c_str());
    ASSERT_TRUE(shot);
    double left = kNameField.x - kNameField.width / 2, right = kNameField.x + kNameField.width / 2;
    int dark = 0;
    // Half a unit is one pixel of the shot, so this reads each pixel of the middle row from x 141
    // up to 339 and counts the dark ones.
    for (double x = left + 1; x < right - 1; x += 0.5)
        dark += pixelAt(shot, x, kNameField.y).r < 100;
    EXPECT_GT(dark, 20) << "black text on the box";
    // The point (142, 87) is two units inside the top left corner, clear of the text. A sum of 765
    // is possible only when all three channels are 255.
    SDL_Color box = pixelAt(shot, left + 2, kNameField.y - kNameField.height / 2 + 2);
    // Four units left of the box, at x 136, where the cut-off start of the text would show if it
    // spilled out.
    SDL_Color outside = pixelAt(shot, left - 4, kNameField.y);
    EXPECT_EQ(box.r + box.g + box.b, 3 * 255) << "a white box";
    EXPECT_EQ(outside.r + outside.g + outside.b, 0) << "nothing drawn outside the box";
    SDL_FreeSurface(shot);
}

}  // namespace
}  // namespace brimble::platform
