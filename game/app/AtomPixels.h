#pragma once

#include "framework/graphics/Rect.h"

namespace Kivo {
class MemoryImage;
}

// The pixel work behind the generated atom images, on plain images.

// Where shrink frame `frame` (1-24) of a sourceWidth x sourceHeight picture is drawn on a canvas of
// canvasWidth x canvasHeight: centred and (1 - 0.04 * frame) of the source's size, computed in
// single precision so that every frame keeps the exact pixel position the cache was built with.
[[nodiscard]] Kivo::Rect ShrinkFrameRect(int sourceWidth, int sourceHeight, int canvasWidth, int canvasHeight,
                                         int frame);

// The rotation of spin frame `frame` (0-19) in radians, 18 degrees a frame, in single precision.
[[nodiscard]] double SpinFrameAngle(int frame);

// Gives every pixel of `frame` the alpha of the same pixel of `mask`, so that a rotated picture keeps
// the unrotated outline. Does nothing when the sizes differ or either image has no pixels.
void CopyAlpha(Kivo::MemoryImage& frame, Kivo::MemoryImage& mask);

// Darkens the rectangle `rect` of `image` by `pattern`: the pattern's pixels are taken in storage
// order (pixel r * rect.width + c for row r, column c), so a pattern exactly as wide as the rectangle
// lines up with it; red, green and blue each lose the pattern's value, stopping at 0, and alpha is
// kept. A pattern with fewer pixels darkens only as far as its pixels reach; the rest is unchanged.
// A rectangle reaching outside the image changes nothing.
void SubtractPattern(Kivo::MemoryImage& image, const Kivo::Rect& rect, Kivo::MemoryImage& pattern);
