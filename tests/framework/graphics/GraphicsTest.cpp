/*
 * Checks a drawing context by the calls it makes instead of by pixels: a RecordingImage stands as
 * the destination, and the tests compare the rectangles, lines, spans and copies that arrive there
 * with values worked out by hand. A typical test builds a Graphics over such an image, sets
 * colour, translation and clip, draws, and reads the recordings. Those pile up within a test,
 * except for the spans, so later counts depend on earlier draws and the order of statements
 * matters. Two small tests in front cover the rectangle and colour arithmetic that the rest relies
 * on.
 */
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Kivo {
namespace {

// Records what reaches the destination image.
class RecordingImage : public Image {
public:
    RecordingImage(int w, int h) : Image(w, h) {}

    void FillRect(const Rect& r, const Color& c, int mode) override {
        fills.push_back(r);
        lastColor = c;
        lastMode = mode;
    }
    void DrawRect(const Rect& r, const Color&, int) override { outlines.push_back(r); }
    void DrawLine(double x1, double y1, double x2, double y2, const Color&, int) override {
        lines.push_back({x1, y1, x2, y2});
    }
    // Replaces the previous spans while the counter keeps growing. A call that never comes
    // therefore leaves old spans behind, and a check for "nothing drawn" has to compare scanCalls,
    // not spans.
    void FillScanLines(const Span* s, int count, const Color&, int) override {
        ++scanCalls;
        spans.assign(s, s + count);
    }
    void Blt(Image& src, int x, int y, const Rect& r, const Color& tint, int) override {
        blts.push_back({&src, x, y, r, tint});
    }
    void BltRotated(Image&, int x, int y, const Rect& r, const Color&, int, double, int cx, int cy) override {
        rotated.push_back({x, y, r, cx, cy});
    }
    void StretchBlt(Image&, const Rect& d, const FRect& s, const Color&, int, bool fast) override {
        stretches.push_back({d, s, fast});
    }

    struct Line {
        double x1, y1, x2, y2;
    };
    struct BltCall {
        // Address of the caller's image, not a copy, so it is good only as long as that image
        // lives.
        Image* src;
        int x, y;
        Rect r;
        Color tint;
    };
    struct RotatedCall {
        int x, y;
        Rect r;
        int cx, cy;
    };
    struct StretchCall {
        Rect d;
        FRect s;
        bool fast;
    };
    std::vector<Rect> fills, outlines;
    std::vector<Line> lines;
    std::vector<Span> spans;
    int scanCalls = 0;
    std::vector<BltCall> blts;
    std::vector<RotatedCall> rotated;
    std::vector<StretchCall> stretches;
    Color lastColor;
    int lastMode = -1;
};

TEST(RectTest, IntersectionKeepsTouchingEdgesAndEmptiesDisjointOnes) {
    struct Case {
        Rect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}}, // touching: zero width kept
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},  // apart
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {{-5, -5, 10, 10}, {0, 0, 640, 480}, {0, 0, 5, 5}},
    };
    // Touching and disjoint inputs differ on purpose. In the touching case the left edge is max(0,
    // 10) = 10 and the right edge min(10, 15) = 10, so position and height 5 survive with width 0.
    // One pixel further apart, the result collapses to all zeros.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
    }
}

TEST(ColorTest, DefaultsAndPacking) {
    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    EXPECT_EQ(Color(1, 2, 3), Color(1, 2, 3, 255));
    // Red sits in the lowest byte and alpha in the highest, whatever the byte order of the
    // machine, because the comparison is on the integer value. FromPixel must undo exactly this.
    EXPECT_EQ(Color(0x11, 0x22, 0x33, 0x44).ToPixel(), 0x44332211u);
    EXPECT_EQ(Color::FromPixel(0x44332211u), Color(0x11, 0x22, 0x33, 0x44));
    EXPECT_NE(Color::White, Color::Black);
}

