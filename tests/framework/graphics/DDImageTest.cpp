/*
 * Checks what drawing on display images leaves in a frame buffer, and how an image's pixel array,
 * surface and colour table replace one another. Display joins a device, a frame buffer and a
 * screen image; cases draw through the image or a Graphics and read the raw frame words with At.
 * Results are compared with fixed values, with a second drawing path, or with the formulas in
 * Reference. Opaque white shows which path ran: software drawing weighs it by 255/256 and gives
 * 30, 62, 30 in 5-6-5, while a device copy keeps 31, 63, 31.
 */
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DisplayDevice.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace Kivo {
namespace {

constexpr uint32_t Px(int r, int g, int b, int a) {
    return Color(r, g, b, a).ToPixel();
}
// Takes channel levels (0 to 31, 0 to 63, 0 to 31), not the 0 to 255 of Px. Nothing is clamped, so
// a larger level would spill into the next channel.
constexpr uint32_t Rgb565(uint32_t r, uint32_t g, uint32_t b) {
    return r << 11 | g << 5 | b;
}

// A device over plain memory and a screen image wrapping a frame buffer whose rows carry padding.
struct Display {
    // The row length is w * 4 + 12 bytes at both depths: 76 bytes for 16 pixels, of which 5-6-5
    // uses 32. Drawing code that derives the row length from the width would miss the rows that At
    // reads.
    explicit Display(const DisplayFormat& format, int w = 16, int h = 8)
        : device(format), frame(std::make_shared<DisplaySurface>(w, h, format.bitCount, w * 4 + 12)),
          screen(&device) {
        screen.SetSurface(frame);
    }
    // Reads the frame memory directly, without a lock or a conversion. A 16-bit pixel comes back
    // with its upper half zero, so it can be compared with Rgb565 values.
    uint32_t At(int x, int y) const {
        const uint8_t* row = frame->Row(y);
        if (frame->GetBitCount() == 16) {
            uint16_t v;
            std::memcpy(&v, row + 2 * x, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    // On 16 bits only the lower half of the value is stored.
    void Set(int x, int y, uint32_t v) {
        uint8_t* row = frame->Row(y);
        if (frame->GetBitCount() == 16) {
            const uint16_t s = uint16_t(v);
            std::memcpy(row + 2 * x, &s, 2);
        } else {
            std::memcpy(row + 4 * x, &v, 4);
        }
    }
    void SetAll(uint32_t v) {
        for (int y = 0; y < frame->GetHeight(); ++y) {
            for (int x = 0; x < frame->GetWidth(); ++x) {
                Set(x, y, v);
            }
        }
    }

    // The order matters: the screen is built with the device's address, so the device has to be
    // constructed before it and destroyed after it.
    DisplayDevice device;
    std::shared_ptr<DisplaySurface> frame;
    DDImage screen;
};

TEST(DisplayFormatTest, ShiftsWidthsAndTables) {
    // The half value is 128 scaled to the channel's range and cut off: 128 * 31 / 255 = 15.56
    // gives 15, where dropping three low bits would give 16.
    struct Case {
        const DisplayFormat& f;
        int shifts[3], widths[3];
        uint32_t white, half;
    } cases[] = {
        {DisplayFormat::RGB565(), {11, 5, 0}, {5, 6, 5}, 0xFFFF, Rgb565(15, 31, 15)},
        {DisplayFormat::RGB555(), {10, 5, 0}, {5, 5, 5}, 0x7FFF, 15u << 10 | 15u << 5 | 15u},
        {DisplayFormat::XRGB8888(), {16, 8, 0}, {8, 8, 8}, 0xFFFFFF, 0x808080},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.f.redShift, c.shifts[0]);
        EXPECT_EQ(c.f.greenShift, c.shifts[1]);
        EXPECT_EQ(c.f.blueShift, c.shifts[2]);
        EXPECT_EQ(c.f.redWidth, c.widths[0]);
        EXPECT_EQ(c.f.greenWidth, c.widths[1]);
        EXPECT_EQ(c.f.blueWidth, c.widths[2]);
        // The table is indexed by the sum of two channel levels, 0 to 2 * max. Green in 5-6-5 has
        // max 63 and 127 entries: entry 62 is still 62, entry 126 is held at 63.
        const int max = (1 << c.widths[1]) - 1;
        ASSERT_EQ(c.f.greenAdditive.size(), size_t(2 * max + 1));
        EXPECT_EQ(c.f.greenAdditive[max - 1], max - 1);
        EXPECT_EQ(c.f.greenAdditive[2 * max], max);
        // White with alpha 0 still converts to full white, so the conversion does not look at
        // alpha.
        EXPECT_EQ(c.f.ConvertColor(Px(255, 255, 255, 0)), c.white);
        EXPECT_EQ(c.f.ConvertColor(Px(128, 128, 128, 255)), c.half);
    }
    // Reading back fills the missing low bits with zeros: 31 << 3 = 248 and 63 << 2 = 252. The
    // result is opaque.
    EXPECT_EQ(DisplayFormat::RGB565().ReadBack(0xFFFF), Px(248, 252, 248, 255));
    // A depth of 24 bits is refused, and so are masks with a gap or with a shared bit (0xF800 and
    // 0x0FE0 both hold 0x0800). The order of the channels is free, as the last line shows.
    EXPECT_FALSE(DisplayFormat::Make(24, 0xFF0000, 0xFF00, 0xFF));
    EXPECT_FALSE(DisplayFormat::Make(16, 0xF000 | 0x0100, 0x07E0, 0x001F)); // gap in the mask
    EXPECT_FALSE(DisplayFormat::Make(16, 0xF800, 0x0FE0, 0x001F));          // overlapping
    EXPECT_TRUE(DisplayFormat::Make(32, 0xFF, 0xFF00, 0xFF0000));
}

TEST(DDImageTest, SurfaceFillsLandOnTheDisplayValues) {
    // Worked values: black at alpha 128 leaves 31 * 128 / 256 = 15.5, so 15, and 255 becomes 127.
    // Adding a colour of 8 raises 5-6-5 levels by 1, 2 and 1, as 8 >> 3 = 1 and 8 >> 2 = 2. In
    // 8-8-8, 0xF0 + 0x20 stops at 0xFF.
    struct Case {
        const DisplayFormat& f;
        uint32_t before;
        Color color;
        int mode;
        uint32_t after;
    } cases[] = {
        {DisplayFormat::RGB565(), 0, Color::White, DRAWMODE_NORMAL, Rgb565(30, 62, 30)},
        {DisplayFormat::RGB565(), 0xFFFF, Color::White, DRAWMODE_ADDITIVE, 0xFFFF},
        {DisplayFormat::RGB565(), 0xFFFF, Color(0, 0, 0, 128), DRAWMODE_NORMAL, Rgb565(15, 31, 15)},
        {DisplayFormat::RGB565(), Rgb565(3, 4, 5), Color(8, 8, 8), DRAWMODE_ADDITIVE, Rgb565(4, 6, 6)},
        {DisplayFormat::RGB555(), 0, Color::White, DRAWMODE_NORMAL, 30u << 10 | 30u << 5 | 30u},
        {DisplayFormat::XRGB8888(), 0, Color::White, DRAWMODE_NORMAL, 0xFEFEFE},
        {DisplayFormat::XRGB8888(), 0xFFFFFF, Color(0, 0, 0, 128), DRAWMODE_NORMAL, 0x7F7F7F},
        {DisplayFormat::XRGB8888(), 0xF0F0F0, Color(0x20, 0x08, 0x01), DRAWMODE_ADDITIVE, 0xFFF8F1},
    };
    for (const Case& c : cases) {
        Display d(c.f);
        d.SetAll(c.before);
        Graphics g(&d.screen);
        g.SetColor(c.color);
        g.SetDrawMode(c.mode);
        // Covers x 2 to 4 and y 1 to 2. The checks read two opposite corners inside and the first
        // pixels past the right and the lower edge.
        g.FillRect(2, 1, 3, 2);
        EXPECT_EQ(d.At(2, 1), c.after) << c.f.bitCount << " " << std::hex << c.before;
        EXPECT_EQ(d.At(4, 2), c.after);
        EXPECT_EQ(d.At(5, 2), c.before);
        EXPECT_EQ(d.At(2, 3), c.before);
    }
}

TEST(DDImageTest, WideFillsCoverExactlyTheirRectangle) {
    for (const DisplayFormat* f : {&DisplayFormat::RGB565(), &DisplayFormat::XRGB8888()}) {
        // The different left edges start the fill at different alignments in memory. The
        // neighbouring rows and both ends of the filled row must keep their 1.
        for (int left : {0, 1, 3, 7}) {
            Display d(*f, 100, 3);
            d.SetAll(1);
            d.screen.FillRect(Rect(left, 1, 90, 1), Color::White, DRAWMODE_NORMAL);
            const uint32_t white = f->bitCount == 16 ? Rgb565(30, 62, 30) : 0xFEFEFE;
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 100; ++x) {
                    const bool inside = y == 1 && x >= left && x < left + 90;
                    ASSERT_EQ(d.At(x, y), inside ? white : 1u) << f->bitCount << " " << left << " " << x;
                }
            }
        }
    }
}

// Wide translucent 8-8-8 fills go four pixels at a time; every pixel of the row, in a group or at
// the end, gets each channel as alpha-weighted colour plus the rest of the old value.
TEST(DDImageTest, WideTranslucentFillsBlendEveryPixelByTheSameFormula) {
    for (const Color& color : {Color(200, 100, 50, 100), Color(255, 255, 255, 254), Color(0, 0, 0, 1)}) {
        Display d(DisplayFormat::XRGB8888(), 16, 1);
        for (int x = 0; x < 16; ++x) {
            // Each channel takes its own course along the row, so mixed-up channels would show.
            // The top byte 0xAB must survive outside the fill and come out as 0 inside it.
            d.Set(x, 0, 0xAB000000u | uint32_t(x * 16) << 16 | uint32_t(255 - x * 9) << 8 | uint32_t(x * x));
        }
        std::vector<uint32_t> before;
        for (int x = 0; x < 16; ++x) {
            before.push_back(d.At(x, 0));
        }
        // Fourteen pixels make three groups of four and two left over, and pixels 0 and 15 stay
        // outside.
        d.screen.FillRect(Rect(1, 0, 14, 1), color, DRAWMODE_NORMAL);
        const uint32_t inv = 256 - uint32_t(color.alpha);
        for (int x = 0; x < 16; ++x) {
            uint32_t want = before[size_t(x)];
            if (x >= 1 && x < 15) {
                want = 0;
                const int channels[3] = {color.red, color.green, color.blue};
                for (int i = 0; i < 3; ++i) {
                    const int shift = 16 - 8 * i;
                    // For red 200 at alpha 100: (20000 + 128) >> 8 = 78, then (255 * 78 + 127) >>
                    // 8 = 78. An old red of 16 adds (16 * 156 + 127) >> 8 = 10, which makes 88.
                    const uint32_t premultiplied = (uint32_t(color.alpha) * uint32_t(channels[i]) + 128) >> 8;
                    const uint32_t source = (255 * premultiplied + 127) >> 8;
                    const uint32_t old = before[size_t(x)] >> shift & 0xFF;
                    want |= (source + ((old * inv + 127) >> 8)) << shift;
                }
            }
            EXPECT_EQ(d.At(x, 0), want) << x << " alpha " << color.alpha;
        }
    }
}

// Wide translucent 5-6-5 fills go eight pixels at a time; over every 16-bit value they give what
// fills too narrow for a group give, pixel by pixel.
TEST(DDImageTest, WideTranslucent565FillsMatchNarrowOnesOverEveryPixelValue) {
    for (const Color& color : {Color(200, 100, 50, 100), Color(255, 255, 255, 254), Color(0, 0, 0, 1),
                               Color(255, 0, 255, 160), Color(70, 90, 160, 127)}) {
        Display wide(DisplayFormat::RGB565(), 256, 256), narrow(DisplayFormat::RGB565(), 256, 256);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                // The pixel at (x, y) holds y * 256 + x, so the 256 x 256 image contains each
                // 16-bit value once.
                wide.Set(x, y, uint32_t(y << 8 | x));
                narrow.Set(x, y, uint32_t(y << 8 | x));
            }
        }
        wide.screen.FillRect(Rect(0, 0, 256, 256), color, DRAWMODE_NORMAL);
        // Fills one pixel wide can never form a group of eight, so these 256 columns give the
        // per-pixel result to compare with.
        for (int x = 0; x < 256; ++x) {
            narrow.screen.FillRect(Rect(x, 0, 1, 256), color, DRAWMODE_NORMAL);
        }
        int differences = 0;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                differences += wide.At(x, y) != narrow.At(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differences, 0) << "alpha " << color.alpha;
    }
}

