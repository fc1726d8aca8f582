/*
 * Exercises buttons, links, edit fields and sliders by calling their event methods directly, then
 * reading their public state, the calls their listeners got and what they drew. Drawing goes
 * either to an image that lists fills and blits or to a MemoryImage whose pixels are read back.
 * The edit tests share a fixture that puts the field under a WidgetManager, because focus, held
 * modifier keys, the clipboard and the mouse cursor reach it through the manager and its host. A
 * font of constant character width lets the expected positions be worked out by hand.
 */
#include <gtest/gtest.h>

#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

using namespace Kivo;

namespace {

// Every character 6 pixels wide except '~', which the font cannot draw.
class FixedFont : public Font {
public:
    // The expected rectangles depend on these: in a field 20 high the text cursor starts at (20 -
    // 10) / 2 = 5, and the link's baseline uses the ascent.
    FixedFont() {
        ascent = 8;
        height = 10;
    }
    // A width of 0 is all that sets '~' apart here, so "J~o" measures 12 pixels, the same as "Jo".
    int StringWidth(const std::string& text) override {
        int width = 0;
        for (char c : text)
            width += c == '~' ? 0 : 6;
        return width;
    }
    std::unique_ptr<Font> Duplicate() const override { return std::make_unique<FixedFont>(*this); }
};

// A destination that records what reaches it.
class RecordingImage : public Image {
public:
    // The widgets drawn onto it in these tests lie wholly inside 200 by 100.
    RecordingImage() : Image(200, 100) {}
    struct Fill {
        Rect rect;
        Color color;
    };
    struct Blit {
        // Kept as an address, so tests tell images of equal size apart by identity; the image must
        // outlive the comparison.
        Image* source;
        int x;
        int y;
        Color tint;
    };
    void FillRect(const Rect& rect, const Color& color, int) override { fills.push_back({rect, color}); }
    // The source rectangle is dropped, so a clipped blit is recorded with its position but not its
    // width.
    void Blt(Image& src, int x, int y, const Rect&, const Color& tint, int) override {
        blits.push_back({&src, x, y, tint});
    }
    std::vector<Fill> fills;
    std::vector<Blit> blits;
};

// Held calls are counted apart from the events, so repeats from Update do not clutter the press
// and click sequence.
struct ButtonRecorder : ButtonListener {
    using ButtonListener::OnButtonPressed;
    void OnButtonPressed(int id, int clickCount) override {
        events.push_back("press " + std::to_string(id) + "x" + std::to_string(clickCount));
    }
    void OnButtonClicked(int id) override { events.push_back("click " + std::to_string(id)); }
    void OnButtonHeld(int) override { ++held; }
    std::vector<std::string> events;
    int held = 0;
};

TEST(ButtonWidget, ClicksOnlyWhenReleasedOverIt) {
    ButtonRecorder listener;
    ButtonWidget button(7, &listener);
    button.SetBounds(0, 0, 50, 20);

    button.OnMouseEnter();
    button.OnMouseDown(5, 5, 1);
    // Each Update while the button is down and under the mouse makes one held call, hence the
    // count of 2 below.
    button.Update();
    button.Update();
    EXPECT_TRUE(button.IsButtonDown());
    button.OnMouseUp(5, 5);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"press 7x1", "click 7"}));
    EXPECT_EQ(listener.held, 2);

    listener.events.clear();
    button.OnMouseDown(5, 5, 2);
    // Leaving ends the down state for IsButtonDown though the mouse button has not been released.
    button.OnMouseLeave();
    button.Update();
    EXPECT_FALSE(button.IsButtonDown());
    // x 60 is beyond the 50 pixel width, so the press with count 2 is not followed by a click.
    button.OnMouseUp(60, 5);
    EXPECT_EQ(listener.events, std::vector<std::string>{"press 7x2"});
    EXPECT_EQ(listener.held, 2) << "no repeats while the mouse is off the button";
}