TEST(GraphicsTest, FillAndOutlineRespectAlphaAndClip) {
    RecordingImage image(100, 100);
    Graphics g(&image);
    // With alpha 0, neither a fill nor an outline may reach the image at all; lines and polygons
    // are held to a different rule further down.
    g.SetColor(Color(1, 2, 3, 0));
    g.FillRect(0, 0, 10, 10);
    g.DrawRect(0, 0, 10, 10);
    EXPECT_TRUE(image.fills.empty());
    EXPECT_TRUE(image.outlines.empty());

    g.SetColor(Color(1, 2, 3));
    // Translation comes before clipping: (-10, -10) moves to (-5, -4), the far corner lands on
    // (15, 16), and the image bounds cut the rest, leaving 15 by 16 from the origin.
    g.Translate(5, 6);
    g.FillRect(-10, -10, 20, 20);
    ASSERT_EQ(image.fills.size(), 1u);
    EXPECT_EQ(image.fills[0], Rect(0, 0, 15, 16));

    // Entirely inside: one outline call with the translated rectangle.
    g.DrawRect(1, 1, 8, 8);
    ASSERT_EQ(image.outlines.size(), 1u);
    EXPECT_EQ(image.outlines[0], Rect(6, 7, 8, 8));

    // An outline one pixel larger than the clip: only the top and left edges survive.
    RecordingImage clipped(100, 100);
    Graphics c(&clipped);
    // An outline of width 10 touches columns 0 to 10, that is 11 pixels, so with a clip of 10 the
    // right and bottom edges fall outside. The edges then arrive as separate fills instead of one
    // outline call.
    c.ClipRect(0, 0, 10, 10);
    c.DrawRect(0, 0, 10, 10);
    EXPECT_TRUE(clipped.outlines.empty());
    // Edges that were clipped away may still arrive as fills of zero size, so those are dropped
    // before comparing. The left edge starts at row 1 and is 9 high because the top edge already
    // owns the corner pixel.
    std::vector<Rect> visible;
    for (const Rect& r : clipped.fills) {
        if (r.width > 0 && r.height > 0) {
            visible.push_back(r);
        }
    }
    EXPECT_EQ(visible, (std::vector<Rect>{{0, 0, 10, 1}, {0, 1, 1, 9}}));

    // A size of -1 leaves an outline area of zero width or height, which lies "inside" any clip;
    // the image's outline would then reach one pixel beyond it (left of x, above y).
    for (const Rect& r : {Rect(0, 3, -1, 4), Rect(2, 0, 5, -1)}) {
        RecordingImage degenerate(10, 10);
        Graphics d(&degenerate);
        d.DrawRect(r);
        EXPECT_TRUE(degenerate.outlines.empty());
        for (const Rect& f : degenerate.fills) {
            const bool empty = f.width < 1 || f.height < 1;
            // A fill that equals its own intersection with the image lies wholly inside it.
            EXPECT_TRUE(empty || Rect(0, 0, 10, 10).Intersection(f) == f) << f.x << "," << f.y;
        }
    }
}

// Each end point is moved along the line to the clip edge, first horizontally, then vertically.
// With the clip at 20 by 10 the last usable column is 19 and the last row 9. For (-10, 0) to (10,
// 10) the slope is 0.5: x = 0 gives y = 5, and the end is pulled back to y = 9 at x = 8.
TEST(GraphicsTest, LinesAreCutExactlyAtTheClipEdges) {
    struct Case {
        int x1, y1, x2, y2;
        bool drawn;
        RecordingImage::Line expected;
    } cases[] = {
        {-5, 2, -1, 8, false, {}},                         // both left
        {20, 2, 25, 8, false, {}},                         // both at or right of the edge
        {-10, 5, 30, 5, true, {0, 5, 19, 5}},              // horizontal, right edge at x + width - 1
        {5, -10, 5, 30, true, {5, 0, 5, 9}},               // vertical, bottom edge at y + height - 1
        {-10, 0, 10, 10, true, {0, 5, 8, 9}},              // both passes, interpolated
        {25, -5, 15, 10, true, {19, 4, 19 - 20.0 / 6, 9}}, // right edge, then bottom edge
        {-10, 12, 30, 20, false, {}},                      // below after the horizontal pass
    };
    for (const Case& c : cases) {
        RecordingImage image(100, 100);
        Graphics g(&image);
        g.ClipRect(0, 0, 20, 10);
        g.DrawLine(c.x1, c.y1, c.x2, c.y2);
        // Stops the test on a wrong count, since the checks below index the first recorded line.
        ASSERT_EQ(image.lines.size(), c.drawn ? 1u : 0u) << c.x1 << "," << c.y1;
        if (c.drawn) {
            EXPECT_DOUBLE_EQ(image.lines[0].x1, c.expected.x1);
            EXPECT_DOUBLE_EQ(image.lines[0].y1, c.expected.y1);
            EXPECT_DOUBLE_EQ(image.lines[0].x2, c.expected.x2);
            EXPECT_DOUBLE_EQ(image.lines[0].y2, c.expected.y2);
        }
    }
    // No alpha test for lines.
    RecordingImage image(10, 10);
    Graphics g(&image);
    g.SetColor(Color(0, 0, 0, 0));
    g.DrawLine(1, 1, 5, 5);
    EXPECT_EQ(image.lines.size(), 1u);
}

