/*
 * Carries a window's place from stored text to the screen and back. Parse reads the text, Opening
 * turns the result into a starting rectangle, and Settle corrects it once the frame's borders are
 * known; both adjust it through Fit. WindowPlaceRecord then takes samples of the window and hands
 * back Format's text when the place to store changes. The functions in the namespace keep no
 * state, so only the record depends on the order of its calls.
 */
#include "app/WindowGeometry.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace {

// The sizes --size takes, and corners well beyond any desktop's.
constexpr int kMinSide = 64, kMaxSide = 8192;
constexpr int kMaxCorner = 1 << 16;

// Reads one whole number at p and moves p past it; a sign only where one is allowed.
bool ReadInt(const char*& p, const char* end, bool signedValue, int& value) {
    // from_chars accepts a minus for an int, so an unsigned field has to refuse it here.
    if (p == end || (*p == '+') || (!signedValue && *p == '-')) return false;
    auto r = std::from_chars(p, end, value);
    // Too many digits for an int also end here, with p unmoved.
    if (r.ec != std::errc{}) return false;
    p = r.ptr;
    return true;
}

bool Expect(const char*& p, const char* end, char c) {
    if (p == end || *p != c) return false;
    ++p;
    return true;
}

int64_t Overlap(const WindowRect& a, const WindowRect& b) {
    // Widened before adding, so far edges can't overflow an int. Spans 100 to 550 and 0 to 500
    // share 400; a gap comes out negative.
    const int64_t w =
        std::min<int64_t>(int64_t{a.x} + a.w, int64_t{b.x} + b.w) - std::max<int64_t>(a.x, b.x);
    const int64_t h =
        std::min<int64_t>(int64_t{a.y} + a.h, int64_t{b.y} + b.h) - std::max<int64_t>(a.y, b.y);
    // Both sides are tested because two negative gaps would multiply into a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

WindowSize FitSize(WindowSize size, const WindowRect& d) {
    const WindowSize least = WindowGeometry::Minimum(d);
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires:
    // a display width of 0 gives 1 for both.
    return {std::clamp(size.w, least.w, std::max(least.w, d.w)),
            std::clamp(size.h, least.h, std::max(least.h, d.h))};
}

WindowRect CentreOn(WindowSize size, const WindowRect& d) {
    const WindowSize s = FitSize(size, d);
    return {d.x + (d.w - s.w) / 2, d.y + (d.h - s.h) / 2, s.w, s.h};
}

}  // namespace

