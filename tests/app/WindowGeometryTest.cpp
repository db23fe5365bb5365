// Where the desktop window goes, worked out without a display.

#include "app/WindowGeometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Checks the arithmetic that stores, restores and corrects the window's place, using literal
// rectangles instead of a real display. Text goes through Format and Parse; a wanted place goes
// through Fit, which Opening also applies to the stored place and the command line's size; Settle
// answers for a window that already has a frame. WindowPlaceRecord is the stateful part: what
// Sample returns depends on the samples before it, so the order of calls in its tests matters. The
// stream operator lets a failed comparison print a rectangle in the form of the stored text.
static std::ostream& operator<<(std::ostream& out, const WindowRect& r) {
    return out << r.w << "x" << r.h << "@" << r.x << "," << r.y;
}

namespace {

using WindowGeometry::Fit;
using WindowGeometry::Opening;
using WindowGeometry::Parse;

TEST(WindowGeometry, StoredTextReadsBackAndAnythingElseIsRefused) {
    // These cover negative corners, as on a screen left of or above the first, and the size
    // limits: 8192 and 64 are read back here, while 8193 and 63 are refused below.
    for (const WindowRect& r : {WindowRect{120, 40, 450, 800}, WindowRect{-1600, -20, 270, 480},
                                WindowRect{0, 0, 8192, 64}}) {
        const std::string text = WindowGeometry::Format(r);
        EXPECT_EQ(Parse(text), r) << text;
    }
    // The exact text is pinned as well, since a change made alike to Format and Parse would pass
    // the round trip but no longer read places already stored.
    EXPECT_EQ(WindowGeometry::Format({120, -40, 450, 800}), "450x800@120,-40");
    // The match has to take the whole text, so even one trailing space or newline refuses it. The
    // long number does not fit in 32 bits and must be refused, not wrapped into a valid size.
    for (const char* garbage : {"",
                                "450x800",
                                "450x800@",
                                "450x800@120",
                                "450x800@120,",
                                "450x800@120,40,",
                                "450x800@120,40 ",
                                " 450x800@120,40",
                                "450X800@120,40",
                                "450x800@+120,40",
                                "+450x800@120,40",
                                "-450x800@120,40",
                                "450x-800@120,40",
                                "450.5x800@1,1",
                                "63x800@0,0",
                                "450x8193@0,0",
                                "0x0@0,0",
                                "450x800@70000,0",
                                "450x800@0,-70000",
                                "99999999999x800@0,0",
                                "450x800@1,2\n",
                                "garbage",
                                "450x800@1;2"})
        EXPECT_FALSE(Parse(garbage)) << '"' << garbage << '"';
}

// Two screens side by side, the second taller, each with a panel taken off its usable area.
const std::vector<WindowRect> kTwoScreens = {{0, 32, 1920, 1048}, {1920, 0, 1280, 1400}};

TEST(WindowGeometry, APlaceIsKeptWithinTheScreenItIsMostlyOn) {
    struct Case {
        const char* name;
        WindowRect place;
        std::vector<WindowRect> displays;
        WindowRect fitted;
    };
    const std::vector<WindowRect> small = {{0, 0, 200, 300}};
    // The first screen spans y 32 to 1080, the second x 1920 to 3200. So past the right edge gives
    // x = 3200 - 450 = 2750, and below the bottom y = 1080 - 800 = 280. The place across both
    // covers 120 columns of the first and 330 of the second, so it goes to x = 1920. Where no
    // screen is touched, the first one's middle is x = (1920 - 450) / 2 = 735 and y = 32 + (1048 -
    // 800) / 2 = 156.
    const Case cases[] = {
        {"inside the first, kept", {100, 100, 450, 800}, kTwoScreens, {100, 100, 450, 800}},
        {"inside the second, kept", {2000, 500, 450, 800}, kTwoScreens, {2000, 500, 450, 800}},
        {"under the panel, moved down", {100, 0, 450, 800}, kTwoScreens, {100, 32, 450, 800}},
        {"past the right edge", {2900, 100, 450, 800}, kTwoScreens, {2750, 100, 450, 800}},
        {"below the bottom", {100, 900, 450, 800}, kTwoScreens, {100, 280, 450, 800}},
        {"across both, onto the one it covers most",
         {1800, 100, 450, 800},
         kTwoScreens,
         {1920, 100, 450, 800}},
        {"taller than the first, cut to it",
         {100, 100, 450, 1300},
         kTwoScreens,
         {100, 32, 450, 1048}},
        {"taller than the first but on the second, kept",
         {2000, 0, 450, 1300},
         kTwoScreens,
         {2000, 0, 450, 1300}},
        {"wider and taller than any screen",
         {-50, -50, 5000, 5000},
         kTwoScreens,
         {0, 32, 1920, 1048}},
        {"on a screen unplugged since, to the first's middle",
         {4000, 100, 450, 800},
         kTwoScreens,
         {735, 156, 450, 800}},
        {"far off to the left and above",
         {-9000, -9000, 450, 800},
         kTwoScreens,
         {735, 156, 450, 800}},
        {"below the minimum, brought up to it",
         {100, 100, 100, 100},
         kTwoScreens,
         {100, 100, 360, 640}},
        {"a screen smaller than the minimum", {0, 0, 450, 800}, small, {0, 0, 200, 300}},
        {"no screens known, left alone", {-9000, 5, 40, 40}, {}, {-9000, 5, 40, 40}},
    };
    for (const Case& c : cases) {
        const WindowRect fitted = Fit(c.place, c.displays);
        EXPECT_EQ(fitted, c.fitted) << c.name;
        // A fitted place has to stay put when fitted again; otherwise the window could creep a
        // little on each start.
        EXPECT_EQ(Fit(fitted, c.displays), fitted) << c.name << ": fitting again moves it";
    }
}

TEST(WindowGeometry, TheOpeningPlaceTakesTheStoredOneAndTheCommandLinesSize) {
    const WindowRect stored{2000, 100, 500, 900};
    // With the flag false the size argument is only the default, and a stored place overrides it.
    EXPECT_EQ(Opening(stored, {450, 800}, false, kTwoScreens), stored);
    EXPECT_EQ(Opening(stored, {400, 700}, true, kTwoScreens), (WindowRect{2000, 100, 400, 700}))
        << "--size wins over the stored size, at the stored corner";
    // From the corner 2000,100 a 3000x3000 window touches just the second screen, so it is cut to
    // that screen's whole area.
    EXPECT_EQ(Opening(stored, {3000, 3000}, true, kTwoScreens), (WindowRect{1920, 0, 1280, 1400}))
        << "and is fitted too";
    EXPECT_EQ(Opening(std::nullopt, {450, 800}, false, kTwoScreens),
              (WindowRect{735, 156, 450, 800}))
        << "nothing stored: the first screen's middle";
    // The width is centred, (1366 - 450) / 2 = 458, while the height of 800 is cut to the 738
    // available, which leaves y at 0.
    EXPECT_EQ(Opening(std::nullopt, {450, 800}, false, std::vector<WindowRect>{{0, 0, 1366, 738}}),
              (WindowRect{458, 0, 450, 738}))
        << "a laptop screen shorter than the default window";
}

TEST(WindowGeometry, AFramedWindowIsMovedOnceToWhereItWasAskedToBeWithItsTitleBarOnScreen) {
    // The frame takes 20 above, 5 below and 1 at each side.
    const WindowBorders frame{20, 1, 5, 1};
    const std::vector<WindowRect> screen = {{0, 0, 1280, 1024}};
    struct Case {
        const char* name;
        WindowRect asked, now;
        std::optional<WindowRect> moveTo;
    };
    // An offset from asked of exactly 1 and 20 means the frame's corner was put there instead of
    // the content's. With the frame kept on screen, the lowest y for 800 rows is 1024 - 5 - 800 =
    // 219, and the tallest content is 1024 - 20 - 5 = 999. A place matching neither asked nor that
    // offset is left alone, even at y 12, where the title bar does not fit.
    const Case cases[] = {
        {"the frame's corner put at the asked place",
         {100, 80, 450, 800},
         {101, 100, 450, 800},
         WindowRect{100, 80, 450, 800}},
        {"put where asked", {100, 80, 450, 800}, {100, 80, 450, 800}, std::nullopt},
        {"put where asked, its title bar off the top",
         {100, 0, 450, 800},
         {100, 0, 450, 800},
         WindowRect{100, 20, 450, 800}},
        {"shifted, and its frame below the bottom",
         {100, 300, 450, 800},
         {101, 320, 450, 800},
         WindowRect{100, 219, 450, 800}},
        {"as tall as the screen: the frame's height comes off",
         {0, 0, 450, 1024},
         {1, 20, 450, 1024},
         WindowRect{1, 20, 450, 999}},
        {"a place the window manager chose",
         {100, 80, 450, 800},
         {640, 12, 450, 800},
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowGeometry::Settle(c.asked, c.now, frame, screen), c.moveTo) << c.name;
}

TEST(WindowGeometry, TheMinimumNeverExceedsTheScreen) {
    EXPECT_EQ(WindowGeometry::Minimum({0, 0, 1920, 1080}), WindowGeometry::MINIMUM);
    // Both sides of this screen are below the 360x640 minimum, which could not be met on it, so
    // the screen's own size becomes the limit.
    EXPECT_EQ(WindowGeometry::Minimum({0, 0, 240, 400}), (WindowSize{240, 400}));
}

TEST(WindowPlaceRecord, StoresMovesAndResizesOnceEach) {
    // The arguments are the stored place, the default size and the command line's size, if any.
    // Sample returns the text to store, or nothing when that text was stored last.
    WindowPlaceRecord record(WindowRect{10, 20, 450, 800}, {450, 800}, std::nullopt);
    EXPECT_FALSE(record.Sample({10, 20, 450, 800})) << "where it opened: nothing to write";
    EXPECT_EQ(record.Sample({30, 40, 450, 800}), "450x800@30,40");
    EXPECT_FALSE(record.Sample({30, 40, 450, 800}));
    EXPECT_EQ(record.Sample({30, 40, 500, 700}), "500x700@30,40");
    WindowPlaceRecord fresh(std::nullopt, {450, 800}, std::nullopt);
    EXPECT_EQ(fresh.Sample({0, 0, 450, 800}), "450x800@0,0") << "a first start stores its place";
}

TEST(WindowPlaceRecord, ASizeFromTheCommandLineIsNotStoredUntilThePlayerResizes) {
    // While the window still has the command line's 300x600, the record writes the stored 500x900
    // instead. The first different size, 320x640, ends this for good, so a return to 300x600 is
    // written as it is.
    WindowPlaceRecord record(WindowRect{10, 20, 500, 900}, {450, 800}, WindowSize{300, 600});
    EXPECT_EQ(record.Sample({50, 60, 300, 600}), "500x900@50,60") << "a move keeps the size";
    EXPECT_EQ(record.Sample({50, 60, 320, 640}), "320x640@50,60") << "the player's own size";
    EXPECT_EQ(record.Sample({50, 60, 300, 600}), "300x600@50,60")
        << "once resized, even back to the given size, it is the player's";

    WindowPlaceRecord nothingStored(std::nullopt, {450, 800}, WindowSize{300, 600});
    EXPECT_EQ(nothingStored.Sample({5, 5, 300, 600}), "450x800@5,5") << "the default size";
}

}  // namespace