TEST(GraphicsTest, PolyFillProducesHalfIntegerCentredSpans) {
    RecordingImage image(100, 100);
    Graphics g(&image);
    g.SetColor(Color(0, 0, 0, 0)); // no alpha test
    // The square spans y 2 to 5, and a row is filled when its centre lies inside: 2.5, 3.5 and 4.5
    // do, 5.5 does not. Hence three spans, each holding row, left column and width, delivered in a
    // single call.
    const Point square[] = {{2, 2}, {6, 2}, {6, 5}, {2, 5}};
    g.PolyFill(square, 4);
    EXPECT_EQ(image.scanCalls, 1);
    EXPECT_EQ(image.spans, (std::vector<Span>{{2, 2, 4}, {3, 2, 4}, {4, 2, 4}}));

    // A triangle with a flat top: no span from the degenerate edge, rows narrow to the apex.
    const Point triangle[] = {{0, 0}, {8, 0}, {4, 4}};
    g.PolyFill(triangle, 3);
    EXPECT_EQ(image.spans, (std::vector<Span>{{0, 0, 8}, {1, 1, 6}, {2, 2, 4}, {3, 3, 2}}));

    // Clipped to the context and translated.
    Graphics c(&image);
    c.Translate(10, 10);
    // The clip is given in translated coordinates and becomes columns 13 to 15 and rows 10 to 13.
    // The square covers rows 12 to 14 there, so two rows of three pixels are left.
    c.ClipRect(3, 0, 3, 4);
    c.PolyFill(square, 4);
    EXPECT_EQ(image.spans, (std::vector<Span>{{12, 13, 3}, {13, 13, 3}}));

    // The old spans would still be in place after an empty polygon, so the call count is what
    // shows that nothing was sent.
    const int scans = image.scanCalls;
    g.PolyFill(square, 0);
    EXPECT_EQ(image.scanCalls, scans);
}

TEST(GraphicsTest, PolyFillStopsAtTheSpanCap) {
    RecordingImage image(20000, 20000);
    Graphics g(&image);
    // The image is taller than the polygon, so clipping cannot shorten it and the cap alone limits
    // the 9000 rows. Rows are kept from the top, which puts the last span at the cap minus one.
    const Point tall[] = {{0, 0}, {10, 0}, {10, 9000}, {0, 9000}};
    g.PolyFill(tall, 4);
    ASSERT_EQ(image.spans.size(), size_t(Graphics::MAX_POLY_SPANS));
    EXPECT_EQ(image.spans.back().y, Graphics::MAX_POLY_SPANS - 1);
}

TEST(GraphicsTest, ImageDrawsClipOffsetAndTint) {
    RecordingImage dest(100, 100), src(20, 10);
    Graphics g(&dest);
    g.ClipRect(10, 10, 50, 50);
    g.SetColor(Color(10, 20, 30, 40));
    // The image would cover x 5 to 25 and y 8 to 18. The clip starts at (10, 10), so the first 5
    // columns and 2 rows are skipped in the source too, leaving 15 by 8.
    g.DrawImage(&src, 5, 8);
    ASSERT_EQ(dest.blts.size(), 1u);
    EXPECT_EQ(dest.blts[0].x, 10);
    EXPECT_EQ(dest.blts[0].y, 10);
    EXPECT_EQ(dest.blts[0].r, Rect(5, 2, 15, 8));
    EXPECT_EQ(dest.blts[0].tint, Color::White); // colorize off

    g.SetColorizeImages(true);
    g.DrawImage(&src, 20, 20, Rect(4, 2, 6, 3));
    ASSERT_EQ(dest.blts.size(), 2u);
    EXPECT_EQ(dest.blts[1].r, Rect(4, 2, 6, 3));
    EXPECT_EQ(dest.blts[1].tint, Color(10, 20, 30, 40));

    // Sources reaching past the image, and areas outside the clip, draw nothing.
    for (const Rect& bad : {Rect(15, 0, 6, 3), Rect(0, 8, 3, 3), Rect(-1, 0, 3, 3)}) {
        g.DrawImage(&src, 20, 20, bad);
    }
    g.DrawImage(&src, 70, 70);
    g.DrawImage(nullptr, 20, 20);
    EXPECT_EQ(dest.blts.size(), 2u);
}