TEST(DDImageTest, ScanLinesFillTheSamePixelsAsOneFillPerSpan) {
    // A span is row, first column, width. The fourth ends at column 18 of 16 and the fifth lies in
    // row -1; both must be skipped whole instead of being clipped.
    const Span spans[] = {{0, 2, 5}, {1, 0, 16}, {2, 7, 1}, {3, 14, 4}, {-1, 0, 3}, {5, 3, 2}};
    for (const DisplayFormat* f : {&DisplayFormat::RGB565(), &DisplayFormat::XRGB8888()}) {
        for (const Color& color : {Color(200, 100, 50), Color(200, 100, 50, 100)}) {
            Display spanned(*f), filled(*f);
            spanned.SetAll(f->bitCount == 16 ? Rgb565(3, 9, 27) : 0x123456);
            filled.SetAll(f->bitCount == 16 ? Rgb565(3, 9, 27) : 0x123456);
            spanned.screen.FillScanLines(spans, 6, color, DRAWMODE_NORMAL);
            for (const Span& span : spans) {
                // A span reaching outside the image is left out as a whole.
                if (span.y >= 0 && span.x + span.width <= 16 && span.y < 8) {
                    filled.screen.FillRect(Rect(span.x, span.y, span.width, 1), color, DRAWMODE_NORMAL);
                }
            }
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 16; ++x) {
                    ASSERT_EQ(spanned.At(x, y), filled.At(x, y))
                        << f->bitCount << " " << color.alpha << " " << x << ", " << y;
                }
            }
            // Without this check the comparison would also pass if neither image had been drawn
            // on.
            EXPECT_NE(spanned.At(2, 0), spanned.At(0, 0)) << "the first span was filled";
        }
    }
}