// The whole enter, press, update and release sequence must stay silent, held calls included, while
// drawing still picks the disabled image over the normal one.
TEST(ButtonWidget, DisabledGetsNoCallsButShowsItsImage) {
    ButtonRecorder listener;
    ButtonWidget button(1, &listener);
    MemoryImage normal(10, 10);
    MemoryImage disabled(10, 10);
    button.buttonImage = &normal;
    button.disabledImage = &disabled;
    button.SetBounds(0, 0, 10, 10);
    button.SetDisabled(true);
    button.OnMouseEnter();
    button.OnMouseDown(1, 1, 1);
    button.Update();
    button.OnMouseUp(1, 1);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(listener.held, 0);

    RecordingImage screen;
    Graphics g(&screen);
    button.Draw(g);
    ASSERT_EQ(screen.blits.size(), 1u);
    EXPECT_EQ(screen.blits[0].source, &disabled);
}

TEST(ButtonWidget, ImageChoiceByState) {
    MemoryImage normal(10, 10), over(10, 10), down(10, 10);
    struct Case {
        bool over;
        bool down;
        bool hasDown;
        Image* expected;
        int x;
    };
    // The down look needs both flags. Without a down image the over image stands in, shifted by 1
    // pixel to look pushed in. The last row is a button held while the mouse is off it: it shows
    // the over image, unshifted.
    const Case cases[] = {
        {false, false, true, &normal, 0}, {true, false, true, &over, 0}, {true, true, true, &down, 0},
        {true, true, false, &over, 1},    {false, true, true, &over, 0},
    };
    for (const Case& c : cases) {
        ButtonWidget button(1, nullptr);
        button.SetBounds(0, 0, 10, 10);
        button.buttonImage = &normal;
        button.overImage = &over;
        button.downImage = c.hasDown ? &down : nullptr;
        // The flags are set directly and on a fresh button, so no case depends on mouse events or
        // on the one before.
        button.isOver = c.over;
        button.isDown = c.down;
        RecordingImage screen;
        Graphics g(&screen);
        button.Draw(g);
        ASSERT_EQ(screen.blits.size(), 1u);
        EXPECT_EQ(screen.blits[0].source, c.expected) << c.over << c.down << c.hasDown;
        EXPECT_EQ(screen.blits[0].x, c.x);
    }
}

TEST(ButtonWidget, HoverImageFadesOverTenTicks) {
    ButtonWidget button(1, nullptr);
    MemoryImage normal(10, 10), over(10, 10);
    button.buttonImage = &normal;
    button.overImage = &over;
    button.SetBounds(0, 0, 10, 10);
    button.overAlphaSpeed = 0.1;
    // Entering brings the over image to full strength at once; only leaving starts the fade.
    button.OnMouseEnter();
    button.OnMouseLeave();
    EXPECT_EQ(button.overAlpha, 1.0);
    for (int tick = 1; tick <= 9; ++tick) {
        button.Update();
        // Repeated subtraction of 0.1 is not exact in doubles, hence the tolerance.
        EXPECT_NEAR(button.overAlpha, 1.0 - tick * 0.1, 1e-9);
    }
    RecordingImage screen;
    Graphics g(&screen);
    button.Draw(g);
    ASSERT_EQ(screen.blits.size(), 2u);
    EXPECT_EQ(screen.blits[0].source, &normal);
    EXPECT_EQ(screen.blits[1].source, &over);
    // Nine ticks leave an alpha of about 0.1, and 0.1 * 255 = 25.5 is cut to 25. The normal image
    // is drawn first so that the fading one blends over it.
    EXPECT_EQ(screen.blits[1].tint, Color(255, 255, 255, 25));
    button.Update();
    // This comparison is exact: a rounding remainder after the tenth tick would keep the fade, and
    // the repainting, alive.
    EXPECT_EQ(button.overAlpha, 0.0);
    // Cleared by hand because the fade itself marks the button dirty; the next Update must then
    // leave the flag alone.
    button.isDirty = false;
    button.Update();
    EXPECT_FALSE(button.isDirty) << "the fade is over";
}

