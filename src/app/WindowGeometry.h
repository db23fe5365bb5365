#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// A window's place on the desktop, or a display's usable area, in the desktop's coordinates.
struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowRect&) const = default;
};

// What the window manager's frame adds around the window on each side.
struct WindowBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

struct WindowSize {
    int w = 0, h = 0;
    bool operator==(const WindowSize&) const = default;
};

// Where the desktop window goes, without a display: the stored text, fitting a place to the
// screens there are now, and the smallest window that keeps the board readable.
namespace WindowGeometry {

// Half the 720 x 1280 layout: the booster counts and the pause popup's labels are still legible
// there, and in a wide window the height alone sets how big the board is drawn.
inline constexpr WindowSize MINIMUM{360, 640};

// "450x800@120,-40": the size, then the top-left corner (negative on a display left of or
// above the first).
std::string Format(const WindowRect& place);
// None for anything that is not exactly that, or a size or corner no desktop has.
std::optional<WindowRect> Parse(std::string_view text);

// The minimum, but never more than the display can show.
WindowSize Minimum(const WindowRect& usable);

// Keeps a window within one display's usable area: the display it overlaps most, or the first
// when it is on none (a screen unplugged since), in whose middle it is then put. It is made no
// larger than that area, nor smaller than the minimum. With no displays known it is left as is.
WindowRect Fit(const WindowRect& place, std::span<const WindowRect> displays);
// The same for a framed window: the frame is kept within the usable area too.
WindowRect Fit(const WindowRect& place, std::span<const WindowRect> displays,
               const WindowBorders& frame);

// Once the window manager has framed the window it was asked to put at `asked` and put it at
// `now`: where to move it, if anywhere. Some managers put the frame's corner, not the window's,
// at the asked place, and a window remembered that way would creep down by its title bar at
// every start; and a frame keeps its title bar on the screen. A place the manager chose for
// itself is left to it.
std::optional<WindowRect> Settle(const WindowRect& asked, const WindowRect& now,
                                 const WindowBorders& frame, std::span<const WindowRect> displays);

// Where the window opens: the stored place, with the command line's size when one is given;
// with nothing stored, the size in the middle of the first display. Always fitted.
WindowRect Opening(const std::optional<WindowRect>& stored, WindowSize size, bool sizeGiven,
                   std::span<const WindowRect> displays);

}  // namespace WindowGeometry

// What the settings should hold for the window, as the player moves and resizes it. A size given
// on the command line is for this run alone: the stored size stays until the player resizes.
class WindowPlaceRecord {
public:
    // stored: the place read at start (none when there was none, or it was unreadable);
    // fallbackSize: the size to keep when there is no stored one; givenSize: the command line's.
    WindowPlaceRecord(std::optional<WindowRect> stored, WindowSize fallbackSize,
                      std::optional<WindowSize> givenSize);

    // The window's place while it is neither fullscreen nor maximised; answers the text to
    // store when that changes what is stored.
    std::optional<std::string> Sample(const WindowRect& windowed);
    // What the settings hold, or will once the last sample is written.
    const std::optional<WindowRect>& Stored() const { return m_Stored; }

private:
    std::optional<WindowRect> m_Stored;
    WindowSize m_FallbackSize;
    std::optional<WindowSize> m_GivenSize;
};