namespace WindowGeometry {

std::string Format(const WindowRect& place) {
    return std::to_string(place.w) + "x" + std::to_string(place.h) + "@" + std::to_string(place.x) +
           "," + std::to_string(place.y);
}

std::optional<WindowRect> Parse(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    WindowRect r;
    // Short-circuiting keeps the reads in text order, and the last test refuses trailing
    // characters.
    if (!ReadInt(p, end, false, r.w) || !Expect(p, end, 'x') || !ReadInt(p, end, false, r.h) ||
        !Expect(p, end, '@') || !ReadInt(p, end, true, r.x) || !Expect(p, end, ',') ||
        !ReadInt(p, end, true, r.y) || p != end)
        return std::nullopt;
    auto side = [](int v) { return v >= kMinSide && v <= kMaxSide; };
    auto corner = [](int v) { return v >= -kMaxCorner && v <= kMaxCorner; };
    if (!side(r.w) || !side(r.h) || !corner(r.x) || !corner(r.y)) return std::nullopt;
    return r;
}

WindowSize Minimum(const WindowRect& usable) {
    // A usable area of 200 x 1000 gives 200 x 480; a zero or negative side gives 1.
    return {std::clamp(usable.w, 1, MINIMUM.w), std::clamp(usable.h, 1, MINIMUM.h)};
}

WindowRect Fit(const WindowRect& place, std::span<const WindowRect> displays) {
    if (displays.empty()) return place;
    const WindowRect* best = &displays.front();
    int64_t bestOverlap = 0;
    for (const WindowRect& d : displays) {
        const int64_t overlap = Overlap(place, d);
        // Strictly greater, so on a tie the earlier display wins.
        if (overlap > bestOverlap) {
            best = &d;
            bestOverlap = overlap;
        }
    }
    if (bestOverlap == 0) return CentreOn({place.w, place.h}, displays.front());
    const WindowRect& d = *best;
    const WindowSize s = FitSize({place.w, place.h}, d);
    // The far limit is the last corner that keeps the window inside: 450 wide on a display from 0
    // to 1920, x = 1700 becomes 1470.
    return {std::clamp(place.x, d.x, std::max(d.x, d.x + d.w - s.w)),
            std::clamp(place.y, d.y, std::max(d.y, d.y + d.h - s.h)), s.w, s.h};
}

WindowRect Fit(const WindowRect& place, std::span<const WindowRect> displays,
               const WindowBorders& frame) {
    std::vector<WindowRect> inner;
    inner.reserve(displays.size());
    // Shrinking each area by the borders lets the plain Fit do the work: with a top border of 30,
    // a 1080-high area starts 30 lower and is 1050 high.
    for (const WindowRect& d : displays)
        inner.push_back({d.x + frame.left, d.y + frame.top,
                         std::max(1, d.w - frame.left - frame.right),
                         std::max(1, d.h - frame.top - frame.bottom)});
    return Fit(place, inner);
}

std::optional<WindowRect> Settle(const WindowRect& asked, const WindowRect& now,
                                 const WindowBorders& frame, std::span<const WindowRect> displays) {
    const bool atAsked = now.x == asked.x && now.y == asked.y;
    const bool shifted = now.x == asked.x + frame.left && now.y == asked.y + frame.top;
    if (!atAsked && !shifted) return std::nullopt;
    // The asked corner is joined with the size the window has now, so a size changed since the
    // request is kept.
    const WindowRect target = Fit({asked.x, asked.y, now.w, now.h}, displays, frame);
    if (target == now) return std::nullopt;
    return target;
}

WindowRect Opening(const std::optional<WindowRect>& stored, WindowSize size, bool sizeGiven,
                   std::span<const WindowRect> displays) {
    if (!stored)
        return displays.empty() ? WindowRect{0, 0, size.w, size.h}
                                : CentreOn(size, displays.front());
    WindowRect place = *stored;
    // Only the size is replaced; the stored corner stays unless fitting has to move it.
    if (sizeGiven) {
        place.w = size.w;
        place.h = size.h;
    }
    return Fit(place, displays);
}

}  // namespace WindowGeometry

WindowPlaceRecord::WindowPlaceRecord(std::optional<WindowRect> stored, WindowSize fallbackSize,
                                     std::optional<WindowSize> givenSize)
    : m_Stored(stored), m_FallbackSize(fallbackSize), m_GivenSize(givenSize) {}

std::optional<std::string> WindowPlaceRecord::Sample(const WindowRect& windowed) {
    WindowRect next = windowed;
    // While the window has exactly the given size, only its corner is recorded: stored 450x800,
    // given 600x900, a window at 10,20 yields "450x800@10,20". After the reset below, even a
    // return to 600x900 is stored as it is.
    if (m_GivenSize && *m_GivenSize == WindowSize{windowed.w, windowed.h}) {
        const WindowSize keep = m_Stored ? WindowSize{m_Stored->w, m_Stored->h} : m_FallbackSize;
        next.w = keep.w;
        next.h = keep.h;
    } else {
        m_GivenSize.reset();  // resized by the player: from now on the size is theirs
    }
    // An empty m_Stored never equals a rectangle, so the first sample then always yields text.
    if (m_Stored == next) return std::nullopt;
    m_Stored = next;
    return WindowGeometry::Format(next);
}