TEST(ButtonWidget, PlainBevelledButtonAndLabel) {
    ButtonWidget button(1, nullptr);
    FixedFont font;
    button.SetFont(&font);
    button.label = "OK";
    button.SetBounds(0, 0, 40, 20);
    MemoryImage screen(40, 20);
    Graphics g(&screen);
    button.Draw(g);
    // Raised look: white at the top left corner, black at the bottom right, dark grey one pixel
    // inside the right edge, light grey on the face.
    EXPECT_EQ(screen.GetPixel(0, 0), Color::White.ToPixel());
    EXPECT_EQ(screen.GetPixel(39, 19), Color::Black.ToPixel());
    EXPECT_EQ(screen.GetPixel(38, 5), Color(132, 132, 132).ToPixel());
    EXPECT_EQ(screen.GetPixel(10, 10), Color(212, 212, 212).ToPixel());

    // Pressed, the bevel turns round: black and white swap corners and the dark grey line moves to
    // one pixel inside the top edge.
    button.isDown = button.isOver = true;
    button.Draw(g);
    EXPECT_EQ(screen.GetPixel(0, 0), Color::Black.ToPixel());
    EXPECT_EQ(screen.GetPixel(39, 19), Color::White.ToPixel());
    EXPECT_EQ(screen.GetPixel(5, 1), Color(132, 132, 132).ToPixel());
}

TEST(HyperlinkWidget, UnderlinedLabelInLinkColours) {
    HyperlinkWidget link(2, nullptr);
    FixedFont font;
    link.SetFont(&font);
    link.label = "abc";
    link.linkColor = Color(1, 2, 3);
    link.linkOverColor = Color(4, 5, 6);
    link.underlineSize = 2;
    link.SetBounds(0, 0, 100, 20);
    EXPECT_TRUE(link.showsHandCursor);
    RecordingImage screen;
    Graphics g(&screen);
    link.Draw(g);
    // Label 18 wide at x 41, baseline (8 + 20) / 2 - 1 = 13; underline rows 16 and 17.
    ASSERT_EQ(screen.fills.size(), 2u);
    // An underline size of 2 becomes two fills of height 1, the first 3 rows below the baseline of
    // 13. The fixed font adds no fills of its own, so the list holds the underline alone.
    EXPECT_EQ(screen.fills[0].rect, Rect(41, 16, 18, 1));
    EXPECT_EQ(screen.fills[1].rect, Rect(41, 17, 18, 1));
    EXPECT_EQ(screen.fills[0].color, Color(1, 2, 3));
    link.isOver = true;
    screen.fills.clear();
    link.Draw(g);
    EXPECT_EQ(screen.fills[0].color, Color(4, 5, 6));
}

struct EditRecorder : EditListener {
    void OnEditEnter(int, const std::string& text) override { entered.push_back(text); }
    bool AllowKey(int, int) override { return true; }
    bool AllowChar(int, char) override { return true; }
    // Keys and single characters are let through, so a '!' is turned down only at this last check
    // of a whole text. That is what makes the field go back to its earlier state.
    bool AllowText(int, const std::string& text) override { return text.find('!') == std::string::npos; }
    std::vector<std::string> entered;
};

// An application stand-in with a clipboard of its own that records the cursor modes asked for.
struct RecordingHost : WidgetHost {
    void SetCursorMode(int mode) override { cursorModes.push_back(mode); }
    void CopyToClipboard(const std::string& text) override { clipboard = text; }
    std::string GetClipboard() override { return clipboard; }
    std::string clipboard;
    std::vector<int> cursorModes;
};

class EditWidgetTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the host exists before the manager that
    // takes it, and the listener before the field.
    EditWidgetTest() : manager(&host), edit(3, &listener) {
        // This font ends with the constructor while the field goes on measuring text, so the tests
        // rely on the field not using this pointer later.
        FixedFont font;
        edit.SetFont(&font);
        edit.SetBounds(0, 0, 100, 20);
        manager.AddWidget(&edit);
        manager.SetFocus(&edit);
    }
    // The field is declared last and so destroyed first; it has to leave the manager before that.
    ~EditWidgetTest() override { manager.RemoveWidget(&edit); }
    void Type(const std::string& text) {
        for (char c : text)
            edit.OnChar(c);
    }
    void Key(int key) { edit.OnKeyDown(key); }
    // The modifier is pressed on the manager, which tracks held keys, while the key itself goes
    // straight to the field. It is released again so that later keys in the test are unmodified.
    void WithKeyHeld(int held, int key) {
        manager.KeyDown(held);
        Key(key);
        manager.KeyUp(held);
    }

    RecordingHost host;
    WidgetManager manager;
    EditRecorder listener;
    EditWidget edit;
};

