/*
 * Turns drawing requests in caller coordinates into calls on the destination image in its own
 * coordinates. Each request adds the translation, cuts the result to the clip and passes on what
 * remains with the current colour or tint and the draw mode. For images, whatever the clip cuts
 * from the destination is cut from the source as well, so the visible part keeps its place. Lines
 * are clipped at their end points, and polygons are first broken into horizontal spans.
 */
#include "framework/graphics/Graphics.h"

#include "framework/fonts/Font.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace Kivo {

namespace {

// The destination of a context made without an image: 0 × 0, so nothing ever reaches it.
class EmptyImage final : public Image {
public:
    void FillRect(const Rect&, const Color&, int) override {}
};

// One instance serves all contexts without an image; it is built on first use and has no pixels to
// share.
Image* SharedEmptyImage() {
    static EmptyImage empty;
    return &empty;
}

bool IsEmpty(const Rect& r) {
    return r.width < 1 || r.height < 1;
}

struct Segment {
    double x1, y1, x2, y2;
};

// Moves the end points of `s` that lie outside [lo, hi] on the axis picked by `axis` (0 = x) onto
// the nearest bound, interpolating the other coordinate along the segment as it was before this
// pass. False when both ends lie on the same outer side.
bool ClipAxis(Segment& s, int axis, int lo, int end) {
    // a is the coordinate being clipped and b the one that follows it, so the same code serves
    // both axes.
    double* a1 = axis == 0 ? &s.x1 : &s.y1;
    double* b1 = axis == 0 ? &s.y1 : &s.x1;
    double* a2 = axis == 0 ? &s.x2 : &s.y2;
    double* b2 = axis == 0 ? &s.y2 : &s.x2;
    if ((*a1 < lo && *a2 < lo) || (*a1 >= end && *a2 >= end)) {
        return false;
    }
    // The second end must be interpolated from the original first end, which may have been moved
    // by then. The division is never by zero: an end is moved only if the other is not beyond the
    // same bound, so oa1 and oa2 differ. From (-10, 0) to (10, 20) with lo = 0, the first end
    // becomes (0, 10).
    const double oa1 = *a1, ob1 = *b1, oa2 = *a2, ob2 = *b2;
    auto moveTo = [&](double* a, double* b, double target) {
        *b = ob1 + (ob2 - ob1) * (target - oa1) / (oa2 - oa1);
        *a = target;
    };
    const double hi = end - 1;
    if (oa1 < lo) {
        moveTo(a1, b1, lo);
    } else if (oa1 >= end) {
        moveTo(a1, b1, hi);
    }
    if (oa2 < lo) {
        moveTo(a2, b2, lo);
    } else if (oa2 >= end) {
        moveTo(a2, b2, hi);
    }
    return true;
}

struct ActiveEdge {
    double x;
    double step;
    int index;
};

} // namespace

Graphics::Graphics(Image* dest) : destination(dest ? dest : SharedEmptyImage()) {
    clipRect = Rect(0, 0, destination->GetWidth(), destination->GetHeight());
}

// Copies only the Graphics part, even when called on a derived object. The copy draws into the
// same destination.
std::unique_ptr<Graphics> Graphics::Create() const {
    return std::make_unique<Graphics>(*this);
}

void Graphics::Translate(int dx, int dy) {
    transX += dx;
    transY += dy;
}

// The clip is stored in destination coordinates, so a later Translate does not move it. It can
// only shrink; to get a larger one back, keep a copy of the context.
void Graphics::ClipRect(int x, int y, int w, int h) {
    clipRect = clipRect.Intersection(Rect(x + transX, y + transY, w, h));
}

void Graphics::FillRect(int x, int y, int w, int h) {
    if (color.alpha == 0) {
        return;
    }
    destination->FillRect(clipRect.Intersection(Rect(x + transX, y + transY, w, h)), color, drawMode);
}