TEST(GraphicsTest, StretchedDrawScalesTheVisiblePart) {
    RecordingImage dest(100, 100), src(40, 40);
    Graphics g(&dest);
    g.ClipRect(0, 0, 50, 50);
    // The clip ends at x = 50, so 20 of the 40 destination columns remain. The source must shrink
    // by the same ratio, from 20 to 10 columns, or the visible half would show the picture
    // squeezed.
    g.DrawImage(&src, Rect(30, 30, 40, 20), Rect(0, 0, 20, 10));
    ASSERT_EQ(dest.stretches.size(), 1u);
    EXPECT_EQ(dest.stretches[0].d, Rect(30, 30, 20, 20));
    EXPECT_EQ(dest.stretches[0].s, FRect(0, 0, 10, 10));
    EXPECT_FALSE(dest.stretches[0].fast);

    g.DrawImage(&src, Rect(60, 60, 10, 10), Rect(0, 0, 20, 10)); // outside the clip
    EXPECT_EQ(dest.stretches.size(), 1u);
}

TEST(GraphicsTest, RotatedDrawPadsByTheRotatedExtent) {
    RecordingImage dest(200, 200), src(20, 10);
    Graphics g(&dest);
    // Even unrotated, the padding formula yields (20 - 20 + 1) * 0.5 = 0.5, which truncates to 0,
    // so the full source goes through. The centre is half the size.
    g.DrawImageRotated(&src, 50, 60, 0.0);
    ASSERT_EQ(dest.rotated.size(), 1u);
    EXPECT_EQ(dest.rotated[0].x, 50);
    EXPECT_EQ(dest.rotated[0].r, Rect(0, 0, 20, 10));
    EXPECT_EQ(dest.rotated[0].cx, 10);
    EXPECT_EQ(dest.rotated[0].cy, 5);

    g.DrawImageRotated(&src, 50, 60, M_PI / 2); // px = trunc(5.5 / 2), py = trunc(10.5 / 2) ...
    ASSERT_EQ(dest.rotated.size(), 2u);
    // Conversion to int truncates toward zero: px is -4.5 and becomes -4, py is 5.5 and becomes 5.
    // The expected area is therefore (4, -5, 12, 20), drawn at x = 54. Rounding down instead would
    // shift it by a pixel.
    const int px = int((20 * std::fabs(std::cos(M_PI / 2)) + 10 - 20 + 1) * 0.5);
    const int py = int((20 + 10 * std::fabs(std::cos(M_PI / 2)) - 10 + 1) * 0.5);
    EXPECT_EQ(px, -4); // the padding shrinks the area along the short side
    EXPECT_EQ(dest.rotated[1].r, Rect(-px, -py, 20 + 2 * px, 10 + 2 * py));
    EXPECT_EQ(dest.rotated[1].x, 50 - px);
}

TEST(GraphicsTest, CopiesLeaveTheOriginalStateAlone) {
    RecordingImage image(100, 100);
    Graphics g(&image);
    g.SetColor(Color(1, 2, 3));
    // The copy draws on the same image but owns its state: its clip becomes (10, 10, 5, 5), while
    // translation, clip and colour of the source context must stay as they were.
    std::unique_ptr<Graphics> copy = g.Create();
    copy->Translate(10, 10);
    copy->ClipRect(0, 0, 5, 5);
    copy->SetColor(Color(9, 9, 9));
    copy->FillRect(0, 0, 100, 100);
    EXPECT_EQ(image.fills.back(), Rect(10, 10, 5, 5));
    EXPECT_EQ(g.GetTranslateX(), 0);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 100, 100));
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));

    // Without an image everything is a no-op.
    Graphics none;
    none.FillRect(0, 0, 10, 10);
    EXPECT_EQ(none.GetClipRect(), Rect(0, 0, 0, 0));
    EXPECT_EQ(none.StringWidth("abc"), 0);
}

} // namespace
} // namespace Kivo