TEST_F(EditWidgetTest, TypingReplacesTheSelectionAndSkipsUndrawableCharacters) {
    edit.SetText("hello");
    // SetText selects the whole text, from 0 to the cursor at the end, which is why the first
    // typed character replaces "hello".
    EXPECT_EQ(edit.hilitePos, 0);
    EXPECT_EQ(edit.cursorPos, 5);
    Type("J~o");
    EXPECT_EQ(edit.text, "Jo");
    EXPECT_EQ(edit.cursorPos, 2);
    Key(EditWidget::KEY_HOME);
    // hilitePos is the end of the selection that stays put and cursorPos the end that moves. Here
    // they enclose "J", which the "X" then replaces.
    WithKeyHeld(EditWidget::KEY_SHIFT, EditWidget::KEY_RIGHT);
    EXPECT_EQ(edit.hilitePos, 0);
    EXPECT_EQ(edit.cursorPos, 1);
    Type("X");
    EXPECT_EQ(edit.text, "Xo");
    Key(EditWidget::KEY_ENTER);
    EXPECT_EQ(listener.entered, std::vector<std::string>{"Xo"});
}

TEST_F(EditWidgetTest, KeysMoveAndDelete) {
    edit.SetText("one two_3 four");
    Key(EditWidget::KEY_END);
    // The text is 14 long. Stepping by words from the end goes to 10, the start of "four", then to
    // 4, the start of "two_3": the underscore and the digit belong to the word.
    WithKeyHeld(EditWidget::KEY_CONTROL, EditWidget::KEY_LEFT);
    EXPECT_EQ(edit.cursorPos, 10);
    WithKeyHeld(EditWidget::KEY_CONTROL, EditWidget::KEY_LEFT);
    EXPECT_EQ(edit.cursorPos, 4);
    // Going right passes the word and the space after it, to 10 and not to 9.
    WithKeyHeld(EditWidget::KEY_CONTROL, EditWidget::KEY_RIGHT);
    EXPECT_EQ(edit.cursorPos, 10);
    // Backspace takes the space before the cursor and leaves it at 9, in front of the "f" that
    // Delete then takes.
    Key(EditWidget::KEY_BACKSPACE);
    EXPECT_EQ(edit.text, "one two_3four");
    Key(EditWidget::KEY_DELETE);
    EXPECT_EQ(edit.text, "one two_3our");
    Key(EditWidget::KEY_HOME);
    // At position 0 neither Backspace nor Left does anything, and the position stays in range.
    Key(EditWidget::KEY_BACKSPACE);
    EXPECT_EQ(edit.text, "one two_3our");
    Key(EditWidget::KEY_LEFT);
    EXPECT_EQ(edit.cursorPos, 0);
}

TEST_F(EditWidgetTest, UndoSwapsSoASecondUndoRedoes) {
    Type("abc");
    // Moving the cursor closes the typing step, so the first undo takes back only the "X" and not
    // "abc" as well.
    Key(EditWidget::KEY_LEFT);
    Type("X");
    EXPECT_EQ(edit.text, "abXc");
    Type(std::string(1, EditWidget::CHAR_UNDO));
    EXPECT_EQ(edit.text, "abc") << "typing elsewhere began a new step";
    Type(std::string(1, EditWidget::CHAR_UNDO));
    EXPECT_EQ(edit.text, "abXc");
    // After the second undo the cursor is behind the "X" again, so this gives "abXYZc". The
    // Backspace that follows is a step of its own: undoing it brings back the "Z" and keeps the
    // typed run.
    Type("YZ");
    Key(EditWidget::KEY_BACKSPACE);
    Type(std::string(1, EditWidget::CHAR_UNDO));
    EXPECT_EQ(edit.text, "abXYZc");
}