void Graphics::DrawRect(int x, int y, int w, int h) {
    if (color.alpha == 0) {
        return;
    }
    const Rect outline(x + transX, y + transY, w + 1, h + 1);
    // An empty outline area "fits" any clip, but the image's outline of it would reach outside.
    if (w >= 0 && h >= 0 && clipRect.Intersection(outline) == outline) {
        destination->DrawRect(Rect(outline.x, outline.y, w, h), color, drawMode);
        return;
    }
    // These calls take caller coordinates because FillRect translates and clips each side itself.
    // The sides start one row down and stop one row early, leaving the corners to the horizontal
    // edges, so that for h of 1 or more a translucent colour is not blended twice there.
    FillRect(x, y, w + 1, 1);
    FillRect(x, y + h, w + 1, 1);
    FillRect(x, y + 1, 1, h - 1);
    FillRect(x + w, y + 1, 1, h - 1);
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    // With an empty clip the last allowed coordinate would lie below the first, and ClipAxis could
    // still accept a line spanning it.
    if (IsEmpty(clipRect)) {
        return;
    }
    Segment s{double(x1 + transX), double(y1 + transY), double(x2 + transX), double(y2 + transY)};
    const Rect& c = clipRect;
    if (!ClipAxis(s, 0, c.x, c.x + c.width)) {
        return;
    }
    const Segment afterX = s;
    if (!ClipAxis(s, 1, c.y, c.y + c.height)) {
        return;
    }
    // The y pass can push x out again, since a fractional end between the last row and the bound
    // counts as inside. In a 12 by 10 clip at the origin, (-1, 9) to (11, 15) first becomes (0,
    // 9.5) to (11, 15); moving the second end to y = 9 then gives x = -1, and nothing is drawn.
    auto outsideX = [&](double x) { return x < c.x || x > c.x + c.width - 1; };
    if ((s.y1 != afterX.y1 && outsideX(s.x1)) || (s.y2 != afterX.y2 && outsideX(s.x2))) {
        return;
    }
    destination->DrawLine(s.x1, s.y1, s.x2, s.y2, color, drawMode);
}

void Graphics::PolyFill(const Point* vertices, int count) {
    if (count < 1) {
        return;
    }
    std::vector<double> vx(count), vy(count);
    for (int i = 0; i < count; ++i) {
        vx[i] = vertices[i].x + transX;
        vy[i] = vertices[i].y + transY;
    }
    // Sorts indices rather than vertices, because the neighbours in the original order define the
    // edges.
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return vy[a] < vy[b]; });

    // A row counts when its centre, y + 0.5, lies within the polygon's height: vertices from y = 0
    // to 4 give rows 0 to 3.
    const int first = std::max(clipRect.y, int(std::ceil(vy[order.front()] - 0.5)));
    const int last = std::min(clipRect.y + clipRect.height - 1, int(std::floor(vy[order.back()] - 0.5)));
    const int clipRight = clipRect.x + clipRect.width - 1;

    std::vector<ActiveEdge> active;
    std::vector<Span> spans;
    auto removeEdge = [&](int edge) {
        std::erase_if(active, [edge](const ActiveEdge& e) { return e.index == edge; });
    };
    // Edge i joins vertex i to the next one, the last wrapping to 0. Callers insert only edges
    // with one end at or above the row's centre and the other below it, so the heights differ. x
    // is computed for row y directly, as the clip may skip the edge's first rows.
    auto insertEdge = [&](int edge, double y) {
        const int a = edge;
        const int b = edge + 1 < count ? edge + 1 : 0;
        const int low = vy[a] < vy[b] ? a : b;
        const int high = low == a ? b : a;
        const double step = (vx[high] - vx[low]) / (vy[high] - vy[low]);
        active.push_back({vx[low] + step * (y + 0.5 - vy[low]), step, edge});
    };
    size_t taken = 0;
    for (int y = first; y <= last; ++y) {
        // Handles vertices passed since the previous row's centre. An edge whose other end was
        // already passed by then is removed, and one whose other end is still below is inserted.
        // If both ends fall between two centres, as with horizontal edges, the edge is ignored.
        // Removing an edge that was never inserted does nothing.
        while (taken < order.size() && vy[order[taken]] <= y + 0.5) {
            const int i = order[taken++];
            const int prev = i > 0 ? i - 1 : count - 1;
            const int next = i + 1 < count ? i + 1 : 0;
            if (vy[prev] <= y - 0.5) {
                removeEdge(prev);
            } else if (vy[prev] > y + 0.5) {
                insertEdge(prev, y);
            }
            if (vy[next] <= y - 0.5) {
                removeEdge(i);
            } else if (vy[next] > y + 0.5) {
                insertEdge(i, y);
            }
        }
        // New edges are appended and existing ones may cross, so the order is rebuilt for each row
        // before pairing.
        std::sort(active.begin(), active.end(),
                  [](const ActiveEdge& a, const ActiveEdge& b) { return a.x < b.x; });
        // Fills between the 1st and 2nd edge, the 3rd and 4th, and so on, taking pixels whose
        // centres lie between them. For (0,0), (4,0), (0,4), row 0 has edges at 0 and 3.5, giving
        // pixels 0 to 3. Spans past the limit are dropped.
        for (size_t k = 0; k + 1 < active.size(); k += 2) {
            const int left = std::max(clipRect.x, int(std::ceil(active[k].x - 0.5)));
            const int right = std::min(clipRight, int(std::floor(active[k + 1].x - 0.5)));
            if (right >= left && spans.size() < MAX_POLY_SPANS) {
                spans.push_back({y, left, right - left + 1});
            }
        }
        for (ActiveEdge& e : active) {
            e.x += e.step;
        }
    }
    destination->FillScanLines(spans.data(), int(spans.size()), color, drawMode);
}

