/*
 * Checks the text helpers of a widget: colour codes, justification, word wrapping, shadowed lines
 * and numbers cut from an image strip. The widget is used without a manager. Text goes through the
 * graphics object to a font that logs each run, so tests compare texts, positions and colours;
 * only the strip test reads pixels. With characters 10 pixels wide, the expected positions can be
 * worked out by hand.
 */
#include "TestFont.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kivo;
using Kivo::Testing::TestFont;

namespace {

class WidgetTextTest : public ::testing::Test {
protected:
    // The font keeps a pointer to calls and the graphics object one to target, so both must stay
    // declared before their users.
    WidgetTextTest() : font(10, &calls), target(200, 200), g(&target) {
        g.SetFont(&font);
        g.SetColor(white);
        widget.SetBounds(0, 0, 100, 50);
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            out.push_back(c.text);
        }
        return out;
    }

    const Color white{255, 255, 255, 255};
    std::vector<TestFont::Call> calls;
    TestFont font;
    MemoryImage target;
    Graphics g;
    Widget widget;
};

TEST_F(WidgetTextTest, CaretCodes) {
    struct Case {
        std::string text;
        std::vector<std::string> drawn;
        Color last;
    };
    // In the first row nine characters follow the first caret, enough for the doubled caret to
    // become one; a bare "^^" is too short and stays as it is.
    const Case cases[] = {
        {"x^^abcdefgh", {"x^abcdefgh"}, white},
        {"^00ff00^word", {"word"}, Color(0, 255, 0)},
        // Fewer than eight characters after the caret: plain text.
        {"ab^00FF00", {"ab^00FF00"}, white},
        {"^^", {"^^"}, white},
        // Characters that are no hexadecimal digit count as 0.
        {"^1g2h3i^x", {"x"}, Color(0x10, 0x20, 0x30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        calls.clear();
        // DrawColoredString leaves the last code's colour set, so without this reset it would
        // carry into the next case.
        g.SetColor(white);
        widget.DrawColoredString(g, c.text, 0, 20, 100, -1, true);
        EXPECT_EQ(Texts(), c.drawn);
        EXPECT_EQ(g.GetColor(), c.last);
    }
}

TEST_F(WidgetTextTest, ColoredStringDrawsEachRunInItsColourAndReturnsTheWidth) {
    // Codes take no width: 4 + 4 visible characters make 80. The start x is not included, and the
    // second run begins at 5 + 40 = 45.
    EXPECT_EQ(widget.DrawColoredString(g, "red ^ff0000^text", 5, 20, 100, -1, true), 80);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "red ");
    EXPECT_EQ(calls[0].x, 5);
    EXPECT_EQ(calls[0].color, white);
    EXPECT_EQ(calls[1].text, "text");
    EXPECT_EQ(calls[1].x, 45);
    EXPECT_EQ(calls[1].color, Color(255, 0, 0));
}

TEST_F(WidgetTextTest, ColoredStringJustification) {
    // The visible text is 40 wide in 100: 0 centres it at 30, 1 puts it right at 60, and -1 or an
    // unknown value such as 7 puts it left.
    const std::pair<int, int> cases[] = {{0, 30}, {1, 60}, {-1, 0}, {7, 0}};
    for (const auto& [justification, x] : cases) {
        calls.clear();
        widget.DrawColoredString(g, "ab^0000ff^cd", 0, 20, 100, justification, true);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].x, x) << justification;
    }
    calls.clear();
    // With the last argument false the text is only measured.
    EXPECT_EQ(widget.DrawColoredString(g, "abcd", 0, 0, 100, 0, false), 40);
    EXPECT_TRUE(calls.empty());
}