TEST_F(EditWidgetTest, RefusedTextRestoresEverything) {
    edit.SetText("abcd");
    Key(EditWidget::KEY_HOME);
    // With "a" selected, a typed '!' would replace it, so the refusal has to bring back the
    // character and both ends of the selection.
    WithKeyHeld(EditWidget::KEY_SHIFT, EditWidget::KEY_RIGHT);
    const int cursor = edit.cursorPos;
    const int hilite = edit.hilitePos;
    Type("!");
    EXPECT_EQ(edit.text, "abcd");
    EXPECT_EQ(edit.cursorPos, cursor);
    EXPECT_EQ(edit.hilitePos, hilite);
    host.CopyToClipboard("x!y");
    Type(std::string(1, EditWidget::CHAR_PASTE));
    EXPECT_EQ(edit.text, "abcd");

    // A refused long paste must not leave the field scrolled past its restored text.
    edit.SetText(std::string(20, 'a'));
    Key(EditWidget::KEY_END);
    // Twenty characters need 120 pixels and the field shows 92, so it is already scrolled here.
    // The 41 pasted characters would scroll it further.
    const int leftBefore = edit.leftPos;
    host.CopyToClipboard(std::string(40, 'b') + "!");
    Type(std::string(1, EditWidget::CHAR_PASTE));
    EXPECT_EQ(edit.text, std::string(20, 'a'));
    EXPECT_EQ(edit.leftPos, leftBefore);
}

TEST_F(EditWidgetTest, ClipboardAndLimits) {
    edit.SetText("hello world");
    // Copy works on the selection SetText made, hence the whole text.
    Type(std::string(1, EditWidget::CHAR_COPY));
    EXPECT_EQ(host.GetClipboard(), "hello world");
    Key(EditWidget::KEY_END);
    // Selects from 6 to the cursor at 11, which is "world".
    edit.hilitePos = 6;
    Type(std::string(1, EditWidget::CHAR_CUT));
    EXPECT_EQ(edit.text, "hello ");
    EXPECT_EQ(host.GetClipboard(), "world");

    // At 6 pixels a character 60 pixels hold 10, so "hello " leaves room for 4 of the 16 pasted
    // characters.
    edit.maxPixels = 60;
    host.CopyToClipboard("abcdefghijklmnop");
    Type(std::string(1, EditWidget::CHAR_PASTE));
    EXPECT_EQ(edit.text, "hello abcd") << "trimmed from the end to 60 pixels";
    EXPECT_EQ(edit.cursorPos, 10);

    // -1 lifts the pixel limit, leaving the character limit to act alone.
    edit.maxPixels = -1;
    edit.maxChars = 3;
    edit.SetText("");
    Type("abcdef");
    EXPECT_EQ(edit.text, "abc");
}

// The moves go through the manager, which finds the widget under the mouse. The second point is
// outside the 100 by 20 field, and each crossing asks the host for one cursor mode.
TEST_F(EditWidgetTest, TheTextCursorShowsOnlyWhileTheMouseIsOver) {
    manager.MouseMove(10, 10);
    manager.MouseMove(200, 200);
    EXPECT_EQ(host.cursorModes, (std::vector<int>{CURSOR_TEXT, CURSOR_POINTER}));
}

