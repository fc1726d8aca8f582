/*
 * Stands in for a real font in text tests: widths are plain multiplications, and drawn text goes
 * to a log that the caller owns.
 */
#pragma once

#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"

#include <memory>
#include <string>
#include <vector>

namespace Kivo::Testing {

// A font whose every character is `advance` pixels wide; it records what it is asked to draw.
class TestFont : public Font {
public:
    struct Call {
        std::string text;
        int x;
        int y;
        Color color;
    };

    explicit TestFont(int charAdvance = 10, std::vector<Call>* sharedLog = nullptr)
        : advance(charAdvance), log(sharedLog) {
        // The first baseline lies at 8 - 1 = 7 and lines are 12 + 2 = 14 apart.
        ascent = 8;
        ascentPadding = 1;
        height = 12;
        lineSpacingOffset = 2;
    }

    int StringWidth(const std::string& text) override { return advance * int(text.size()); }
    void DrawString(Graphics& g, int x, int y, const std::string& text, const Color& color,
                    const Rect& clip) override {
        const Rect c = clip;
        // An empty clip leaves no entry.
        if (log != nullptr && c.width > 0 && c.height > 0) {
            // Adding the translation logs positions in the target's coordinates.
            log->push_back(Call{text, x + g.GetTranslateX(), y + g.GetTranslateY(), color});
        }
    }
    // The copy writes to the same log.
    std::unique_ptr<Font> Duplicate() const override { return std::make_unique<TestFont>(advance, log); }

    int advance;
    std::vector<Call>* log;
};

} // namespace Kivo::Testing
