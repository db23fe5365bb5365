/*
 * Checks how sprites and text become pixels, and how much work is spent on it. The library tests
 * load SVG files from a temporary folder. The renderer tests draw into a small software surface
 * between Begin and End and then read pixels back, or compare counters of rasters, copies and
 * cached bytes. Rasters are sprites drawn to a texture at one size; a still makes one for each
 * size, while a window's policy waits until a size has been held for some frames. The last tests
 * cover the null renderer and a renderer on a real window.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FontFinder.h"
#include "engine/NullRenderer.h"
#include "engine/SdlRenderer.h"
#include "engine/SpriteLibrary.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// One flat colour to the edges, so a pixel inside its rectangle that is not red shows a fault in
// placing or scaling.
constexpr const char* kRedSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
    R"(<rect width="16" height="16" fill="#ff0000"/></svg>)";
// White takes on whatever colour it is tinted with, which makes tints and blends easy to predict.
constexpr const char* kWhiteSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
    R"(<rect width="16" height="16" fill="#ffffff"/></svg>)";
// The circle leaves the corners of its square transparent, so this sprite cannot be copied as if
// it were opaque.
constexpr const char* kRedDot = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                                R"(<circle cx="8" cy="8" r="8" fill="#ff0000"/></svg>)";
// Left half red, right half blue: shows whether a partial fill is cut or squeezed.
constexpr const char* kRedBlue = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20">)"
                                 R"(<rect width="20" height="20" fill="#ff0000"/>)"
                                 R"(<rect x="20" width="20" height="20" fill="#0000ff"/></svg>)";

// A folder of its own for one test, deleted with all its content when the object goes.
class TempDir {
public:
    TempDir() {
        // The process id keeps test programs running side by side apart, and the counter keeps
        // apart several folders within one process.
        static int counter = 0;
        m_path = fs::temp_directory_path() /
                 ("tenfold_renderer_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(m_path);
    }
    ~TempDir() {
        // With an error code remove_all reports a failure instead of throwing, and a destructor
        // must not throw.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    // Returns the full path, so that a call can stand directly as the argument of a Load.
    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path file = m_path / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    // Creates nothing, so it also serves to name files that must be missing. Without a name it
    // gives the folder itself.
    std::string Path(const std::string& name = "") const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

struct Rgba {
    int r, g, b, a;
};

// Reads one pixel of a surface with four bytes to a pixel; x and y must lie inside it, since
// nothing checks them. Rows are pitch bytes apart, which may be more than the width times four.
// SDL_GetRGBA then sorts out the channel order from the surface's own format.
Rgba PixelAt(SDL_Surface* surface, int x, int y) {
    Uint32 value = 0;
    std::memcpy(&value, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

// Allows for a little rounding: channels up to 7 still count as background.
bool IsBlack(Rgba p) {
    return p.r < 8 && p.g < 8 && p.b < 8;
}

// Pixels that differ from the black background, as an inclusive box; empty when none do.
struct Box {
    // Starts inside out, so the first inked pixel sets all four sides through min and max. If none
    // comes, right stays at -1, which is what Empty looks for.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};
Box InkBox(SDL_Surface* surface) {
    Box box;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            if (IsBlack(PixelAt(surface, x, y))) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// Compares red, green and blue within 3 steps, which leaves room for rounding in blends and
// scaling. Alpha is not compared.
void ExpectColor(SDL_Surface* surface, int x, int y, Rgba want, const std::string& what) {
    const Rgba got = PixelAt(surface, x, y);
    EXPECT_TRUE(std::abs(got.r - want.r) <= 3 && std::abs(got.g - want.g) <= 3 &&
                std::abs(got.b - want.b) <= 3)
        << what << " at (" << x << ", " << y << "): got " << got.r << "," << got.g << "," << got.b
        << " want " << want.r << "," << want.g << "," << want.b;
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// ---------------------------------------------------------------------------------------------
// SpriteLibrary

TEST(SpriteLibraryTest, LoadsEverySvgInAFolderByStem) {
    TempDir dir;
    dir.Write("cell_red.svg", kRedSquare);
    dir.Write("banner.SVG", kRedBlue);
    dir.Write("notes.txt", "not a sprite");
    SpriteLibrary library;
    std::string error;
    ASSERT_TRUE(library.LoadFolder(dir.Path(), &error)) << error;

    // The text file is passed over without an error, and the extension counts in either case:
    // banner.SVG is found as "banner".
    EXPECT_EQ(library.Count(), 2u);
    const Sprite* red = library.Find("cell_red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->Name(), "cell_red");
    EXPECT_EQ(red->NaturalSize(), Vec2(16, 16));
    EXPECT_EQ(red->Svg(), kRedSquare);
    ASSERT_NE(library.Find("banner"), nullptr);
    EXPECT_EQ(library.Find("banner")->NaturalSize(), Vec2(40, 20));
    EXPECT_EQ(library.Find("notes"), nullptr);
    EXPECT_EQ(library.Require("banner", &error), library.Find("banner"));
}

TEST(SpriteLibraryTest, NaturalSizeComesFromWidthHeightOrViewBox) {
    struct Case {
        const char* root;
        Vec2 size;
    };
    // Points and inches are turned into pixels at 96 to the inch: 72pt is one inch and gives 96,
    // 0.5in gives 48. A missing height follows from the viewBox's proportions: 60 wide at 30 by 10
    // gives 60 * 10 / 30 = 20. Percentages say nothing of a size, so the viewBox decides. Two rows
    // hold traps: stroke-width is not width, and svgx is not the root tag.
    const Case cases[] = {
        {R"(<svg width="24" height="12">)", {24, 12}},
        {R"(<svg width='24px' height='12px' viewBox='0 0 5 5'>)", {24, 12}},
        {R"(<svg viewBox="0 0 30 10">)", {30, 10}},
        {R"(<svg width="100%" height="100%" viewBox="0,0,30,10">)", {30, 10}},
        {R"(<svg width="72pt" height="0.5in">)", {96, 48}},
        {R"(<svg width="60" viewBox="0 0 30 10">)", {60, 20}},
        {R"(<svg stroke-width="5" viewBox="-4 -4 8 4">)", {8, 4}},
        {R"(<?xml version="1.0"?><svgx width="1" height="1"/><svg
             width="7"
             height="9">)",
         {7, 9}},
        {R"(<svg>)", {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SvgNaturalSize(std::string(c.root) + "</svg>"), c.size) << c.root;
    }
}

// The colour of one pixel of the document rasterised at exactly w x h, or {-1...} when it could
// not be restated at that size.
struct Sized {
    // A width of 0 tells the caller that no picture was made, and the negative colours cannot
    // match a real pixel.
    int w = 0, h = 0;
    Rgba first{-1, -1, -1, -1}, last{-1, -1, -1, -1};  // left and right ends of the middle row
};
// Takes the path a raster takes: restate the document at w by h, then have SDL_image rasterise it
// at that size.
Sized RasteriseSized(const std::string& svg, int w, int h) {
    const Sprite sprite("s", svg, SvgNaturalSize(svg));
    std::string sized;
    if (!sprite.SvgSizedTo(w, h, sized)) return {};
    // SDL reads straight from the string's memory without copying it, so sized must stay alive and
    // unchanged until the surface is loaded.
    SDL_RWops* rw = SDL_RWFromConstMem(sized.data(), static_cast<int>(sized.size()));
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!surface) return {};
    // The pixels are read into the result before the surface is freed below.
    Sized out{surface->w, surface->h, PixelAt(surface, 0, surface->h / 2),
              PixelAt(surface, surface->w - 1, surface->h / 2)};
    SDL_FreeSurface(surface);
    return out;
}

TEST(SpriteLibraryTest, ASpriteRestatedAtASizeFillsItStretched) {
    constexpr const char* kHalves = R"(<rect width="20" height="20" fill="#ff0000"/>)"
                                    R"(<rect x="20" width="20" height="20" fill="#0000ff"/></svg>)";
    const std::string roots[] = {
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20">)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)",
        // Its own size and fit give way; the viewBox keeps the drawing.
        R"(<svg xmlns='http://www.w3.org/2000/svg' width='80pt'
             height='40pt' preserveAspectRatio="xMinYMin meet" viewBox="0,0,40,20">)",
    };
    for (const std::string& root : roots) {
        // None of these sizes has the drawing's proportions of 2 to 1. Had the proportions been
        // kept, the drawing at 80 by 3 would be 6 pixels wide in the middle, and both ends of the
        // row would be transparent. Opaque red and blue at the ends show that it was stretched.
        for (const auto& [w, h] : {std::pair{13, 8}, std::pair{80, 3}, std::pair{7, 30}}) {
            const Sized got = RasteriseSized(root + kHalves, w, h);
            const std::string what = root + " at " + std::to_string(w) + "x" + std::to_string(h);
            EXPECT_EQ(got.w, w) << what;
            EXPECT_EQ(got.h, h) << what;
            EXPECT_TRUE(got.first.r > 200 && got.first.b < 50 && got.first.a == 255) << what;
            EXPECT_TRUE(got.last.b > 200 && got.last.r < 50 && got.last.a == 255) << what;
        }
    }
    // A viewBox of other proportions sits letterboxed in the declared size: not restated.
    const std::string boxed =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 20">)";
    // A width of 0 here means that SvgSizedTo refused, or that no picture could be made of its
    // result.
    EXPECT_EQ(RasteriseSized(boxed + kHalves, 20, 20).w, 0);
    EXPECT_EQ(RasteriseSized(std::string(R"(<svg viewBox="0 0 40 20")") + kHalves, 20, 10).w, 0)
        << "a root tag that does not close";
}

TEST(SpriteLibraryTest, ErrorsNameTheFileOrSprite) {
    TempDir dir;
    SpriteLibrary library;
    std::string error;

    EXPECT_FALSE(library.Load("ghost", dir.Path("ghost.svg"), &error));
    EXPECT_NE(error.find("ghost.svg"), std::string::npos) << error;

    EXPECT_FALSE(library.LoadFolder(dir.Path("no_such_folder"), &error));
    EXPECT_NE(error.find("no_such_folder"), std::string::npos) << error;

    // One broken file is enough to fail the whole folder, even with a good one beside it, and the
    // error must name the broken one.
    dir.Write("good.svg", kRedSquare);
    dir.Write("broken.svg", "this is not an image");
    EXPECT_FALSE(library.LoadFolder(dir.Path(), &error));
    EXPECT_NE(error.find("broken.svg"), std::string::npos) << error;

    // The file is a proper SVG root but gives neither a size nor a viewBox, so its natural size
    // would be 0 by 0.
    EXPECT_FALSE(library.Load("sizeless", dir.Write("sizeless.svg", "<svg></svg>"), &error));
    EXPECT_NE(error.find("sizeless.svg"), std::string::npos) << error;

    // This load can succeed because the failed LoadFolder above left no sprite called "good"
    // behind. The next line loads the same name again and must be refused, since a name can be
    // held once.
    ASSERT_TRUE(library.Load("good", dir.Path("good.svg"), &error)) << error;
    EXPECT_FALSE(library.Load("good", dir.Path("good.svg"), &error));
    EXPECT_NE(error.find("good"), std::string::npos) << error;

    EXPECT_EQ(library.Require("missing_piece", &error), nullptr);
    EXPECT_NE(error.find("missing_piece"), std::string::npos) << error;
}

TEST(SpriteLibraryTest, LoadNamedSkipsStrayFilesAndNamesAMissingOrBrokenSprite) {
    TempDir dir;
    dir.Write("cell_red.svg", kRedSquare);
    dir.Write("banner.SVG", kRedBlue);
    dir.Write("README", "notes");
    dir.Write("draft.svg", "not an image");
    fs::create_directories(dir.Path("old.svg"));
    // A link to nothing, so the entry is listed in the folder but cannot be read.
    fs::create_symlink(dir.Path("gone"), dir.Path("link.svg"));
    constexpr std::string_view kWanted[] = {"cell_red", "banner"};
    SpriteLibrary library;
    std::vector<std::string> skipped;
    std::string error;
    // Unlike LoadFolder, this loads just the names asked for. The broken draft.svg sits in the
    // same folder, yet it does not fail the load because nobody wants it.
    ASSERT_TRUE(library.LoadNamed(dir.Path(), kWanted, &skipped, &error)) << error;
    EXPECT_EQ(library.Count(), 2u);
    EXPECT_NE(library.Find("banner"), nullptr);
    // The list comes in byte order, which puts the capitals of README before the small letters.
    // Wanted files are not in it.
    EXPECT_EQ(skipped, (std::vector<std::string>{"README", "draft.svg", "link.svg", "old.svg"}));

    struct Case {
        std::string_view name;
        const char* file;
    };
    // The strays that were skipped above become errors once they are asked for by name: a missing
    // file, a broken one, a folder and a dead link. The good sprite asked for beside them does not
    // save the load.
    for (const Case& c : {Case{"ghost", "ghost.svg"}, Case{"draft", "draft.svg"},
                          Case{"old", "old.svg"}, Case{"link", "link.svg"}}) {
        // A new library for each case, because cell_red may already have been loaded before the
        // failure.
        SpriteLibrary fresh;
        const std::string_view wanted[] = {"cell_red", c.name};
        EXPECT_FALSE(fresh.LoadNamed(dir.Path(), wanted, nullptr, &error)) << c.name;
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
    }
}

// ---------------------------------------------------------------------------------------------
// Software renderer

class SoftwareRendererTest : public ::testing::Test {
protected:
    // Loads the four sprites and opens a first frame, so a test can draw at once. The size of 64
    // by 64 keeps the checks that read each pixel cheap.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_library.Load("red", m_dir.Write("red.svg", kRedSquare), &error)) << error;
        ASSERT_TRUE(m_library.Load("white", m_dir.Write("white.svg", kWhiteSquare), &error));
        ASSERT_TRUE(m_library.Load("redblue", m_dir.Write("redblue.svg", kRedBlue), &error));
        ASSERT_TRUE(m_library.Load("dot", m_dir.Write("dot.svg", kRedDot), &error));
        m_renderer = SdlRenderer::CreateSoftware(64, 64, &error);
        ASSERT_NE(m_renderer, nullptr) << error;
        m_renderer->Begin(Color::Black());
    }
    // Starts over on black. Tests that draw several pictures call it before each, so nothing of
    // the last picture is left to be counted as ink.
    void NewFrame() { m_renderer->Begin(Color::Black()); }

    // The frame has to end before the surface is read. The surface still belongs to the renderer,
    // so callers must not free it, and Resize puts another in its place.
    SDL_Surface* Finish() {
        m_renderer->End();
        return m_renderer->Surface();
    }
    // Gives null for a name that SetUp did not load, and a draw with a null sprite is a solid
    // rectangle.
    const Sprite* Get(const char* name) { return m_library.Find(name); }

    // Members go in reverse order: first the renderer, then the library whose sprites the draws
    // point to, and the folder last.
    TempDir m_dir;
    SpriteLibrary m_library;
    std::unique_ptr<SdlRenderer> m_renderer;
};

TEST_F(SoftwareRendererTest, SolidRectangleAndSpriteCoverExactlyTheirRectangle) {
    // The empty name stands for no sprite, which gives a plain rectangle, so both kinds of draw go
    // through the same checks.
    for (const char* sprite : {"", "red"}) {
        NewFrame();
        m_renderer->Draw({.sprite = *sprite ? Get(sprite) : nullptr,
                          .x = 10,
                          .y = 20,
                          .w = 30,
                          .h = 12,
                          .color = Color::Rgba8(255, 0, 0)});
        SDL_Surface* s = Finish();
        const std::string what = *sprite ? "sprite" : "solid";
        // The last covered pixel is one less than position plus size: 10 + 30 - 1 = 39 and 20 + 12
        // - 1 = 31. The four checks after the corners look at the first pixel outside each side.
        ExpectColor(s, 10, 20, kRed, what + " top-left");
        ExpectColor(s, 39, 31, kRed, what + " bottom-right");
        ExpectColor(s, 9, 25, kBlack, what + " left of it");
        ExpectColor(s, 40, 25, kBlack, what + " right of it");
        ExpectColor(s, 20, 19, kBlack, what + " above it");
        ExpectColor(s, 20, 32, kBlack, what + " below it");
    }
}

// Translucent boxes that share an edge off the pixel grid, as a dark layer's strips do: the
// edge shows neither a gap nor a doubled row.
TEST_F(SoftwareRendererTest, TranslucentBoxesSharingAnEdgeMeetWithoutASeam) {
    // The fractions lie below, at and above a half, where rounding goes different ways, and the
    // whole 21 is the plain case.
    for (const float edge : {20.3f, 20.5f, 20.7f, 21.f}) {
        NewFrame();
        const Color shade{1, 1, 1, 0.5f};
        // The four boxes tile the surface. The first ends at -9.2 + edge + 9.2 = edge, where the
        // next two begin; those meet at 0.4 + 30.3 = 30.7; and the last begins at edge + 13.35,
        // where they end.
        m_renderer->Draw({.x = -3.6f, .y = -9.2f, .w = 70.1f, .h = edge + 9.2f, .color = shade});
        m_renderer->Draw({.x = 0.4f, .y = edge, .w = 30.3f, .h = 13.35f, .color = shade});
        m_renderer->Draw({.x = 30.7f, .y = edge, .w = 40.2f, .h = 13.35f, .color = shade});
        m_renderer->Draw({.x = -3.6f, .y = edge + 13.35f, .w = 70.1f, .h = 40, .color = shade});
        SDL_Surface* s = Finish();
        // Half white over black is 128 everywhere. A gap would show 0, and a row covered twice
        // about 191, so either is far outside the tolerance.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ExpectColor(s, x, y, {128, 128, 128, 255},
                            "edge at " + std::to_string(edge) + ", x " + std::to_string(x));
        // Stops after the first bad edge, since one seam can already report dozens of pixels.
        if (HasFailure()) return;
    }
}

TEST_F(SoftwareRendererTest, ColourTintsAndAlphaBlends) {
    // The three draws take separate quarters of the surface, so none blends with another.
    m_renderer->Draw({.x = 0, .y = 0, .w = 32, .h = 32, .color = {1, 1, 1, 0.5f}});
    m_renderer->Draw(
        {.sprite = Get("white"), .x = 32, .y = 0, .w = 32, .h = 32, .color = {0, 1, 0, 1}});
    m_renderer->Draw(
        {.sprite = Get("white"), .x = 0, .y = 32, .w = 32, .h = 32, .color = {0, 0, 1, 0.5f}});
    SDL_Surface* s = Finish();
    ExpectColor(s, 16, 16, {128, 128, 128, 255}, "half-white solid over black");
    ExpectColor(s, 48, 16, {0, 255, 0, 255}, "white sprite tinted green");
    ExpectColor(s, 16, 48, {0, 0, 128, 255}, "white sprite tinted half-blue");
}

TEST_F(SoftwareRendererTest, PartialFillShowsTheLeftPartUndistorted) {
    // The red-blue sprite across 8..56: red 8..32, blue 32..56.
    struct Case {
        float fill;
        int blackFrom;  // first column left bare
    };
    // The last column follows from 8 + 48 * fill: 0.5 gives 32 and 0.75 gives 44. A fill of 3 is
    // held to 1 and gives 56, the rectangle's own end.
    for (const Case c : {Case{0.5f, 32}, Case{0.75f, 44}, Case{3.f, 56}}) {
        NewFrame();
        m_renderer->Draw(
            {.sprite = Get("redblue"), .x = 8, .y = 8, .w = 48, .h = 24, .fillAmount = c.fill});
        m_renderer->Draw({.x = 8, .y = 40, .w = 48, .h = 8, .fillAmount = c.fill});
        SDL_Surface* s = Finish();
        const std::string what = "fill " + std::to_string(c.fill);
        ExpectColor(s, 10, 20, kRed, what);
        // Squeezing the whole sprite into the half-filled 24 pixels would put blue from column 20
        // on, so red at 30 shows that it was cut instead.
        ExpectColor(s, 30, 20, kRed, what + ": the visible part is not squeezed");
        // Blue starts at column 32, so a fill that stops there has none to check.
        if (c.blackFrom > 34) ExpectColor(s, 34, 20, kBlue, what);
        ExpectColor(s, c.blackFrom - 2, 44, {255, 255, 255, 255}, what + " solid");
        ExpectColor(s, c.blackFrom + 1, 20, kBlack, what);
        ExpectColor(s, c.blackFrom + 1, 44, kBlack, what + " solid");
        // The box takes in the sprite and the solid bar together, so neither may reach further
        // than the fill.
        EXPECT_EQ(InkBox(s).right, c.blackFrom - 1) << what;
    }
}

TEST_F(SoftwareRendererTest, EmptyDrawsLeaveTheSurfaceUntouched) {
    const SpriteDraw cases[] = {
        {.x = 4, .y = 4, .w = 0, .h = 10},
        {.x = 4, .y = 4, .w = 10, .h = -3},
        {.x = 4, .y = 4, .w = 10, .h = 10, .fillAmount = 0},
        {.x = 4, .y = 4, .w = 10, .h = 10, .fillAmount = -0.5f},
        {.x = 4, .y = 4, .w = 10, .h = 10, .color = {1, 1, 1, 0}},
    };
    for (const char* sprite : {"", "red"}) {
        // Each draw is copied so that its sprite and angle can be changed without touching the
        // table.
        for (SpriteDraw draw : cases) {
            draw.sprite = *sprite ? Get(sprite) : nullptr;
            m_renderer->Draw(draw);
            // Draws the same thing again turned, since a turned rectangle must be dropped for the
            // same reasons as an upright one.
            draw.angle = 30;
            m_renderer->Draw(draw);
        }
    }
    EXPECT_TRUE(InkBox(Finish()).Empty());
    // Empty draws must be dropped before any raster is made for them, not just leave no pixels.
    // Loading the sprites in SetUp made none either.
    EXPECT_EQ(m_renderer->SpriteRasterCount(), 0);
}

TEST_F(SoftwareRendererTest, AngleTurnsClockwiseAboutTheWholeRectangleCentre) {
    // A 40x10 bar centred at (32, 32), half filled: its left half turns to point up.
    for (const char* sprite : {"", "red"}) {
        NewFrame();
        // The fill keeps x from 12 to 32. A quarter turn clockwise about (32, 32) brings the left
        // end to the top, so the ink runs from y = 12 to 32 and x from 27 to 37. Turning about the
        // filled half's own centre would put it elsewhere, and the box limits below leave a pixel
        // for rounding.
        m_renderer->Draw({.sprite = *sprite ? Get(sprite) : nullptr,
                          .x = 12,
                          .y = 27,
                          .w = 40,
                          .h = 10,
                          .angle = 90,
                          .color = Color::Rgba8(255, 0, 0),
                          .fillAmount = 0.5f});
        SDL_Surface* s = Finish();
        const std::string what = *sprite ? "sprite" : "solid";
        ExpectColor(s, 32, 16, kRed, what + " above the centre");
        ExpectColor(s, 32, 44, kBlack, what + " below the centre");
        ExpectColor(s, 20, 32, kBlack, what + " where the unturned bar was");
        const Box box = InkBox(s);
        EXPECT_GE(box.top, 11) << what;
        EXPECT_LE(box.bottom, 33) << what;
        EXPECT_LE(box.right - box.left, 11) << what;
    }
}

// A cached raster serves a draw if it is at least as large on both sides and not more than twice
// too large. From the 64, a 33 is drawn scaled down because 64 / 33 is under 2, while 30 needs a
// new one because 64 / 30 is about 2.13. Larger draws never stretch a smaller raster here, so
// 120x40 is not served by the 80x40. The steps depend on each other's rasters and must stay in
// this order.
TEST_F(SoftwareRendererTest, SpriteCacheReusesUpToTwiceTheSizeAndRasterisesBeyond) {
    // All in one frame, as a window sees it: no size has been held yet.
    m_renderer->SetSteadyFrames(SdlRenderer::WINDOW_STEADY_FRAMES);
    struct Step {
        const char* sprite;
        float w, h;
        // Counts from the start of the test, so a row with the same number as the one before means
        // that the cache was used.
        int rasters;  // total after the draw
    };
    // clang-format off
    const Step steps[] = {
        {"red", 64, 64, 1},
        {"red", 60, 60, 1},         // within 2x: drawn scaled down
        {"red", 33, 33, 1},
        {"red", 30, 30, 2},         // past 2x: too soft to scale down
        {"red", 64, 64, 2},
        {"red", 200, 200, 3},       // bigger than anything cached
        {"red", 100.5f, 100.5f, 3},
        {"red", 250, 250, 4},       // rasterised at 256...
        {"red", 255, 255, 4},       // ...so a growing draw does not rasterise every frame
        {"red", 2, 2, 5},
        {"red", 1, 1, 5},           // the smallest raster is 8 px
        {"redblue", 80, 40, 6},
        {"redblue", 80, 8, 6},      // squashed: still covered by the 80x40
        {"redblue", 40, 40, 6},
        {"redblue", 120, 40, 7},
    };
    // clang-format on
    for (const Step& step : steps) {
        m_renderer->Draw({.sprite = Get(step.sprite), .w = step.w, .h = step.h});
        EXPECT_EQ(m_renderer->SpriteRasterCount(), step.rasters)
            << step.sprite << " at " << step.w << "x" << step.h;
    }
    // Textures belong to the old surface's renderer.
    m_renderer->Resize(100, 50);
    EXPECT_EQ(m_renderer->OutputSize(), (Vec2Int{100, 50}));
    EXPECT_EQ(m_renderer->Surface()->w, 100);
    // Resize lets go of the cached textures at once, without waiting for the next draw.
    EXPECT_EQ(m_renderer->SpriteTextureBytes(), 0u);
    m_renderer->Draw({.sprite = Get("red"), .w = 64, .h = 64});
    // The count of rasters goes on over a resize: seven before it and one new one make eight,
    // though "red" at 64 had been cached.
    EXPECT_EQ(m_renderer->SpriteRasterCount(), 8);
}

TEST_F(SoftwareRendererTest, SpriteCacheStaysWithinItsBudgetDroppingTheLeastRecent) {
    // 64x64 is 16 KB and 128x128 64 KB of texture.
    m_renderer->SetCacheLimits({.spriteBytes = 90 << 10});
    // The budget is checked after each draw, so the cache may not pass it even for the length of
    // one test step.
    auto draw = [&](const char* sprite, float size) {
        m_renderer->Draw({.sprite = Get(sprite), .w = size, .h = size});
        EXPECT_LE(m_renderer->SpriteTextureBytes(), size_t{90} << 10);
    };
    draw("red", 64);
    draw("white", 128);
    // Makes no raster but marks "red" as used more recently than "white". Both together take 80 of
    // the 90 KB, and the next new raster forces one of them out.
    draw("red", 64);
    EXPECT_EQ(m_renderer->SpriteRasterCount(), 2);
    draw("redblue", 64);  // 64x32 more would pass the budget: "white" is the oldest
    EXPECT_EQ(m_renderer->SpriteRasterCount(), 3);
    // "red" was kept, so the count stays. The draw of "white" after it has to rasterise again,
    // which shows that it was the one dropped.
    draw("red", 64);
    EXPECT_EQ(m_renderer->SpriteRasterCount(), 3);
    draw("white", 128);
    EXPECT_EQ(m_renderer->SpriteRasterCount(), 4);
}

// A window's frames: a size must be held before it gets a raster of its own.
class WindowPolicyTest : public SoftwareRendererTest {
protected:
    // The fixture's SetUp has to run first, since it makes the renderer that is changed here.
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        m_renderer->SetSteadyFrames(SdlRenderer::WINDOW_STEADY_FRAMES);
    }
    // One frame of these draws; the copies it made.
    SdlRenderer::CopyCounts Frame(std::initializer_list<SpriteDraw> draws) {
        // Begins afresh each time, so the frame that SetUp left open does no harm.
        NewFrame();
        for (const SpriteDraw& d : draws)
            m_renderer->Draw(d);
        m_renderer->End();
        // The counts are of this frame alone; SpriteRasterCount, by contrast, adds up over the
        // renderer's life.
        return m_renderer->Copies();
    }
};

TEST_F(WindowPolicyTest, ASizeHeldForSomeFramesGetsItsOwnRasterAndIsCopiedPixelForPixel) {
    // The first draw of a sprite is rasterised at its size at once.
    EXPECT_EQ(Frame({{.sprite = Get("red"), .w = 64, .h = 64}}).scaledSprites, 0);
    EXPECT_EQ(m_renderer->SpriteRasterCount(), 1);
    // Smaller and squashed, in whole pixels as the software renderer takes the rectangle:
    // 10..49 by 20..31.
    const SpriteDraw held{.sprite = Get("red"), .x = 10.7f, .y = 20.2f, .w = 40.9f, .h = 12.5f};
    // Runs one frame short of the number needed. Until then the copy is scaled from the 64 raster,
    // and WantsFrames asks for more frames so that a sprite at rest gets to its sharp raster even
    // if nothing else moves.
    for (int frame = 1; frame < SdlRenderer::WINDOW_STEADY_FRAMES; ++frame) {
        EXPECT_EQ(Frame({held}).scaledSprites, 1) << "frame " << frame << " comes from the 64";
        EXPECT_EQ(m_renderer->SpriteRasterCount(), 1);
        EXPECT_TRUE(m_renderer->WantsFrames()) << "to draw it sharp should it rest there";
    }
    for (int frame = 0; frame < 5; ++frame) {
        // The first pass is the frame that completes the hold. Drawing the sprite twice gives two
        // copies but needs one raster, and from here on the renderer has no reason to ask for
        // frames.
        const SdlRenderer::CopyCounts copies = Frame({held, held});
        EXPECT_EQ(copies.sprites, 2);
        EXPECT_EQ(copies.scaledSprites, 0) << "held frame " << frame;
        EXPECT_FALSE(m_renderer->WantsFrames());
    }
    // One raster from the first frame at 64 and one for the held size.
    EXPECT_EQ(m_renderer->SpriteRasterCount(), 2);
    SDL_Surface* s = m_renderer->Surface();
    // Position and size are each cut to whole pixels: 10 and 40 give columns 10 to 49, and 20 and
    // 12 give rows 20 to 31.
    ExpectColor(s, 10, 20, kRed, "top-left");
    ExpectColor(s, 49, 31, kRed, "bottom-right");
    ExpectColor(s, 9, 25, kBlack, "left of it");
    ExpectColor(s, 50, 25, kBlack, "right of it");
    ExpectColor(s, 20, 19, kBlack, "above it");
    ExpectColor(s, 20, 32, kBlack, "below it");
}

TEST_F(WindowPolicyTest, AGrowingOrPulsingSpriteIsDrawnFromTheNearestRaster) {
    Frame({{.sprite = Get("red"), .w = 24, .h = 24}});
    // A piece growing a pixel a frame from 24 to 64, then a slow pulse that changes every other
    // frame: neither holds a size long enough to have it rasterised.
    int frames = 0, scaled = 0;
    // Draws one frame and adds up how many of them had to scale.
    auto draw = [&](float size) {
        scaled += Frame({{.sprite = Get("red"), .w = size, .h = size}}).scaledSprites;
        ++frames;
    };
    for (float size = 25; size <= 64; ++size)
        draw(size);
    // i / 2 % 6 is whole-number arithmetic: frames 0 and 1 draw at 50, 2 and 3 at 51, up to 55 and
    // then 50 again. Each size is therefore held for two frames at a time.
    for (int i = 0; i < 40; ++i)
        draw(50 + static_cast<float>(i / 2 % 6));
    EXPECT_LE(m_renderer->SpriteRasterCount(), 8) << "one for every few sizes of growth";
    // Growing from 25 to 64 takes 40 frames and the pulse another 40, so at least 72 of the 80
    // must have been scaled copies.
    EXPECT_GE(scaled, frames - 8);
    // Then it rests at 60: its own raster, copied 1:1.
    for (int i = 0; i < SdlRenderer::WINDOW_STEADY_FRAMES; ++i)
        draw(60.5f);
    EXPECT_EQ(Frame({{.sprite = Get("red"), .w = 60.5f, .h = 60.5f}}).scaledSprites, 0);
}

TEST_F(WindowPolicyTest, ManySizesAtOnceDoNotRasteriseEveryFrame) {
    // Particles pass at twenty sizes, each held for its life; a row of twelve held sizes is more
    // than one sprite keeps rasters for.
    struct Case {
        const char* what;
        // Passed on to the draw: it marks sprites that will not stay at a size, so that they are
        // not given rasters of their own.
        bool passing;
        int sizes;
        int rasters;  // at most
    };
    // Particles get one raster for every few sizes; held sizes stop at what a sprite keeps.
    for (const Case c : {Case{"particles", true, 20, 3}, Case{"held sizes", false, 12, 8}}) {
        // Each case starts with an empty cache. The raster count is not reset by it, hence the
        // value taken before the loop and subtracted at the end.
        m_renderer->DropTextures();
        const int before = m_renderer->SpriteRasterCount();
        int settled = 0;
        for (int frame = 0; frame < 30; ++frame) {
            NewFrame();
            // The sizes run from 10 up in steps of 1, so the particles take 10 to 29 and the held
            // ones 10 to 21, the same in each frame.
            for (int i = 0; i < c.sizes; ++i) {
                const float size = 10 + static_cast<float>(i);
                m_renderer->Draw(
                    {.sprite = Get("white"), .w = size, .h = size, .passing = c.passing});
            }
            m_renderer->End();
            // By the eleventh frame the rasters must be settled. Comparing with the count after
            // thirty frames catches a cache that keeps dropping one size to make another.
            if (frame == 10) settled = m_renderer->SpriteRasterCount();
            EXPECT_EQ(m_renderer->Copies().sprites, c.sizes);
        }
        EXPECT_EQ(m_renderer->SpriteRasterCount(), settled) << c.what << ": none after frame 10";
        EXPECT_FALSE(m_renderer->WantsFrames()) << c.what << ": frames would make none sharper";
        EXPECT_LE(settled - before, c.rasters) << c.what;
        // Some draws still have to be scaled, which is the price of making fewer rasters than
        // there are sizes.
        EXPECT_GT(m_renderer->Copies().scaledSprites, 0) << c.what;
    }
}

TEST_F(WindowPolicyTest, AnOpaqueRasterCopiesAsTheBlendWouldAndOnlyWhereItLands) {
    // "white" covers every pixel; "redblue" at its own proportions too, and "dot" does not. Over
    // a green ground: full alpha replaces it, half alpha blends, a turned copy and a dot leave the
    // ground in their corners.
    auto ground = [&] { m_renderer->Draw({.w = 64, .h = 64, .color = Color::Rgba8(0, 255, 0)}); };
    // The same picture is drawn four times and the last one is read, so cached rasters are used as
    // well as new ones.
    for (int frame = 0; frame < 4; ++frame) {
        NewFrame();
        ground();
        m_renderer->Draw({.sprite = Get("white"), .w = 32, .h = 32, .color = {1, 0, 0, 1}});
        m_renderer->Draw(
            {.sprite = Get("white"), .x = 32, .w = 32, .h = 32, .color = {0, 0, 1, 0.5f}});
        // The square is centred on (20, 44) and half its diagonal is about 17. The pixel (9, 33)
        // checked below is 11 away both across and down, 22 in sum, and so lies outside the turned
        // square though inside the upright one.
        m_renderer->Draw({.sprite = Get("white"), .x = 8, .y = 32, .w = 24, .h = 24, .angle = 45});
        m_renderer->Draw({.sprite = Get("redblue"), .x = 32, .y = 40, .w = 32, .h = 16});
        m_renderer->Draw({.sprite = Get("dot"), .x = 40, .y = 56, .w = 8, .h = 8});
        m_renderer->End();
    }
    SDL_Surface* s = m_renderer->Surface();
    ExpectColor(s, 16, 16, kRed, "opaque at full alpha");
    // Half blue over green leaves half of each. A raster copied as opaque without regard to the
    // draw's alpha would show full blue.
    ExpectColor(s, 48, 16, {0, 128, 128, 255}, "opaque at half alpha");
    ExpectColor(s, 20, 44, {255, 255, 255, 255}, "the turned square's middle");
    ExpectColor(s, 9, 33, {0, 255, 0, 255}, "the ground in the turned square's corner");
    ExpectColor(s, 33, 41, kRed, "stretched raster's left");
    ExpectColor(s, 62, 54, kBlue, "stretched raster's right");
    ExpectColor(s, 40, 38, {0, 255, 0, 255}, "the ground above it");
    ExpectColor(s, 44, 60, kRed, "the dot's middle");
    ExpectColor(s, 40, 56, {0, 255, 0, 255}, "the ground in the dot's corner");
}

TEST_F(SoftwareRendererTest, TheClearShowsWhereverNoOpaqueCopyCoversTheWholeOutput) {
    const Color blue = Color::Rgba8(0, 0, 255), green = Color::Rgba8(0, 255, 0);
    // Each case draws over a chosen clear colour and then looks at a single pixel, at the place
    // where a wrongly skipped clear or a wrongly kept one would show.
    struct Case {
        const char* what;
        Color clear;
        std::vector<SpriteDraw> draws;
        Vec2Int at;
        Rgba want;
    };
    // A clear can be spared just when an opaque, upright copy at full alpha covers the whole
    // output. The first two cases are of that kind; the others each miss one condition, by size,
    // alpha, angle or place, or have no sprite at all. Under half-transparent white the blue
    // ground gives (128, 128, 255).
    const Case cases[] = {
        {"a backdrop over all",
         green,
         {{.sprite = Get("white"), .w = 64, .h = 64, .color = {1, 0, 0, 1}}},
         {40, 40},
         kRed},
        {"one past every edge",
         green,
         {{.sprite = Get("white"), .x = -1, .y = -1, .w = 66, .h = 66}},
         {63, 63},
         {255, 255, 255, 255}},
        {"beside a smaller one",
         blue,
         {{.sprite = Get("white"), .w = 32, .h = 32}},
         {48, 48},
         kBlue},
        {"under a half-clear one",
         blue,
         {{.sprite = Get("white"), .w = 64, .h = 64, .color = {1, 1, 1, 0.5f}}},
         {8, 8},
         {128, 128, 255, 255}},
        {"around a turned one",
         blue,
         {{.sprite = Get("white"), .w = 64, .h = 64, .angle = 45}},
         {1, 1},
         kBlue},
        {"with only draws off the output",
         green,
         {{.sprite = Get("white"), .x = 80, .w = 64, .h = 64}},
         {8, 8},
         {0, 255, 0, 255}},
        {"under text", blue, {}, {2, 62}, kBlue},
    };
    for (const Case& c : cases) {
        // The frame before leaves red everywhere: whatever was not cleared shows it.
        m_renderer->Begin(Color::Rgba8(255, 0, 0));
        m_renderer->End();
        m_renderer->Begin(c.clear);
        for (const SpriteDraw& d : c.draws)
            m_renderer->Draw(d);
        ExpectColor(Finish(), c.at.x, c.at.y, c.want, c.what);
    }
    // Text first: cleared before it, not over it.
    m_renderer->Begin(Color::Black());
    m_renderer->DrawText({.text = "x", .pixelSize = 24, .x = 32, .y = 32});
    const Box ink = InkBox(Finish());
    EXPECT_FALSE(ink.Empty());
    EXPECT_GT(ink.right - ink.left, 4) << "and no red of the frame before";
}

TEST_F(WindowPolicyTest, DrawsWhollyOffTheOutputAreNeitherRasterisedNorCopied) {
    // The first ends exactly at x = 0 and the second starts at 64, the first column past the right
    // edge, so touching an edge does not count as showing. The third is far above however it is
    // turned, and the last has a position that is not a number, which must be dropped too.
    Frame({
        {.sprite = Get("red"), .x = -40, .y = 10, .w = 40, .h = 40},
        {.sprite = Get("red"), .x = 64, .y = 10, .w = 40, .h = 40},
        {.sprite = Get("red"), .x = 10, .y = -4000, .w = 40, .h = 40, .angle = 90},
        {.sprite = Get("red"), .x = std::nanf(""), .y = 0, .w = 40, .h = 40},
    });
    EXPECT_EQ(m_renderer->Copies().sprites, 0);
    EXPECT_EQ(m_renderer->SpriteRasterCount(), 0);
    // A corner on the output is drawn.
    Frame({{.sprite = Get("red"), .x = -30, .y = -30, .w = 40, .h = 40}});
    // It reaches to -30 + 40 = 10, so rows and columns 0 to 9 show and pixel (10, 10) is bare.
    EXPECT_EQ(m_renderer->Copies().sprites, 1);
    ExpectColor(m_renderer->Surface(), 9, 9, kRed, "the corner that shows");
    ExpectColor(m_renderer->Surface(), 10, 10, kBlack, "past it");
}

// A still (the default of a software renderer) gives every size its own raster at once.
TEST_F(SoftwareRendererTest, AStillCopiesEverySpritePixelForPixel) {
    for (float size : {10.f, 20.5f, 33.3f})
        m_renderer->Draw({.sprite = Get("red"), .w = size, .h = size});
    m_renderer->Draw({.sprite = Get("redblue"), .w = 50, .h = 7, .angle = 30});
    m_renderer->End();
    // Four sizes give four rasters, even though the 33 could have served the 20 under the window's
    // policy. The turned sprite counts as an unscaled copy as well.
    EXPECT_EQ(m_renderer->SpriteRasterCount(), 4);
    EXPECT_EQ(m_renderer->Copies().sprites, 4);
    EXPECT_EQ(m_renderer->Copies().scaledSprites, 0);
    EXPECT_FALSE(m_renderer->WantsFrames());
}

// Each frame drawn whole by one renderer and only where it changed by another, over the clear,
// with copies 1:1, stretched and turned, and a translucent fill.
TEST_F(SoftwareRendererTest, APartialRedrawLeavesThePixelsOfAWholeOne) {
    std::string error;
    std::unique_ptr<SdlRenderer> partial = SdlRenderer::CreateSoftware(64, 64, &error);
    ASSERT_NE(partial, nullptr) << error;
    partial->SetPartialRedraw(true);
    // Draws the same step with both renderers and answers whether their surfaces match byte for
    // byte, so even a difference of one colour step fails.
    auto frame = [&](int step) {
        for (SdlRenderer* r : {m_renderer.get(), partial.get()}) {
            r->Begin(Color::Black());
            // The place repeats every five steps: steps 2 and 7 both put the red square at 15,
            // while the dot's width and the angle differ. One part of the picture can thus rest
            // while others change.
            const float x = static_cast<float>(step % 5) * 7.5f;
            r->Draw({.sprite = Get("red"), .x = x, .y = 4, .w = 16, .h = 16});
            r->Draw({.sprite = Get("dot"),
                     .x = 40,
                     .y = 30.5f,
                     .w = 12.3f + step,
                     .h = 9,
                     .passing = true});
            r->Draw({.sprite = Get("redblue"),
                     .x = 10,
                     .y = 40,
                     .w = 20,
                     .h = 10,
                     .angle = step * 15.f});
            // Lies over parts of the moving sprites. If an area were drawn again without being
            // cleared first, the half-clear blue would be laid on twice and come out stronger.
            r->Draw({.x = 5.5f, .y = 10, .w = 30, .h = 30, .color = {0, 0, 1, 0.5f}});
            r->End();
        }
        const SDL_Surface* a = m_renderer->Surface();
        const SDL_Surface* b = partial->Surface();
        return std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->pitch) * a->h) == 0;
    };
    // The repeated 2 and 4 are frames without a change, and the jump from 3 to 7 moves everything
    // further than one step does.
    for (int step : {0, 1, 2, 2, 3, 7, 4, 4})
        EXPECT_TRUE(frame(step)) << "step " << step;
    EXPECT_TRUE(partial->DrawnAreas().empty()) << "a frame like the last";
    // After this the same picture has to be drawn whole again, though nothing in it changed.
    partial->Invalidate();
    EXPECT_TRUE(frame(4));
    const std::vector<PixelRect> whole{{0, 0, 64, 64}};
    EXPECT_EQ(partial->DrawnAreas(), whole);
}

// A raster made way for in the frame that drew it is still drawn in that frame.
TEST_F(SoftwareRendererTest, ARasterDroppedInTheFrameThatDrewItStillShows) {
    m_renderer->SetCacheLimits({.spriteBytes = 20 << 10});  // one 64x64 raster, 16 KB
    m_renderer->Draw({.sprite = Get("red"), .w = 64, .h = 64});
    m_renderer->Draw({.sprite = Get("white"), .x = 32, .w = 64, .h = 64});
    // Just the newer raster is still counted: both together would take 32 KB.
    EXPECT_EQ(m_renderer->SpriteTextureBytes(), size_t{16} << 10);
    SDL_Surface* s = Finish();
    // "red" was drawn before its raster was dropped, so that texture has to last until its copy
    // has been made.
    ExpectColor(s, 10, 10, kRed, "the dropped raster");
    ExpectColor(s, 40, 10, {255, 255, 255, 255}, "the one that took its place");
}

TEST_F(SoftwareRendererTest, SavePngWritesTheSurface) {
    m_renderer->Draw({.x = 0, .y = 0, .w = 16, .h = 64, .color = Color::Rgba8(255, 0, 0)});
    m_renderer->End();
    std::string error;
    const std::string path = m_dir.Path("shot.png");
    ASSERT_TRUE(m_renderer->SavePng(path, &error)) << error;

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // PixelAt expects four bytes to a pixel, and a loaded PNG may come with another layout.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 64);
    EXPECT_EQ(rgba->h, 64);
    ExpectColor(rgba, 8, 40, kRed, "saved rectangle");
    ExpectColor(rgba, 40, 40, kBlack, "saved background");
    SDL_FreeSurface(rgba);

    // SavePng does not make missing folders: it fails, and the error has to give the path.
    const std::string bad = m_dir.Path("no_such_dir/shot.png");
    EXPECT_FALSE(m_renderer->SavePng(bad, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
}

TEST(SdlRendererCreateTest, RefusesAnEmptySurfaceOrMissingWindow) {
    std::string error;
    EXPECT_EQ(SdlRenderer::CreateSoftware(0, 10, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // Emptied so that the second check cannot pass on the message from the first.
    error.clear();
    EXPECT_EQ(SdlRenderer::CreateForWindow(nullptr, true, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// ---------------------------------------------------------------------------------------------
// Text

TEST(FontFinderTest, FindsRegularAndBoldDejaVuSans) {
    // Needs DejaVu Sans installed on the machine; where it is missing the test fails with the
    // finder's own message.
    std::string error;
    const std::string regular = FindFontFile(false, &error);
    ASSERT_FALSE(regular.empty()) << error;
    const std::string bold = FindFontFile(true, &error);
    ASSERT_FALSE(bold.empty()) << error;
    // A finder that fell back to the regular file when asked for bold would be caught here.
    EXPECT_NE(regular, bold);
    EXPECT_TRUE(fs::exists(regular));
    EXPECT_NE(bold.find("Bold"), std::string::npos) << bold;
}

// Has no sprites and a larger surface than the sprite tests, 256 by 128, so that whole words fit
// around an anchor in the middle.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_renderer = SdlRenderer::CreateSoftware(256, 128, &error);
        ASSERT_NE(m_renderer, nullptr) << error;
        m_renderer->Begin(Color::Black());
    }
    void NewFrame() { m_renderer->Begin(Color::Black()); }
    std::unique_ptr<SdlRenderer> m_renderer;
};

TEST_F(TextTest, MeasuresGrowWithLengthWeightAndSize) {
    const Vec2 short_ = m_renderer->MeasureText("12", 32, false);
    const Vec2 long_ = m_renderer->MeasureText("12345", 32, false);
    EXPECT_GT(short_.x, 0);
    EXPECT_GT(long_.x, short_.x * 2);
    // The height comes from the font and not from the characters, so lines of different text stay
    // level.
    EXPECT_FLOAT_EQ(long_.y, short_.y);
    EXPECT_GT(short_.y, 30);
    EXPECT_LT(short_.y, 48);
    EXPECT_GT(m_renderer->MeasureText("12345", 32, true).x, long_.x);
    // Between integer sizes the text scales smoothly rather than jumping a font size.
    const Vec2 big = m_renderer->MeasureText("12345", 64, false);
    EXPECT_NEAR(big.x / long_.x, 2, 0.1);
    // Falls between the fonts of size 32 and 33 and must measure between them. Rounding to a whole
    // font size would give the width of one or the other.
    const Vec2 between = m_renderer->MeasureText("12345", 32.4f, false);
    EXPECT_GT(between.x, long_.x);
    EXPECT_LT(between.x, m_renderer->MeasureText("12345", 33, false).x);
    // A size of zero is answered with an empty box and is no error.
    EXPECT_EQ(m_renderer->MeasureText("12345", 0, false), Vec2());
}

TEST_F(TextTest, DrawsTintedInkInsideTheMeasuredBoxAtTheAnchor) {
    struct Case {
        TextAlign align;
        float anchorY;
        // The part of the text that lies to the left of the anchor: none when left-aligned, half
        // when centred, all of it when right-aligned.
        float leftShare;  // of the width, left of x
    };
    const Case cases[] = {
        {TextAlign::Left, 0, 0}, {TextAlign::Center, 0.5f, 0.5f}, {TextAlign::Right, 1, 1}};
    const Vec2 size = m_renderer->MeasureText("Score 88", 30, true);
    for (const Case& c : cases) {
        NewFrame();
        m_renderer->DrawText({.text = "Score 88",
                              .pixelSize = 30,
                              .bold = true,
                              .x = 128,
                              .y = 64,
                              .align = c.align,
                              .anchorY = c.anchorY,
                              .color = {0, 1, 0, 1}});
        m_renderer->End();
        SDL_Surface* s = m_renderer->Surface();
        const Box box = InkBox(s);
        const std::string what = "anchorY " + std::to_string(c.anchorY);
        ASSERT_FALSE(box.Empty()) << what;
        // Works out the top left corner from the anchor at (128, 64). For centred text with
        // anchorY 0.5 that is half the measured width to the left and half the height up.
        const float left = 128 - c.leftShare * size.x, top = 64 - c.anchorY * size.y;
        EXPECT_GE(box.left, left - 1) << what;
        EXPECT_LE(box.right, left + size.x + 1) << what;
        // The ink must also fill most of the measured width, since a tiny text inside the box
        // would pass the limits alone.
        EXPECT_GT(box.right - box.left, size.x * 0.8f) << what;
        EXPECT_GE(box.top, top - 1) << what;
        EXPECT_LE(box.bottom, top + size.y + 1) << what;
        int brightest = 0;
        for (int y = box.top; y <= box.bottom; ++y) {
            for (int x = box.left; x <= box.right; ++x) {
                const Rgba p = PixelAt(s, x, y);
                EXPECT_EQ(p.r, 0);
                EXPECT_EQ(p.b, 0);
                // The edges of letters are blended and darker, so just the brightest pixel is held
                // to the full colour. Red and blue must be exactly 0 throughout, as the tint is
                // pure green.
                brightest = std::max(brightest, p.g);
            }
        }
        EXPECT_GT(brightest, 200) << what;
    }
}

TEST_F(TextTest, SizesBelowTheSmallestFontAreScaledDown) {
    // Gives the width of the ink in pixels, or 0 when nothing was drawn; the box includes both
    // ends, hence the + 1.
    auto inkWidth = [&](float size) {
        NewFrame();
        m_renderer->DrawText({.text = "8888", .pixelSize = size, .x = 10, .y = 10});
        m_renderer->End();
        const Box box = InkBox(m_renderer->Surface());
        return box.Empty() ? 0 : box.right - box.left + 1;
    };
    // A text popping in from nothing must grow from nothing.
    const int tiny = inkWidth(2), small = inkWidth(4);
    EXPECT_GT(tiny, 0);
    // Half the size should give about half the width, and 0.6 leaves room for rounding. If both
    // sizes were drawn with the smallest font unscaled, the widths would be equal.
    EXPECT_LE(tiny, small * 0.6);
}

TEST_F(TextTest, RotatedTextTurnsAboutItsAnchor) {
    // Left-aligned and vertically centred on (128, 20), turned 90 degrees: it runs downwards.
    m_renderer->DrawText({.text = "1111111",
                          .pixelSize = 20,
                          .x = 128,
                          .y = 20,
                          .align = TextAlign::Left,
                          .angle = 90});
    m_renderer->End();
    const Box box = InkBox(m_renderer->Surface());
    ASSERT_FALSE(box.Empty());
    // The text starts at its anchor, y = 20, and runs down from there, with two pixels allowed for
    // smoothing at the edge.
    EXPECT_GE(box.top, 18);
    // Seven digits in a row are much longer than they are high, so a tall, narrow box shows that
    // the line was turned.
    EXPECT_GT(box.bottom - box.top, 3 * (box.right - box.left));
    EXPECT_NEAR((box.left + box.right) / 2.0, 128, 4);
}

TEST_F(TextTest, ASquashedLabelNarrowsAboutItsAnchorAndKeepsItsHeight) {
    // The scale is the one thing that changes between the pictures, so any difference in the boxes
    // comes from it.
    auto ink = [&](float widthScale) {
        NewFrame();
        m_renderer->DrawText(
            {.text = "RATE US", .pixelSize = 30, .x = 128, .y = 64, .widthScale = widthScale});
        m_renderer->End();
        return InkBox(m_renderer->Surface());
    };
    const Box full = ink(1), squashed = ink(0.5f);
    ASSERT_FALSE(full.Empty());
    ASSERT_FALSE(squashed.Empty());
    EXPECT_NEAR(squashed.right - squashed.left, (full.right - full.left) * 0.5, 3);
    EXPECT_NEAR((squashed.left + squashed.right) / 2.0, 128, 2);
    // Exactly equal, without a margin: squashing touches the width alone.
    EXPECT_EQ(squashed.bottom - squashed.top, full.bottom - full.top);
    // A scale of 0 leaves no width, so nothing may be drawn.
    EXPECT_TRUE(ink(0).Empty());
}

TEST_F(TextTest, TextCacheRendersEachStringOnceAndStaysBounded) {
    auto draw = [&](std::string_view text, float size, bool bold) {
        m_renderer->DrawText({.text = text, .pixelSize = size, .bold = bold});
    };
    draw("1200", 32, false);
    draw("1200", 32.2f, false);  // the same integer font size
    EXPECT_EQ(m_renderer->TextRenderCount(), 1);
    draw("1200", 40, false);
    draw("1200", 32, true);
    draw("1201", 32, false);
    // One render for each new size, weight or string, on top of the first.
    EXPECT_EQ(m_renderer->TextRenderCount(), 4);
    // An empty string must not reach the font, nor take up a place in the cache.
    draw("", 32, false);
    EXPECT_EQ(m_renderer->TextRenderCount(), 4);

    m_renderer->SetCacheLimits({.textEntries = 3});
    // A lower limit takes effect at once: of the four texts cached, one goes without waiting for
    // the next draw.
    EXPECT_EQ(m_renderer->CachedTextCount(), 3u);
    for (int score = 0; score < 50; ++score) {
        draw(std::to_string(score), 32, false);
        EXPECT_LE(m_renderer->CachedTextCount(), 3u);
    }
    // Holds 47, 48, 49; using 47 again makes 48 the one to go.
    const int rendered = m_renderer->TextRenderCount();
    draw("47", 32, false);
    draw("new", 32, false);
    draw("47", 32, false);
    // Just "new" had to be rendered. The second draw of "47" found it cached, since the first one
    // had made it the most recent and "48" was dropped instead.
    EXPECT_EQ(m_renderer->TextRenderCount(), rendered + 1);
    draw("48", 32, false);
    EXPECT_EQ(m_renderer->TextRenderCount(), rendered + 2);
}

// ---------------------------------------------------------------------------------------------
// Null and window renderers

TEST(NullRendererTest, KeepsItsSizeAndApproximatesText) {
    NullRenderer renderer(320, 480);
    EXPECT_EQ(renderer.OutputSize(), (Vec2Int{320, 480}));
    renderer.Resize(100, 50);
    EXPECT_EQ(renderer.OutputSize(), (Vec2Int{100, 50}));

    // The width is a guess of 0.55 times the size for each character, so no font is needed.
    EXPECT_FLOAT_EQ(renderer.MeasureText("abcd", 20, false).x, 4 * 0.55f * 20);
    // The accented letter takes two bytes in UTF-8 but counts as one character, which makes five
    // and not six.
    EXPECT_FLOAT_EQ(renderer.MeasureText("h\xC3\xA9llo", 10, true).x, 5 * 0.55f * 10);
    EXPECT_FLOAT_EQ(renderer.MeasureText("", 10, false).x, 0);

    renderer.Begin(Color::Black());
    renderer.Draw({.w = 10, .h = 10});
    renderer.DrawText({.text = "x"});
    // A sprite draw and a text draw count alike, one each.
    EXPECT_EQ(renderer.DrawCallsThisFrame(), 2);
    renderer.End();

    std::string error;
    // There are no pixels to save, so the call fails, names the path and leaves no file there.
    EXPECT_FALSE(renderer.SavePng("/tmp/never.png", &error));
    EXPECT_NE(error.find("/tmp/never.png"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists("/tmp/never.png"));
}

TEST(WindowRendererTest, DrawsIntoAWindowAndCannotSave) {
    // The dummy driver lets the test run without a display. At default priority the hint gives way
    // to a driver chosen through the environment.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 120, 80, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        std::string error;
        // Lives in a block of its own so that it is destroyed before the window it draws into, and
        // before the video subsystem is shut down.
        auto renderer = SdlRenderer::CreateForWindow(window, false, &error);
        ASSERT_NE(renderer, nullptr) << error;
        EXPECT_NE(renderer->Raw(), nullptr);
        // A window renderer has no surface of its own to read from, which is also why SavePng must
        // fail below.
        EXPECT_EQ(renderer->Surface(), nullptr);
        EXPECT_EQ(renderer->OutputSize(), (Vec2Int{120, 80}));
        renderer->Resize(10, 10);  // a window renderer follows its window instead
        EXPECT_EQ(renderer->OutputSize(), (Vec2Int{120, 80}));
        renderer->Begin(Color::Black());
        renderer->Draw({.x = 10, .y = 10, .w = 20, .h = 20, .color = Color::Rgba8(255, 0, 0)});
        renderer->DrawText({.text = "ok", .pixelSize = 20, .x = 60, .y = 40});
        renderer->End();
        EXPECT_EQ(renderer->TextRenderCount(), 1);
        EXPECT_FALSE(renderer->SavePng("/tmp/window.png", &error));
        EXPECT_FALSE(error.empty());
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(WindowRendererTest, AResizedWindowDropsTheRastersMadeForItsOldSize) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 120, 80, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        // Made directly, without a library, and declared before the renderer so that it outlives
        // the draws pointing to it.
        const Sprite red("red", kRedSquare, {16, 16});
        std::string error;
        auto renderer = SdlRenderer::CreateForWindow(window, false, &error);
        ASSERT_NE(renderer, nullptr) << error;
        auto frame = [&] {
            renderer->Begin(Color::Black());
            renderer->Draw({.sprite = &red, .w = 40, .h = 40});
            renderer->End();
        };
        frame();
        frame();
        // One raster of 40 by 40 at four bytes a pixel, 6400 bytes, serves both frames.
        EXPECT_EQ(renderer->SpriteTextureBytes(), size_t{40 * 40 * 4});
        SDL_SetWindowSize(window, 60, 40);
        // Begin is where the new window size is noticed: the old raster is gone right after it,
        // before anything is drawn.
        renderer->Begin(Color::Black());
        EXPECT_EQ(renderer->OutputSize(), (Vec2Int{60, 40}));
        EXPECT_EQ(renderer->SpriteTextureBytes(), 0u);
        renderer->End();
        frame();
        // One raster before the resize and one after. The sprite's own size never changed, so the
        // second comes from the dropped texture alone.
        EXPECT_EQ(renderer->SpriteRasterCount(), 2);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace engine