// The position goes to the font untranslated, while the clip is already in destination
// coordinates.
void Graphics::DrawString(const std::string& text, int x, int y) {
    if (font != nullptr) {
        font->DrawString(*this, x, y, text, color, clipRect);
    }
}

int Graphics::StringWidth(const std::string& text) const {
    return font != nullptr ? font->StringWidth(text) : 0;
}

void Graphics::DrawImage(Image* image, int x, int y) {
    if (image == nullptr) {
        return;
    }
    const int ox = x + transX, oy = y + transY;
    const Rect area = clipRect.Intersection(Rect(ox, oy, image->GetWidth(), image->GetHeight()));
    if (IsEmpty(area)) {
        return;
    }
    // The source starts where the clip cut in: an image 20 wide at -5 with a clip from 0 is read
    // from column 5, 15 wide.
    destination->Blt(*image, area.x, area.y, Rect(area.x - ox, area.y - oy, area.width, area.height), Tint(),
                     drawMode);
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& s) {
    // A source reaching outside the image on any side would read past its pixels.
    if (image == nullptr || s.x < 0 || s.y < 0 || s.x + s.width > image->GetWidth() ||
        s.y + s.height > image->GetHeight()) {
        return;
    }
    const int ox = x + transX, oy = y + transY;
    const Rect area = clipRect.Intersection(Rect(ox, oy, s.width, s.height));
    if (IsEmpty(area)) {
        return;
    }
    destination->Blt(*image, area.x, area.y,
                     Rect(s.x + area.x - ox, s.y + area.y - oy, area.width, area.height), Tint(), drawMode);
}

void Graphics::DrawImage(Image* image, const Rect& d, const Rect& s) {
    if (image == nullptr || d.width < 1 || d.height < 1) {
        return;
    }
    const Rect t(d.x + transX, d.y + transY, d.width, d.height);
    const Rect a = clipRect.Intersection(t);
    // Source pixels per destination pixel. Halving 20 to 10 gives 2, so clipping 3 columns on the
    // left moves the source start by 6 and narrows it by 6. The result stays fractional to keep
    // the scale unchanged.
    const double sx = double(s.width) / d.width;
    const double sy = double(s.height) / d.height;
    const FRect src(s.x + (a.x - t.x) * sx, s.y + (a.y - t.y) * sy, s.width + (a.width - d.width) * sx,
                    s.height + (a.height - d.height) * sy);
    if (src.width > 0 && src.height > 0) {
        destination->StretchBlt(*image, a, src, Tint(), drawMode, false);
    }
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle) {
    if (image == nullptr) {
        return;
    }
    const int w = image->GetWidth(), h = image->GetHeight();
    const double c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
    // Pixels to add on each side to cover the rotated bounding box; negative when it is narrower.
    // A 100 by 20 image turned a quarter gives px = -39 and py = 40, an area of 22 by 100.
    const int px = int((w * c + h * s - w + 1) * 0.5);
    const int py = int((w * s + h * c - h + 1) * 0.5);
    const int ox = x + transX, oy = y + transY;
    const Rect a = clipRect.Intersection(Rect(ox - px, oy - py, w + 2 * px, h + 2 * py));
    if (IsEmpty(a)) {
        return;
    }
    destination->BltRotated(*image, a.x, a.y, Rect(a.x - ox, a.y - oy, a.width, a.height), Tint(), drawMode,
                            angle, w / 2, h / 2);
}

} // namespace Kivo