TEST_F(WidgetTextTest, WordWrapBreaksAtSpacesAndLineBreaksAndKeepsLongWordsWhole) {
    // Ten characters fit a line, so "hello world" with eleven breaks. The rectangle's height of 0
    // does not limit the text: all lines are drawn.
    const int height =
        widget.DrawWordWrapped(g, Rect(3, 100, 100, 0), "hello world\nfoo supercalifragilistic end", -1, -1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"hello", "world", "foo", "supercalifragilistic", "end"}));
    // Lines start at ascent - padding = 7 and are 12 + 2 apart.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].y, 107);
    EXPECT_EQ(calls[4].y, 107 + 4 * 14);
    EXPECT_EQ(calls[0].x, 3);
    EXPECT_EQ(height, 4 + 7 + 5 * 14 - 14);

    calls.clear();
    // Measuring must agree with drawing, 67 here, and draw nothing.
    EXPECT_EQ(widget.GetWordWrappedHeight(g, 100, "hello world\nfoo supercalifragilistic end", -1), height);
    EXPECT_TRUE(calls.empty());
}

TEST_F(WidgetTextTest, WordTooWideForAnEmptyLineIsCutOnce) {
    // The twelve-letter word opens its line, so it is cut after five letters; the rest stays whole
    // although its 70 pixels exceed 50. The explicit spacing of 20 replaces the font's 14.
    widget.DrawWordWrapped(g, Rect(0, 0, 50, 0), "abcdefghijkl xy", 20, -1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"abcde", "fghijkl", "xy"}));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].y - calls[0].y, 20);
}

TEST_F(WidgetTextTest, WordWrapColourCodesDoNotLeak) {
    // "plain red" fills 90 of 100 pixels because the code has no width. That line gives two runs,
    // and "and more" and "red text" follow.
    widget.DrawWordWrapped(g, Rect(0, 0, 100, 0), "plain ^ff0000^red and more red text", -1, -1);
    EXPECT_EQ(g.GetColor(), white);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].text, "plain ");
    EXPECT_EQ(calls[0].color, white);
    // The colour carries on to the next line.
    EXPECT_EQ(calls[3].color, Color(255, 0, 0));
}

TEST_F(WidgetTextTest, CenteredLines) {
    // Centred at (100 - 20) / 2 = 40. The shadow is drawn first, moved by (2,3), so the text lies
    // over it; the text colour stays set afterwards.
    widget.DrawCenteredLineShadowed(g, 20, "ab", Color(1, 2, 3), Color(0, 0, 0), Point(2, 3));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].x, 42);
    EXPECT_EQ(calls[0].y, 23);
    EXPECT_EQ(calls[0].color, Color(0, 0, 0));
    EXPECT_EQ(calls[1].x, 40);
    EXPECT_EQ(calls[1].color, Color(1, 2, 3));
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));
}

TEST_F(WidgetTextTest, CountDigits) {
    // Zero still counts as one digit, and the largest int needs ten.
    const std::pair<int, int> cases[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {2147483647, 10}};
    for (const auto& [n, digits] : cases) {
        EXPECT_EQ(widget.CountDigits(n), digits) << n;
    }
}

TEST_F(WidgetTextTest, NumberFromStripCutsOneCellPerDigit) {
    MemoryImage strip(100, 4);
    uint32_t* bits = strip.GetBits();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 100; ++x) {
            bits[y * 100 + x] = Color(20 * (x / 10) + 1, 0, 0).ToPixel();
        }
    }
    strip.BitsChanged();
    // Cells are 100 / 10 = 10 wide with a gap of 2, so 3, 0 and 5 start at x = 10, 22 and 34.
    // Digit 3 has red 20 * 3 + 1 = 61.
    widget.DrawNumberFromStrip(g, 305, 10, 5, &strip, 2);
    // Within one step: the blend may round the copied channel down.
    auto redAt = [&](int x) { return int(target.GetPixel(x, 6) & 0xFF); };
    EXPECT_NEAR(redAt(10), 61, 1);
    EXPECT_NEAR(redAt(19), 61, 1);
    EXPECT_EQ(redAt(20), 0);
    EXPECT_NEAR(redAt(22), 1, 1);
    EXPECT_NEAR(redAt(34), 101, 1);
    EXPECT_EQ(redAt(44), 0);
}

} // namespace