// A controller's step goes round the capitals, space, the digits and the rest, passing over what
// the font does not draw ('~'), what the listener refuses ('!') and what the limits leave no room
// for; the cursor stays in front of the stepped character.
TEST_F(EditWidgetTest, AStepGoesRoundTheCharactersTheFieldTakes) {
    struct Case {
        const char* what;
        std::string text;
        int cursor;
        bool back;
        std::string stepped; // the text afterwards
    };
    // Past the last character there is also an empty place. Up from it gives "A", down gives "}",
    // and stepping down from "A" as the last character reaches it and so removes the character.
    // Inside the text it is left out, so "AZ" becomes "}Z" instead of losing a letter.
    const Case cases[] = {
        {"up in an empty field adds the first", "", 0, false, "A"},
        {"down adds the last the font draws", "", 0, true, "}"},
        {"up from Z is a space", "ZZ", 0, false, " Z"},
        {"up from 9 passes over the refused '!'", "9Z", 0, false, "\"Z"},
        {"down from A inside the name goes round to the end", "AZ", 0, true, "}Z"},
        {"the last character's round has an empty place", "ZA", 1, true, "Z"},
        {"up at the end of the name adds a character", "Z", 1, false, "ZA"},
        {"no room at the end: nothing", "ABC", 3, false, "ABC"},
    };
    // Three characters make "ABC" full, so its end has no room for another, while the shorter
    // texts can still grow.
    edit.maxChars = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        edit.SetText(c.text);
        // Must follow SetText, which moves the cursor to the end.
        edit.cursorPos = c.cursor;
        EXPECT_EQ(edit.StepCharacter(c.back), c.stepped != c.text);
        EXPECT_EQ(edit.text, c.stepped);
        EXPECT_EQ(edit.cursorPos, c.cursor);
        // The stepped character is selected by putting hilitePos one behind it. When the step
        // emptied the place, as from "ZA" to "Z" at 1, there is nothing to select and hilitePos is
        // -1.
        if (c.stepped != c.text) {
            EXPECT_EQ(edit.hilitePos, c.cursor < int(c.stepped.size()) ? c.cursor + 1 : -1) << "selected";
        }
    }

    edit.SetText("AB");
    edit.cursorPos = 0;
    // Each entry is a direction, then the cursor and hilitePos after it. From 0 in "AB" the steps
    // go to 1, then to the empty place at 2, and stay there; going back they stop at 0. The return
    // value is false when the cursor did not move.
    const std::pair<bool, std::pair<int, int>> places[] = {
        {false, {1, 2}}, {false, {2, -1}}, {false, {2, -1}}, {true, {1, 2}}, {true, {0, 1}}, {true, {0, 1}}};
    for (const auto& [back, place] : places) {
        const int before = edit.cursorPos;
        EXPECT_EQ(edit.StepPlace(back), place.first != before);
        EXPECT_EQ(std::make_pair(edit.cursorPos, edit.hilitePos), place) << "from " << before;
    }
}

TEST_F(EditWidgetTest, MouseClickPlacesAndDoubleClickSelectsAWord) {
    edit.SetText("ab cd_e fg");
    // Characters are 6 wide; position i + 1 needs x >= 6 i + 3 + 5.
    const std::pair<int, int> clicks[] = {{0, 0}, {7, 0}, {8, 1}, {14, 2}, {200, 10}};
    for (const auto& [x, position] : clicks)
        EXPECT_EQ(edit.GetCharAt(x), position) << x;
    // x 26 is exactly 6 * 3 + 8, so it gives position 4.
    edit.OnMouseDown(26, 5, 1);
    EXPECT_EQ(edit.cursorPos, 4);
    EXPECT_EQ(edit.hilitePos, -1);
    // The drag selects from the pressed position 4, which becomes hilitePos, back to 1 under the
    // mouse.
    edit.OnMouseDrag(8, 5);
    EXPECT_EQ(edit.hilitePos, 4);
    EXPECT_EQ(edit.cursorPos, 1);
    // The word "cd_e" spans 3 to 7, and the selection also takes the space, ending at 8.
    edit.OnMouseDown(26, 5, 2);
    EXPECT_EQ(edit.hilitePos, 3);
    EXPECT_EQ(edit.cursorPos, 8) << "the word and one character after it";
}