TEST(DDImageTest, PitchPaddingIsNeverWritten) {
    Display d(DisplayFormat::RGB565(), 16, 4);
    // Sixteen 16-bit pixels take 32 bytes, so the padding of row 1 starts there. A fill that ran
    // past the row's end would overwrite the 0xAB marks.
    uint8_t* padding = d.frame->Row(1) + 32;
    std::memset(padding, 0xAB, 12);
    Graphics g(&d.screen);
    g.SetColor(Color::White);
    g.FillRect(0, 0, 16, 4);
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(padding[i], 0xAB);
    }
    EXPECT_EQ(d.At(15, 3), Rgb565(30, 62, 30));
}

TEST(DDImageTest, LinesFollowTheSubPixelDecision) {
    struct Case {
        double x1, y1, x2, y2;
        std::vector<std::pair<int, int>> pixels;
    } cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 0, 3.9, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 2}}}, // stops before x = 4; the shorter run steps sooner
        {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}}, // swapped to run with increasing x
        {5, 7, 2, 7, {{2, 7}, {3, 7}, {4, 7}, {5, 7}}},         // horizontal: a fill of x 2...5
        {1, 0, 2, 3, {{1, 0}, {1, 1}, {2, 2}, {2, 3}}},         // y-major
    };
    for (const Case& c : cases) {
        Display d(DisplayFormat::RGB565());
        d.screen.DrawLine(c.x1, c.y1, c.x2, c.y2, Color::White, DRAWMODE_NORMAL);
        // Counting the lit pixels catches extra ones; the loop over the list catches missing or
        // misplaced ones.
        int lit = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                lit += d.At(x, y) != 0;
            }
        }
        EXPECT_EQ(lit, int(c.pixels.size())) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        for (auto [x, y] : c.pixels) {
            EXPECT_EQ(d.At(x, y), Rgb565(30, 62, 30)) << x << "," << y;
        }
    }
    // Additive lines add; translucent lines blend.
    Display d(DisplayFormat::RGB565());
    d.SetAll(Rgb565(1, 1, 1));
    // Red is added in full although the colour's alpha is 0, and 1 + 31 stops at 31.
    d.screen.DrawLine(0, 0, 4, 2, Color(255, 0, 0, 0), DRAWMODE_ADDITIVE);
    EXPECT_EQ(d.At(2, 1), Rgb565(31, 1, 1));
    // Black at alpha 128 halves the old level: 1 * 128 / 256 is cut to 0.
    d.screen.DrawLine(0, 4, 4, 6, Color(0, 0, 0, 128), DRAWMODE_NORMAL);
    EXPECT_EQ(d.At(4, 6), Rgb565(0, 0, 0));
}

// A w x h display image of one pixel value, with its surface made.
std::unique_ptr<DDImage> Sprite(DisplayDevice& device, int w, int h, uint32_t pixel) {
    // Only the pixels are set here. Cases that look at the surface call GenerateSurface
    // themselves, after any change to the pixels.
    auto image = std::make_unique<DDImage>(&device);
    std::vector<uint32_t> pixels(size_t(w) * h, pixel);
    image->SetBits(pixels.data(), w, h);
    return image;
}

TEST(DDImageTest, SoftwareCopyIsPremultipliedWhileTheDeviceCopyKeepsTheSurface) {
    Display d(DisplayFormat::RGB565());
    Graphics g(&d.screen);

    MemoryImage plain;
    std::vector<uint32_t> white(4, Px(255, 255, 255, 255));
    plain.SetBits(white.data(), 2, 2);
    g.DrawImage(&plain, 0, 0);
    EXPECT_EQ(d.At(0, 0), Rgb565(30, 62, 30));

    // A keyed display image copied by the device: full white, and its hole leaves the screen alone.
    auto keyed = Sprite(d.device, 2, 2, Px(255, 255, 255, 255));
    // Index 3 of the 2 x 2 image is its lower right pixel, which lands on (5, 1) when the image is
    // drawn at (4, 0). Writing through GetBits is followed by BitsChanged, and the surface is made
    // after that, so it includes the hole.
    keyed->GetBits()[3] = 0;
    keyed->BitsChanged();
    ASSERT_TRUE(keyed->GenerateSurface());
    EXPECT_TRUE(keyed->GetSurface()->GetColorKey().has_value());
    d.Set(5, 1, Rgb565(1, 2, 3));
    g.DrawImage(keyed.get(), 4, 0);
    EXPECT_EQ(d.At(4, 0), 0xFFFFu);
    EXPECT_EQ(d.At(5, 1), Rgb565(1, 2, 3));
}

