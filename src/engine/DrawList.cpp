#include "engine/DrawList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// More rectangles cost more passes over the list than the pixels they spare.
constexpr size_t kMaxAreas = 8;
// Two rectangles whose union wastes no more than this many pixels are drawn as one.
constexpr int64_t kCheapUnion = 4096;
// Past this many comparisons the two lists are taken as wholly different.
constexpr size_t kMaxComparisons = size_t{1} << 18;

bool Mergeable(const PixelRect& a, const PixelRect& b) {
    return a.Intersects(b) || a.Union(b).Area() - a.Area() - b.Area() <= kCheapUnion;
}

// Adds a rectangle to disjoint areas, merging it with every one it meets, and keeps their number
// down by merging the two that waste least.
void Add(std::vector<PixelRect>& areas, PixelRect r) {
    if (r.Empty()) return;
    for (size_t i = 0; i < areas.size();) {
        if (Mergeable(areas[i], r)) {
            r = r.Union(areas[i]);
            areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    areas.push_back(r);
    if (areas.size() <= kMaxAreas) return;
    size_t bi = 0, bj = 1;
    int64_t least = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < areas.size(); ++i) {
        for (size_t j = i + 1; j < areas.size(); ++j) {
            const int64_t waste =
                areas[i].Union(areas[j]).Area() - areas[i].Area() - areas[j].Area();
            if (waste < least) least = waste, bi = i, bj = j;
        }
    }
    const PixelRect merged = areas[bi].Union(areas[bj]);
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bj));
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bi));
    Add(areas, merged);
}

// Pixel edges around a span of floats, `margin` wider on each side; NaN bounds nothing.
bool Edges(float lo, float hi, int margin, int& from, int& to) {
    if (!(lo <= hi)) return false;
    constexpr float kFar = 1 << 24;
    from = static_cast<int>(std::floor(std::clamp(lo, -kFar, kFar))) - margin;
    to = static_cast<int>(std::ceil(std::clamp(hi, -kFar, kFar))) + margin;
    return true;
}

}  // namespace

bool PixelRect::Intersects(const PixelRect& o) const {
    return !Empty() && !o.Empty() && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
}

bool PixelRect::Contains(const PixelRect& o) const {
    return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
}

PixelRect PixelRect::Union(const PixelRect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    const int left = std::min(x, o.x), top = std::min(y, o.y);
    return {left, top, std::max(x + w, o.x + o.w) - left, std::max(y + h, o.y + o.h) - top};
}

PixelRect PixelRect::Intersection(const PixelRect& o) const {
    const int left = std::max(x, o.x), top = std::max(y, o.y);
    const int right = std::min(x + w, o.x + o.w), bottom = std::min(y + h, o.y + o.h);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

bool DrawOp::operator==(const DrawOp& o) const {
    return kind == o.kind && blend == o.blend && r == o.r && g == o.g && b == o.b && a == o.a &&
           texture == o.texture && src == o.src && dst == o.dst && angle == o.angle &&
           pivot == o.pivot && std::equal(corners, corners + 4, o.corners);
}

void DrawOp::Bound(Vec2Int output) {
    const PixelRect all{0, 0, output.x, output.y};
    float left = dst.x, top = dst.y, right = dst.x + dst.w, bottom = dst.y + dst.h;
    int margin = 1;  // the renderer truncates a float rectangle's corner and size apart
    switch (kind) {
        case Kind::Clear:
            bounds = all;
            return;
        case Kind::Copy:
            margin = 0;
            break;
        case Kind::Fill:
        case Kind::CopyScaled:
            break;
        case Kind::Quad:
        case Kind::CopyTurned: {
            Vec2 points[4];
            if (kind == Kind::Quad) {
                std::copy(corners, corners + 4, points);
            } else {
                // Turned about the pivot, clockwise on a screen whose y grows downwards.
                const float radians = angle * kDegToRad;
                const float c = std::cos(radians), s = std::sin(radians);
                const Vec2 at{dst.x + pivot.x, dst.y + pivot.y};
                const Vec2 from[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
                for (int i = 0; i < 4; ++i) {
                    const float dx = from[i].x - at.x, dy = from[i].y - at.y;
                    points[i] = {at.x + dx * c - dy * s, at.y + dx * s + dy * c};
                }
                margin = 3;  // the turned copy's own box is rounded outwards
            }
            left = right = points[0].x;
            top = bottom = points[0].y;
            for (const Vec2& p : points) {
                left = std::min(left, p.x), right = std::max(right, p.x);
                top = std::min(top, p.y), bottom = std::max(bottom, p.y);
            }
            break;
        }
    }
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!Edges(left, right, margin, x0, x1) || !Edges(top, bottom, margin, y0, y1)) {
        bounds = {};
        return;
    }
    bounds = PixelRect{x0, y0, x1 - x0, y1 - y0}.Intersection(all);
}

std::vector<PixelRect> ChangedAreas(std::span<const DrawOp> before, std::span<const DrawOp> after,
                                    Vec2Int output) {
    // A frame mostly repeats the last: the same start and end, and changes in between.
    size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const auto b = before.subspan(head, before.size() - head - tail);
    const auto a = after.subspan(head, after.size() - head - tail);

    std::vector<PixelRect> areas;
    if (b.size() * a.size() > kMaxComparisons) {
        for (const DrawOp& op : b)
            Add(areas, op.bounds);
        for (const DrawOp& op : a)
            Add(areas, op.bounds);
    } else {
        // What is left out of a longest common subsequence is what changed.
        const size_t width = a.size() + 1;
        thread_local std::vector<uint16_t> common;  // reused: this runs every frame
        common.assign((b.size() + 1) * width, 0);
        for (size_t i = b.size(); i-- > 0;) {
            for (size_t j = a.size(); j-- > 0;) {
                common[i * width + j] =
                    b[i] == a[j] ? static_cast<uint16_t>(common[(i + 1) * width + j + 1] + 1)
                                 : std::max(common[(i + 1) * width + j], common[i * width + j + 1]);
            }
        }
        size_t i = 0, j = 0;
        while (i < b.size() && j < a.size()) {
            if (b[i] == a[j]) {
                ++i, ++j;
            } else if (common[(i + 1) * width + j] >= common[i * width + j + 1]) {
                Add(areas, b[i++].bounds);
            } else {
                Add(areas, a[j++].bounds);
            }
        }
        for (; i < b.size(); ++i)
            Add(areas, b[i].bounds);
        for (; j < a.size(); ++j)
            Add(areas, a[j].bounds);
    }

    // A resampled copy is drawn whole or not at all: cut by a clip, it would be sampled from
    // other texels than the copy beside the clip.
    for (bool grew = !areas.empty(); grew;) {
        grew = false;
        for (const DrawOp& op : after) {
            if (op.ClipsExactly() || op.bounds.Empty()) continue;
            int meets = 0;
            bool within = false;
            for (const PixelRect& area : areas) {
                if (!area.Intersects(op.bounds)) continue;
                ++meets;
                within = area.Contains(op.bounds);
            }
            if (meets == 0 || (meets == 1 && within)) continue;
            Add(areas, op.bounds);
            grew = true;
        }
    }

    // Most of the output is as cheap drawn whole, in one pass.
    int64_t changed = 0;
    for (const PixelRect& area : areas)
        changed += area.Area();
    const PixelRect all{0, 0, output.x, output.y};
    if (changed * 4 >= all.Area() * 3) return {all};
    return areas;
}

}  // namespace engine