TEST_F(EditWidgetTest, CursorBlinksEvery41TicksWhileFocused) {
    EXPECT_TRUE(edit.cursorShown);
    // Forty ticks leave the cursor shown and the next one turns it off.
    for (int i = 0; i < 40; ++i)
        edit.Update();
    EXPECT_TRUE(edit.cursorShown);
    edit.Update();
    EXPECT_FALSE(edit.cursorShown);
    // Without focus the cursor goes out at once and stays out; 100 ticks would cover two blinks.
    manager.SetFocus(nullptr);
    EXPECT_FALSE(edit.cursorShown);
    for (int i = 0; i < 100; ++i)
        edit.Update();
    EXPECT_FALSE(edit.cursorShown);
    // Focused while the window is inactive: no caret until the window returns.
    manager.LostFocus();
    manager.SetFocus(&edit);
    EXPECT_FALSE(edit.cursorShown);
    for (int i = 0; i < 100; ++i)
        edit.Update();
    EXPECT_FALSE(edit.cursorShown);
    // The cursor comes back with the window itself, with no Update needed.
    manager.GotFocus();
    EXPECT_TRUE(edit.cursorShown);
}

TEST_F(EditWidgetTest, LongTextScrollsToKeepTheCursorVisible) {
    Type(std::string(30, 'a'));
    EXPECT_GT(edit.leftPos, 0);
    // The text area is the width less an inset of 4 on each side, 92 pixels. The cursor after 30
    // characters must lie inside it, so at most 15 of them are left of it on screen.
    EXPECT_LT(6 * (edit.cursorPos - edit.leftPos), edit.width - 8);
    EXPECT_LE(edit.leftPos, edit.cursorPos);
    Key(EditWidget::KEY_HOME);
    EXPECT_EQ(edit.leftPos, 0);
}

TEST_F(EditWidgetTest, DrawsTextCursorAndSelectionBand) {
    edit.SetText("abcdef");
    // Home drops the selection SetText made, which would otherwise be drawn as a band; Right then
    // puts the cursor after "a".
    Key(EditWidget::KEY_HOME);
    Key(EditWidget::KEY_RIGHT);
    RecordingImage screen;
    Graphics g(&screen);
    edit.Draw(g);
    // Background, the 2-pixel cursor after "a" (6 wide, inset 4), the outline's four edges.
    ASSERT_EQ(screen.fills.size(), 6u);
    EXPECT_EQ(screen.fills[0].rect, Rect(0, 0, 100, 20));
    EXPECT_EQ(screen.fills[1].rect, Rect(10, 5, 2, 10));
    EXPECT_EQ(screen.fills[1].color, Color(0, 0, 0));

    edit.cursorShown = false;
    screen.fills.clear();
    edit.Draw(g);
    EXPECT_EQ(screen.fills.size(), 5u) << "a hidden cursor draws nothing";

    edit.cursorShown = true;
    // The selection from 1 to 4 covers three characters, 18 pixels from x 10. Its band takes the
    // place of the cursor as the second fill.
    edit.hilitePos = 4;
    screen.fills.clear();
    edit.Draw(g);
    EXPECT_EQ(screen.fills[1].rect, Rect(10, 5, 18, 10));
}

TEST_F(EditWidgetTest, TranslucentBackgroundRepaintsWhatLiesBeneath) {
    Widget below;
    below.SetBounds(0, 0, 50, 50);
    manager.AddWidget(&below);
    // The field was added first, so it has to be raised above the other widget for that one to lie
    // beneath it.
    manager.BringToFront(&edit);
    manager.DrawScreen();
    below.isDirty = false;
    edit.MarkDirty();
    EXPECT_FALSE(below.isDirty);
    // An opaque field repaints by itself. At alpha 128 the old pixels would show through, so
    // marking the field must mark the overlapped widget too.
    edit.GetColor(0).alpha = 128;
    edit.MarkDirty();
    EXPECT_TRUE(below.isDirty);
    // This widget is a local and ends before the fixture's manager, so it must be taken out first.
    manager.RemoveWidget(&below);
}

struct SliderRecorder : SliderListener {
    void OnSliderChanged(int, double value) override { values.push_back(value); }
    std::vector<double> values;
};