TEST(DDImageTest, BlitsTintsAndAdditiveSaturation) {
    Display d(DisplayFormat::RGB565());
    d.SetAll(0xFFFF);
    MemoryImage white;
    std::vector<uint32_t> px(4, Px(255, 255, 255, 255));
    white.SetBits(px.data(), 2, 2);
    // Adding white to a white screen must stay at the channels' maximum; a carry would spill into
    // the neighbouring channel.
    d.screen.Blt(white, 0, 0, Rect(0, 0, 2, 2), Color::White, DRAWMODE_ADDITIVE);
    EXPECT_EQ(d.At(1, 1), 0xFFFFu);

    d.SetAll(Rgb565(7, 7, 7));
    d.screen.Blt(white, 0, 0, Rect(0, 0, 2, 2), Color(255, 255, 255, 0), DRAWMODE_NORMAL);
    EXPECT_EQ(d.At(1, 1), Rgb565(7, 7, 7)); // tint alpha 0: k = 0, inv = 256

    // White arrives in its software form, 30, 62, 30, and the tint weighs it by 255/256 once more:
    // 30 * 255 / 256 = 29.9 gives red 29. The additive green below gives 62 * 255 / 256 = 61.8, so
    // 61.
    d.screen.Blt(white, 0, 0, Rect(0, 0, 2, 2), Color(255, 0, 0, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(d.At(1, 1), Rgb565(29, 0, 0)); // opaque run, red factor only

    d.SetAll(0);
    d.screen.Blt(white, 0, 0, Rect(0, 0, 2, 2), Color(0, 255, 0, 255), DRAWMODE_ADDITIVE);
    EXPECT_EQ(d.At(0, 0), Rgb565(0, 61, 0));
}

// One glyph drawn onto images of different depths (a font shared by a 16-bit and a 32-bit
// screen, or the screen changing depth): its display-format copy must follow the destination's
// format. Drawn first at another depth, a white glyph tinted red once came out red 0 instead of 252.
TEST(DDImageTest, ASourceDrawnAtOneDepthDrawsTheSameAtAnother) {
    const DisplayFormat* formats[] = {&DisplayFormat::RGB565(), &DisplayFormat::RGB555(),
                                      &DisplayFormat::XRGB8888()};
    // One pixel of each kind a blit tells apart: opaque, translucent, opaque in a single channel,
    // and a hole.
    const uint32_t glyph[] = {Px(255, 255, 255, 255), Px(255, 255, 255, 128), Px(255, 0, 0, 255), 0};
    struct Draw {
        Color tint;
        int mode;
    } draws[] = {
        {Color(255, 0, 0), DRAWMODE_NORMAL},
        {Color::White, DRAWMODE_NORMAL},
        {Color(255, 128, 0, 200), DRAWMODE_ADDITIVE},
        {Color::White, DRAWMODE_ADDITIVE},
    };
    // A freshly created image filled black, the glyph drawn onto it, read back.
    auto drawOnto = [&](const DisplayFormat& f, MemoryImage& src, const Draw& draw) {
        // Device and destination are new on each call, so the source image is the only thing that
        // can carry state from one draw to the next.
        DisplayDevice device(f);
        DDImage image(&device);
        image.Create(4, 1);
        Graphics g(&image);
        g.SetColor(Color::Black);
        g.FillRect(0, 0, 4, 1);
        g.SetColorizeImages(true);
        g.SetColor(draw.tint);
        g.SetDrawMode(draw.mode);
        g.DrawImage(&src, 0, 0);
        const uint32_t* p = image.GetBits();
        return std::vector<uint32_t>(p, p + 4);
    };
    for (const Draw& draw : draws) {
        for (const DisplayFormat* first : formats) {
            for (const DisplayFormat* then : formats) {
                // Both images hold the same pixels. Only `shared` has been drawn in the first
                // format, so a difference means that its copy for that format was used again.
                MemoryImage fresh, shared;
                fresh.SetBits(glyph, 4, 1);
                shared.SetBits(glyph, 4, 1);
                (void)drawOnto(*first, shared, draw);
                EXPECT_EQ(drawOnto(*then, shared, draw), drawOnto(*then, fresh, draw))
                    << first->bitCount << "/" << first->redMask << " then " << then->bitCount << "/"
                    << then->redMask << " tint " << draw.tint.red << "," << draw.tint.green << " mode "
                    << draw.mode;
            }
        }
    }
    MemoryImage shared;
    shared.SetBits(glyph, 4, 1);
    (void)drawOnto(DisplayFormat::RGB565(), shared, draws[0]);
    EXPECT_EQ(drawOnto(DisplayFormat::XRGB8888(), shared, draws[0])[0], Px(252, 0, 0, 255));
}

TEST(DDImageTest, RotatedBlitSamplesHalfWayAndNeedsAWhiteTint) {
    // Two red samples, one from each source row, weigh 63/256 each and 126/256 together: 31 * 126
    // / 256 = 15.3 gives 15, and 255 * 126 / 256 = 125.5 gives 125.
    struct Case {
        const DisplayFormat& f;
        uint32_t expected;
    } cases[] = {
        {DisplayFormat::RGB565(), 15u << 11},
        {DisplayFormat::XRGB8888(), 125u << 16},
    };
    for (const Case& c : cases) {
        Display d(c.f);
        MemoryImage src;
        const uint32_t p[] = {Px(0, 0, 0, 255), Px(255, 0, 0, 255), Px(0, 0, 0, 255),
                              Px(0, 0, 0, 255), Px(255, 0, 0, 255), Px(0, 0, 0, 255)};
        src.SetBits(p, 3, 2);
        Graphics g(&d.screen);
        g.SetColorizeImages(true);
        // With image colouring on, the current colour is the tint. Alpha 254 is already not white,
        // so this rotated draw must leave the screen black.
        g.SetColor(Color(255, 255, 255, 254));
        g.DrawImageRotated(&src, 2, 2, 0.0);
        EXPECT_EQ(d.At(2, 2), 0u);
        g.SetColor(Color::White);
        g.DrawImageRotated(&src, 2, 2, 0.0);
        // Each sample weighs 63 of 256: half-way between columns 0 and 1, and 1 and 2.
        EXPECT_EQ(d.At(2, 2), c.expected);
        EXPECT_EQ(d.At(3, 2), c.expected);
        EXPECT_EQ(d.At(4, 2), 0u);
        EXPECT_EQ(d.At(2, 3), 0u);
    }
}

TEST(DDImageTest, RotatedBlitStaysInsideTheSourceAtAnyAngle) {
    Display d(DisplayFormat::XRGB8888(), 64, 64);
    MemoryImage src;
    std::vector<uint32_t> p(size_t(13) * 7, Px(255, 255, 255, 255));
    src.SetBits(p.data(), 13, 7);
    Graphics g(&d.screen);
    // The angles run from 0 to 6.3 in steps of 0.1. The image turns about its middle, which for 13
    // x 7 pixels at (20, 25) falls on (26, 28), the pixel checked at the end.
    for (int step = 0; step < 64; ++step) {
        g.DrawImageRotated(&src, 20, 25, step * 0.1);
    }
    // Sanitizer builds catch any read outside the source; the centre is always covered.
    EXPECT_NE(d.At(26, 28), 0u);
}

TEST(DDImageTest, ReadBackDropsLowBitsAndKeepsHoles) {
    Display d(DisplayFormat::RGB565());
    d.SetAll(0xFFFF);
    EXPECT_EQ(d.screen.GetBits()[0], Px(248, 252, 248, 255));

    // A rotated blit draws into a keyed image's surface and drops its pixel array (here a fully
    // transparent source, so the surface keeps its content).
    auto image = Sprite(d.device, 2, 1, Px(255, 255, 255, 255));
    image->GetBits()[1] = Px(9, 9, 9, 0);
    image->BitsChanged();
    ASSERT_TRUE(image->GenerateSurface());
    MemoryImage clear;
    clear.Create(2, 2);
    Graphics(image.get()).DrawImageRotated(&clear, 0, 0, 0.0);
    EXPECT_FALSE(image->HasBits());
    // At this point the surface holds the only copy, so purging it has to save the pixels first.
    // White returns with the 5-6-5 loss as 248, 252, 248, and the hole returns as plain 0, without
    // its former 9, 9, 9.
    image->PurgeSurface();
    EXPECT_FALSE(image->HasSurface());
    EXPECT_EQ(image->GetBits()[0], Px(248, 252, 248, 255));
    EXPECT_EQ(image->GetBits()[1], 0u);
}

TEST(DDImageTest, ColourKeyIsNeverAVisiblePixel) {
    struct Case {
        const DisplayFormat& f;
        uint32_t hole, visible;
    } cases[] = {
        // The hole converts to the same 16-bit value as the opaque red.
        {DisplayFormat::RGB565(), Px(255, 0, 0, 0), Px(255, 0, 0, 255)},
        {DisplayFormat::RGB565(), Px(250, 1, 2, 0), Px(255, 0, 0, 255)},
        // On 32 bits the hole's raw blue equals the red as written into the surface.
        {DisplayFormat::XRGB8888(), Px(0, 0, 255, 0), Px(255, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        Display d(c.f);
        auto image = std::make_unique<DDImage>(&d.device);
        // The third pixel is opaque black, which is 0 in the surface. The key may therefore be
        // neither 0 nor the converted red, or a visible pixel would turn into a hole.
        const uint32_t p[] = {c.hole, c.visible, Px(0, 0, 0, 255)};
        image->SetBits(p, 3, 1);
        ASSERT_TRUE(image->GenerateSurface());
        const uint32_t key = *image->GetSurface()->GetColorKey();
        EXPECT_NE(key, c.f.ConvertColor(c.visible));
        EXPECT_NE(key, 0u);
        Graphics g(&d.screen);
        g.DrawImage(image.get(), 0, 0);
        // The hole leaves the screen's 0 alone, and the visible pixel arrives with its full
        // converted value.
        EXPECT_EQ(d.At(0, 0), 0u);
        EXPECT_EQ(d.At(1, 0), c.f.ConvertColor(c.visible));
    }
}

TEST(DDImageTest, TranslucentImagesAreDrawnIntoTheirPixelArray) {
    DisplayDevice device(DisplayFormat::RGB565());
    auto soft = Sprite(device, 4, 4, Px(10, 20, 30, 128));
    // A surface with a colour key knows only visible and invisible pixels, so an image with alpha
    // 128 gets none. Fills then go to the pixel array and keep the exact colour.
    EXPECT_FALSE(soft->GenerateSurface());
    Graphics g(soft.get());
    g.SetColor(Color(200, 100, 50));
    g.FillRect(0, 0, 2, 2);
    EXPECT_EQ(soft->GetBits()[0], Px(200, 100, 50, 255));
    EXPECT_FALSE(soft->HasSurface());

    // An opaque image is drawn into its surface; the stale pixel array goes and reads back.
    auto hard = Sprite(device, 4, 4, Px(0, 0, 0, 255));
    Graphics h(hard.get());
    h.SetColor(Color::White);
    h.FillRect(0, 0, 2, 2);
    EXPECT_TRUE(hard->HasSurface());
    EXPECT_FALSE(hard->HasBits());
    // Opaque white was filled as 30, 62, 30 and reads back as 30 << 3 = 240 and 62 << 2 = 248. The
    // last pixel lies outside the fill and is still black.
    EXPECT_EQ(hard->GetBits()[0], Px(240, 248, 240, 255));
    EXPECT_EQ(hard->GetBits()[15], Px(0, 0, 0, 255));

    // A stretched draw onto a surface gives what stretching onto a transparent image and blitting
    // that would.
    h.DrawImage(soft.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2));
    // Index 5 is pixel (1, 1). The surface holds levels 23, 24 and 5 there, which read back as
    // 184, 96 and 40.
    EXPECT_EQ(hard->GetBits()[5], Px(184, 96, 40, 255));
}

TEST(DDImageTest, FastStretchDrawsEachNearestSourcePixelAsABlitWould) {
    MemoryImage src;
    // The source mixes opaque, translucent, nearly transparent and empty pixels, so that blending
    // and skipping are both exercised in the stretch.
    const uint32_t p[] = {Px(255, 0, 0, 255),   Px(0, 255, 0, 128),   0,
                          Px(10, 20, 250, 255), Px(200, 200, 200, 1), Px(90, 60, 30, 255)};
    src.SetBits(p, 3, 2);
    struct Draw {
        Color tint;
        int mode;
    } draws[] = {{Color::White, DRAWMODE_NORMAL},
                 {Color(255, 128, 0, 200), DRAWMODE_NORMAL},
                 {Color::White, DRAWMODE_ADDITIVE},
                 {Color(40, 255, 90), DRAWMODE_ADDITIVE}};
    for (const DisplayFormat* f :
         {&DisplayFormat::RGB565(), &DisplayFormat::XRGB8888(), &DisplayFormat::RGB555()}) {
        for (const Draw& draw : draws) {
            Display stretched(*f), blitted(*f);
            for (int i = 0; i < 16 * 8; ++i) {
                // Both screens start with the same varied pattern; the multiplication wraps as
                // unsigned arithmetic. The mask keeps only colour bits, so each value is a valid
                // pixel of the format.
                stretched.Set(i % 16, i / 16, (i * 2654435761u) & f->ColorMask());
                blitted.Set(i % 16, i / 16, (i * 2654435761u) & f->ColorMask());
            }
            // 3 x 2 onto 9 x 4: each source pixel covers 3 x 2 destination pixels.
            stretched.screen.StretchBlt(src, Rect(1, 1, 9, 4), FRect(0, 0, 3, 2), draw.tint, draw.mode, true);
            for (int y = 1; y < 5; ++y) {
                for (int x = 1; x < 10; ++x) {
                    // Undoes the stretch by hand: destination x 1 to 3 reads source column 0, 4 to
                    // 6 column 1, 7 to 9 column 2, and two rows share a source row.
                    blitted.screen.Blt(src, x, y, Rect((x - 1) / 3, (y - 1) / 2, 1, 1), draw.tint, draw.mode);
                }
            }
            // Goes over the whole screen, so pixels touched outside the 9 x 4 rectangle fail too.
            for (int i = 0; i < 16 * 8; ++i) {
                ASSERT_EQ(stretched.At(i % 16, i / 16), blitted.At(i % 16, i / 16))
                    << f->bitCount << " " << draw.mode << " at " << i % 16 << "," << i / 16;
            }
        }
    }
    // Onto a transparent memory image the nearest pixel is composited as a filtered one is.
    MemoryImage memory(9, 4);
    memory.StretchBlt(src, Rect(0, 0, 9, 4), FRect(0, 0, 3, 2), Color::White, DRAWMODE_NORMAL, true);
    // Colours are weighed by 255/256 here as well: 255 gives 254, and 90, 60, 30 give 89, 59, 29.
    // Alpha stays as it was, and the empty source pixel leaves 0.
    EXPECT_EQ(memory.GetBits()[0], Px(254, 0, 0, 255));
    EXPECT_EQ(memory.GetBits()[3], Px(0, 254, 0, 128));
    EXPECT_EQ(memory.GetBits()[6], 0u);
    EXPECT_EQ(memory.GetBits()[2 * 9 + 8], Px(89, 59, 29, 255));
}

TEST(DDImageTest, DeviceChangeKeepsEveryImagesContent) {
    Display d(DisplayFormat::RGB565());
    auto image = Sprite(d.device, 3, 1, Px(255, 0, 0, 255));
    image->GetBits()[2] = 0;
    image->BitsChanged();
    ASSERT_TRUE(image->GenerateSurface());
    // Repaints the background on each call, so both calls start from the same screen. The third
    // pixel is the hole and must show that background.
    auto drawnBefore = [&] {
        d.SetAll(Rgb565(0, 1, 0));
        Graphics g(&d.screen);
        g.DrawImage(image.get(), 0, 0);
        return std::vector<uint32_t>{d.At(0, 0), d.At(1, 0), d.At(2, 0)};
    };
    const std::vector<uint32_t> before = drawnBefore();
    // The list returned by purging is handed to RegenerateSurfaces, which makes the surfaces
    // again. The screen is a display image of the same device too, so it gets its frame buffer
    // back before the next draw.
    const std::vector<DDImage*> purged = d.device.PurgeSurfaces();
    EXPECT_FALSE(image->HasSurface());
    d.device.RegenerateSurfaces(purged);
    EXPECT_TRUE(image->HasSurface());
    d.screen.SetSurface(d.frame); // the new device's screen
    EXPECT_EQ(drawnBefore(), before);
    EXPECT_EQ(before[2], Rgb565(0, 1, 0));
}

TEST(DDImageTest, LocksNestAndALostSurfaceDrawsNothing) {
    Display d(DisplayFormat::RGB565());
    ASSERT_TRUE(d.screen.LockSurface());
    ASSERT_TRUE(d.screen.LockSurface());
    // Two locks need two unlocks; after the first the frame must still be locked.
    d.screen.UnlockSurface();
    EXPECT_TRUE(d.frame->IsLocked());
    d.screen.UnlockSurface();
    EXPECT_FALSE(d.frame->IsLocked());

    // While the surface is lost, locking fails and the fill is dropped without an error. It is not
    // made up for later: the pixel is still 0 once the surface is back.
    d.frame->SetLost(true);
    EXPECT_FALSE(d.screen.LockSurface());
    d.screen.FillRect(Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL);
    d.frame->SetLost(false);
    EXPECT_EQ(d.At(0, 0), 0u);

    // An image without a device never gets a surface and keeps its pixels.
    DDImage orphan(nullptr);
    const uint32_t p[] = {Px(1, 2, 3, 255)};
    orphan.SetBits(p, 1, 1);
    // The opaque image would be filled through its surface. Without a device there is none, so the
    // fill does nothing and the pixel stays 1, 2, 3.
    orphan.FillRect(Rect(0, 0, 1, 1), Color::White, DRAWMODE_NORMAL);
    EXPECT_TRUE(orphan.HasBits());
    EXPECT_EQ(orphan.GetBits()[0], Px(1, 2, 3, 255));
}

TEST(DDImageTest, DeviceCopyOnlyWhenTheMemoryPreferencesAllowIt) {
    // The one combination that forces a software copy is a source in video memory with a
    // destination outside it.
    struct Case {
        bool sourceVideo, destVideo;
        uint32_t expected; // device copies keep 31, 63, 31; software copies land at 30, 62, 30
    } cases[] = {
        {false, false, 0xFFFF},
        {false, true, 0xFFFF},
        {true, true, 0xFFFF},
        {true, false, Rgb565(30, 62, 30)},
    };
    for (const Case& c : cases) {
        Display d(DisplayFormat::RGB565());
        // Changing the memory preference gives up an image's surface, so the frame buffer is
        // attached after it. For the same reason the sprite's preference is set before its surface
        // is made.
        d.screen.SetVideoMemory(c.destVideo);
        d.screen.SetSurface(d.frame);
        auto sprite = Sprite(d.device, 2, 2, Px(255, 255, 255, 255));
        sprite->SetVideoMemory(c.sourceVideo);
        ASSERT_TRUE(sprite->GenerateSurface());
        EXPECT_EQ(sprite->GetSurface()->IsVideoMemory(), c.sourceVideo);
        Graphics(&d.screen).DrawImage(sprite.get(), 0, 0);
        EXPECT_EQ(d.At(1, 1), c.expected) << c.sourceVideo << c.destVideo;
    }
}

TEST(DDImageTest, TheVideoScreenTakesOnlyDeviceCopies) {
    Display d(DisplayFormat::RGB565());
    // From here on fills and software copies to the screen are ignored, and its pixels cannot be
    // read.
    d.screen.SetVideoScreen(true);
    Graphics g(&d.screen);
    g.SetColor(Color::White);
    g.FillRect(0, 0, 4, 4);
    MemoryImage plain;
    const uint32_t white[] = {Px(255, 255, 255, 255)};
    plain.SetBits(white, 1, 1);
    g.DrawImage(&plain, 0, 0);
    EXPECT_EQ(d.At(0, 0), 0u);
    EXPECT_EQ(d.screen.GetBits(), nullptr);
    // Without pixels it is no source, and clearing it is a no-op that keeps the frame buffer.
    MemoryImage target(4, 4);
    Graphics(&target).DrawImage(&d.screen, 0, 0);
    EXPECT_EQ(target.GetBits()[0], 0u);
    d.screen.Clear();
    EXPECT_TRUE(d.screen.HasSurface());

    auto sprite = Sprite(d.device, 1, 1, Px(255, 255, 255, 255));
    // The sprite now has a surface the device can copy from. The full 0xFFFF shows that the device
    // did it, unlike the plain image above.
    ASSERT_TRUE(sprite->GenerateSurface());
    g.DrawImage(sprite.get(), 0, 0);
    EXPECT_EQ(d.At(0, 0), 0xFFFFu);
}

TEST(DDImageTest, PaletteAndMemoryChangesGiveUpTheSurfaceButKeepThePixels) {
    DisplayDevice device(DisplayFormat::RGB565());
    auto image = Sprite(device, 3, 1, Px(255, 0, 0, 255));
    image->GetBits()[2] = 0;
    image->BitsChanged();
    ASSERT_TRUE(image->GenerateSurface());
    // Changing the preference drops the surface, and converting to a colour table leaves the image
    // without one too. The pixels come through both steps unchanged, the hole included.
    image->SetVideoMemory(true);
    EXPECT_FALSE(image->HasSurface());
    ASSERT_TRUE(image->ConvertToPalette());
    EXPECT_FALSE(image->HasSurface());
    EXPECT_EQ(image->GetPixel(0, 0), Px(255, 0, 0, 255));
    EXPECT_EQ(image->GetPixel(2, 0), 0u);
    // A surface made from the colour table leaves the compact form in place.
    ASSERT_TRUE(image->GenerateSurface());
    EXPECT_TRUE(image->HasPalette());
    EXPECT_TRUE(image->GetSurface()->GetColorKey().has_value());

    // Drawing into the surface of an indexed image makes the surface the only copy: the colour
    // table must not come back in place of what was drawn.
    auto drawn = Sprite(device, 2, 1, Px(255, 0, 0, 255));
    ASSERT_TRUE(drawn->ConvertToPalette());
    // The fill goes to the surface, so the colour table is out of date. Purging then has to read
    // the surface back, which gives the software white 240, 248, 240 instead of the former red.
    drawn->FillRect(Rect(0, 0, 2, 1), Color::White, DRAWMODE_NORMAL);
    drawn->PurgeSurface();
    EXPECT_EQ(drawn->GetBits()[0], Px(240, 248, 240, 255));
    EXPECT_FALSE(drawn->HasPalette());
    // So must an adopted surface.
    auto adopting = Sprite(device, 2, 1, Px(255, 0, 0, 255));
    ASSERT_TRUE(adopting->ConvertToPalette());
    // The adopted surface is empty and has no colour key, so it reads back as opaque black rather
    // than as the image's red.
    adopting->SetSurface(std::make_shared<DisplaySurface>(2, 1, 16));
    EXPECT_EQ(adopting->GetBits()[0], Px(0, 0, 0, 255));

    // A tinted blit reads the pixels through the colour table.
    Display d(DisplayFormat::RGB565());
    MemoryImage copy;
    const uint32_t p[] = {Px(255, 0, 0, 255), Px(255, 0, 0, 255), 0};
    copy.SetBits(p, 3, 1);
    ASSERT_TRUE(copy.ConvertToPalette());
    // A white tint at alpha 128 gives the factor 128: red 30 * 128 / 256 = 15 over black. The hole
    // leaves the screen at 0.
    d.screen.Blt(copy, 0, 0, Rect(0, 0, 3, 1), Color(255, 255, 255, 128), DRAWMODE_NORMAL);
    EXPECT_EQ(d.At(0, 0), Rgb565(15, 0, 0));
    EXPECT_EQ(d.At(2, 0), 0u);
}

// The blit formulas written out plainly, per pixel and per channel, for any masks.
struct Reference {
    const DisplayFormat& f;
    uint32_t mask(int c) const { return c == 0 ? f.redMask : c == 1 ? f.greenMask : f.blueMask; }
    int shift(int c) const { return c == 0 ? f.redShift : c == 1 ? f.greenShift : f.blueShift; }
    int width(int c) const { return c == 0 ? f.redWidth : c == 1 ? f.greenWidth : f.blueWidth; }
    // On 16 bits half the channel's mask is added before the shift by 8; on 32 bits the result is
    // simply cut off. The sums are 64 bits wide because two products as large as 0xFF0000 * 255
    // would not fit into 32.
    uint64_t round(int c) const { return f.bitCount == 16 ? mask(c) >> 1 : 0; }
    // A source word carries alpha in its top byte. On 16 bits that must not reach the pixel, while
    // an untinted 32-bit copy keeps it.
    uint32_t low(uint32_t v) const { return f.bitCount == 16 ? v & 0xFFFF : v; }

    // The source word holds colour already multiplied by its alpha, so without a tint it is added
    // as it is and only the old pixel is weighed. With alpha 128 over an old 5-bit level of 31,
    // the old part is (31 * 128 + 15.5) / 256 = 15.6, so 15.
    uint32_t Normal(uint32_t n, uint32_t d, const Color& tint) const {
        const uint32_t a = n >> 24;
        if (tint == Color::White) {
            if (a == 255) {
                return low(n);
            }
            if (a == 0) {
                return d;
            }
            uint64_t v = n;
            for (int c = 0; c < 3; ++c) {
                v += ((uint64_t(d & mask(c)) * (256 - a) + round(c)) >> 8) & mask(c);
            }
            return low(uint32_t(v));
        }
        const uint64_t ta = uint32_t(tint.alpha);
        // Tint colour and tint alpha merge into one factor for each channel: 90, 255, 200 at alpha
        // 77 give 27, 77 and 60.
        const uint64_t k[3] = {tint.red * ta / 255, tint.green * ta / 255, tint.blue * ta / 255};
        if (a == 0) {
            return d;
        }
        uint64_t v = 0;
        for (int c = 0; c < 3; ++c) {
            // An opaque pixel under an opaque tint replaces the old one. The general term would
            // give 256 - 255 = 1 and let a trace of the old pixel through.
            const uint64_t inv = a == 255 && ta == 255 ? 0 : 256 - a * ta / 255;
            v += (((n & mask(c)) * k[c] + round(c) + (d & mask(c)) * inv) >> 8) & mask(c);
        }
        return uint32_t(v);
    }
    uint32_t Additive(uint32_t n, uint32_t d, const Color& tint) const {
        // Only the colour bits decide whether a pixel is skipped. Its alpha plays no further part,
        // because the colour has been multiplied by it already.
        if ((n & 0xFFFFFF) == 0) {
            return d;
        }
        const uint32_t ta = uint32_t(tint.alpha);
        const uint32_t k[3] = {tint.red * ta / 255, tint.green * ta / 255, tint.blue * ta / 255};
        uint32_t v = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t max = (1u << width(c)) - 1;
            // Untinted channels are added in place and then shifted down; tinted ones are shifted
            // first and then scaled, so level 30 with factor 128 adds 15. Either sum can pass the
            // maximum (31 + 31 = 62) and is clamped before it is put back, or it would carry into
            // the next channel.
            const uint32_t idx = tint == Color::White ? ((d & mask(c)) + (n & mask(c))) >> shift(c)
                                                      : ((((n & mask(c)) >> shift(c)) * k[c]) >> 8) +
                                                            ((d & mask(c)) >> shift(c));
            v |= std::min(idx, max) << shift(c);
        }
        return v;
    }
};

TEST(DDImageTest, BlitsMatchTheFormulasOnEveryFormat) {
    // The reversed channel orders show that the blits follow the masks instead of assuming red on
    // top.
    const DisplayFormat bgr565 = *DisplayFormat::Make(16, 0x001F, 0x07E0, 0xF800);
    const DisplayFormat bgr888 = *DisplayFormat::Make(32, 0x0000FF, 0x00FF00, 0xFF0000);
    const DisplayFormat* formats[] = {&DisplayFormat::RGB565(), &DisplayFormat::RGB555(),
                                      &DisplayFormat::XRGB8888(), &bgr565, &bgr888};
    const Color tints[] = {Color::White, Color(255, 128, 0, 255), Color(90, 255, 200, 77)};
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    constexpr int W = 37, H = 9;
    // Short runs of every class at random, and long runs as in a soft-edged sprite (each row: a
    // transparent stretch, an edge, an opaque core, an edge).
    std::vector<uint32_t> scattered(W * H), banded(W * H);
    for (int i = 0; i < W * H; ++i) {
        const uint32_t cls = rng() % 4;
        // A quarter of the pixels are transparent, a quarter opaque, and the other half have an
        // alpha from 1 to 254.
        const uint32_t a = cls == 0 ? 0 : cls == 1 ? 255 : 1 + rng() % 254;
        scattered[i] = (rng() & 0xFFFFFF) | a << 24;
        // The transparent stretch is 0, 5, 10 or 15 pixels long depending on the row, followed by
        // three edge pixels; the last three columns are edge again. So the runs begin and end at
        // changing positions.
        const int x = i % W, edge = (i / W) * 5 % 20;
        const uint32_t b = x < edge ? 0 : x < edge + 3 || x > W - 4 ? 1 + rng() % 254 : 255;
        banded[i] = (rng() & 0xFFFFFF) | b << 24;
    }
    for (const std::vector<uint32_t>* sprite : {&scattered, &banded}) {
        for (const DisplayFormat* f : formats) {
            for (const Color& tint : tints) {
                for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) {
                    Display d(*f, 48, 12);
                    std::vector<uint32_t> background(48 * 12);
                    for (int i = 0; i < 48 * 12; ++i) {
                        background[i] = rng() & f->ColorMask();
                        d.Set(i % 48, i / 48, background[i]);
                    }
                    MemoryImage src;
                    src.SetBits(sprite->data(), W, H);
                    // A part that starts inside the sprite and is smaller than it, so that
                    // mistakes in the source offset or row length show. It lands on x 5 to 34 and
                    // y 2 to 8.
                    const Rect part(3, 1, 30, 7);
                    d.screen.Blt(src, 5, 2, part, tint, mode);
                    // The expected values start from the image's own converted words, so this test
                    // judges the blending and not the conversion into the format.
                    const uint32_t* n =
                        src.GetNativeAlphaData(f->bitCount, f->redMask, f->greenMask, f->blueMask);
                    const Reference ref{*f};
                    for (int y = 0; y < 12; ++y) {
                        for (int x = 0; x < 48; ++x) {
                            const uint32_t before = background[y * 48 + x];
                            uint32_t expected = before;
                            // Outside the destination rectangle these source positions can be
                            // negative; they are used only after the bounds check below.
                            const int sx = x - 5 + part.x, sy = y - 2 + part.y;
                            if (x >= 5 && y >= 2 && x < 5 + part.width && y < 2 + part.height) {
                                const uint32_t word = n[sy * W + sx];
                                expected = mode == DRAWMODE_NORMAL ? ref.Normal(word, before, tint)
                                                                   : ref.Additive(word, before, tint);
                            }
                            // Pixels around the sprite are compared as well and have to keep their
                            // background value.
                            ASSERT_EQ(d.At(x, y), expected) << f->bitCount << " mode " << mode << " tint "
                                                            << tint.red << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace Kivo