TEST(Slider, DragsTheThumbWithinTheTrack) {
    MemoryImage track(30, 8);
    MemoryImage thumb(10, 12);
    SliderRecorder listener;
    Slider slider(&track, &thumb, 4, &listener);
    slider.SetBounds(0, 0, 110, 12);

    // At value 0 the 10 pixel thumb lies at the left end, so x 50 hits only the track, and the
    // drag after it is ignored.
    slider.OnMouseDown(50, 5, 1);
    EXPECT_FALSE(slider.dragging) << "a press on the track does nothing";
    slider.OnMouseDrag(80, 5);
    EXPECT_TRUE(listener.values.empty());
    EXPECT_EQ(slider.value, 0.0);

    slider.OnMouseDown(4, 5, 1);
    ASSERT_TRUE(slider.dragging);
    // The offset is where in the thumb it was grabbed. The thumb can travel 110 - 10 = 100 pixels,
    // so dragging to 54 gives (54 - 4) / 100 = 0.5.
    EXPECT_EQ(slider.dragOffset, 4);
    slider.OnMouseDrag(54, 5);
    EXPECT_DOUBLE_EQ(slider.value, 0.5);
    slider.OnMouseDrag(500, 5);
    EXPECT_EQ(slider.value, 1.0);
    // Already at the end, so this drag changes nothing and is not reported.
    slider.OnMouseDrag(600, 5);
    slider.OnMouseDrag(-50, 5);
    EXPECT_EQ(slider.value, 0.0);
    slider.OnMouseUp(0, 5);
    EXPECT_FALSE(slider.dragging);
    // Reports come from the drags to 54, 500 and -50; the last 0.0 is from the release, which
    // reports even though the value is unchanged.
    EXPECT_EQ(listener.values, (std::vector<double>{0.5, 1.0, 0.0, 0.0}));
}

// With the keyboard mark, left and right go to the next step down or up, from a dragged value
// too, and keep the key at an end without telling the listener.
TEST(Slider, MarkedLeftAndRightGoToTheNextStep) {
    constexpr int LEFT = 37;
    constexpr int RIGHT = 39;
    struct Case {
        double value;
        int key;
        double moved; // the value afterwards
    };
    // The steps are 0.05 apart. 0.37 lies between two and goes to the nearer one in the key's
    // direction; 0.85 and 0.4 are on a step already and must move a full one, despite rounding in
    // doubles.
    const Case cases[] = {{0.85, RIGHT, 0.9}, {0.37, RIGHT, 0.4}, {0.37, LEFT, 0.35},
                          {0.4, LEFT, 0.35},  {0.0, LEFT, 0.0},   {1.0, RIGHT, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.key == LEFT ? " left" : " right"));
        SliderRecorder listener;
        // Nothing is drawn here, so the slider needs no images.
        Slider slider(nullptr, nullptr, 4, &listener);
        slider.SetValue(c.value);
        EXPECT_TRUE(slider.OnMarkKey(c.key));
        EXPECT_DOUBLE_EQ(slider.value, c.moved);
        // At an end the key is still taken but the list stays empty.
        EXPECT_EQ(listener.values, c.moved != c.value ? std::vector<double>{c.moved} : std::vector<double>{});
    }
    Slider slider(nullptr, nullptr, 4, nullptr);
    EXPECT_FALSE(slider.OnMarkKey(38)) << "up moves the mark on";
}

TEST(Slider, DrawsTheTrackCellsAndTheThumb) {
    MemoryImage track(30, 8);
    MemoryImage thumb(10, 12);
    Slider slider(&track, &thumb, 4, nullptr);
    slider.SetBounds(0, 0, 55, 20);
    slider.SetValue(0.5);
    RecordingImage screen;
    Graphics g(&screen);
    slider.Draw(g);
    // Left cell, (55 - 10 - 1) / 10 = 4 middle cells clipped to x 10..44, right cell, thumb.
    std::vector<int> xs;
    for (const auto& blit : screen.blits)
        xs.push_back(blit.x);
    // The track image is cut into three cells of 10: left, repeated middle, right. The right cell
    // sits at 55 - 10 = 45. The thumb is drawn last, over the track, at 45 * 0.5 = 22.5 cut to 22.
    EXPECT_EQ(xs, (std::vector<int>{0, 10, 20, 30, 40, 45, 22}));
    // The 12 high thumb is centred in the height of 20: (20 - 12) / 2 = 4.
    EXPECT_EQ(screen.blits.back().y, 4);
}

} // namespace
