#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "engine/SceneRenderer.h"
#include "engine/SdlRenderer.h"
#include "support/GameFixture.h"

namespace {

// Rows 3 to 5 full but for column 5, and a vertical three to fill it; two singles beside.
const char* const kThreeLines =
    "prefs-set prefs_board_saved_data string {\"grid\":["
    "{\"coordX\":0,\"coordY\":3,\"type\":1},{\"coordX\":1,\"coordY\":3,\"type\":1},"
    "{\"coordX\":2,\"coordY\":3,\"type\":1},{\"coordX\":3,\"coordY\":3,\"type\":1,"
    "\"containStar\":true},{\"coordX\":4,\"coordY\":3,\"type\":1},{\"coordX\":6,\"coordY\":3,"
    "\"type\":1},{\"coordX\":7,\"coordY\":3,\"type\":1},{\"coordX\":8,\"coordY\":3,\"type\":1},"
    "{\"coordX\":9,\"coordY\":3,\"type\":1},{\"coordX\":0,\"coordY\":4,\"type\":1},"
    "{\"coordX\":1,\"coordY\":4,\"type\":1},{\"coordX\":2,\"coordY\":4,\"type\":1},"
    "{\"coordX\":3,\"coordY\":4,\"type\":1},{\"coordX\":4,\"coordY\":4,\"type\":1},"
    "{\"coordX\":6,\"coordY\":4,\"type\":1},{\"coordX\":7,\"coordY\":4,\"type\":1},"
    "{\"coordX\":8,\"coordY\":4,\"type\":1},{\"coordX\":9,\"coordY\":4,\"type\":1},"
    "{\"coordX\":0,\"coordY\":5,\"type\":1},{\"coordX\":1,\"coordY\":5,\"type\":1},"
    "{\"coordX\":2,\"coordY\":5,\"type\":1},{\"coordX\":3,\"coordY\":5,\"type\":1},"
    "{\"coordX\":4,\"coordY\":5,\"type\":1},{\"coordX\":6,\"coordY\":5,\"type\":1},"
    "{\"coordX\":7,\"coordY\":5,\"type\":1},{\"coordX\":8,\"coordY\":5,\"type\":1},"
    "{\"coordX\":9,\"coordY\":5,\"type\":1}]}\n"
    "prefs-set prefs_block_saved_data string {\"blocks\":[{\"id\":\"Line3\",\"type\":1,"
    "\"blockAngle\":90},{\"id\":\"Single\",\"type\":1,\"blockAngle\":0},{\"id\":\"Single\","
    "\"type\":1,\"blockAngle\":0}],\"spawnedCount\":3}\n"
    "prefs-set prefs_chest_collected_stars int 5\n"
    "prefs-set prefs_chest_reward_booster_type int 1\n";

// A piece picked up, carried round the board and let go: the tray's pieces grow, the board
// shows where it would land and what it would clear.
std::string CarriedRound(int slot) {
    std::ostringstream s;
    s << "touch-down-tag \"Selection Area " << slot << "\"\n";
    for (int i = 0; i <= 60; ++i) {
        const double t = i * 6.2832 / 60;
        s << "touch-move " << 2.5 * std::cos(t) << " " << -1 + 2.5 * std::sin(t) << "\n";
    }
    s << "touch-cancel\n";
    return s.str();
}

// The game drawn twice from the same frames: whole every time, and only where a frame differs
// from the one drawn before it, over that one's pixels.
struct DrawnTwice {
    explicit DrawnTwice(bool tutorialDone) : g(450, 800, 1, tutorialDone) {
        std::string error;
        whole = engine::SdlRenderer::CreateSoftware(450, 800, &error);
        partial = engine::SdlRenderer::CreateSoftware(450, 800, &error);
        EXPECT_TRUE(whole && partial) << error;
        if (!whole || !partial) return;
        for (auto* r : {whole.get(), partial.get()})
            r->SetSteadyFrames(engine::SdlRenderer::WINDOW_STEADY_FRAMES);
        partial->SetPartialRedraw(true);
    }

    // Both draws of the frame, and the first pixel where they differ.
    void Draw(const std::string& line) {
        if (failed) return;
        scene.Draw(engine::SceneManager::Active(), *whole);
        scene.Draw(engine::SceneManager::Active(), *partial);
        ++frames;
        for (const engine::PixelRect& area : partial->DrawnAreas())
            drawn += area.Area();
        const SDL_Surface* a = whole->Surface();
        const SDL_Surface* b = partial->Surface();
        for (int y = 0; y < a->h; ++y) {
            const auto* ra = static_cast<const Uint32*>(a->pixels) + y * a->pitch / 4;
            const auto* rb = static_cast<const Uint32*>(b->pixels) + y * b->pitch / 4;
            if (std::memcmp(ra, rb, static_cast<size_t>(a->w) * 4) == 0) continue;
            int x = 0;
            while (ra[x] == rb[x])
                ++x;
            std::ostringstream areas;
            for (const engine::PixelRect& r : partial->DrawnAreas())
                areas << " " << r.w << "x" << r.h << "@" << r.x << "," << r.y;
            ADD_FAILURE() << "frame " << frames << ", after \"" << line.substr(0, 60)
                          << "\": pixel " << x << "," << y << " is " << std::hex << rb[x]
                          << " drawn in part, " << ra[x] << " whole; drawn:" << areas.str();
            failed = true;
            return;
        }
    }

    // Each line, then its frame drawn; a wait drawn at every frame.
    void Play(const std::string& script) {
        std::istringstream in(script);
        std::string line;
        while (!failed && std::getline(in, line)) {
            if (line.rfind("seconds ", 0) == 0) {
                const int n = static_cast<int>(std::lround(std::stod(line.substr(8)) * 60));
                for (int i = 0; i < n; ++i)
                    Step("frames 1");
            } else if (line.rfind("until-state ", 0) == 0) {
                for (int i = 0; i < 1800 && g.game().state() != GameState::Playing; ++i)
                    Step("frames 1");
            } else {
                Step(line);
            }
        }
    }
    void Step(const std::string& line) {
        ASSERT_EQ(g.Script(line + "\n"), 0) << line << ": " << g.err.str();
        Draw(line);
    }
    // Of the whole output, each frame, on average.
    double DrawnShare() const { return static_cast<double>(drawn) / (450.0 * 800.0 * frames); }

    GameFixture g;
    std::unique_ptr<engine::SdlRenderer> whole, partial;
    engine::SceneRenderer scene;
    int frames = 0;
    int64_t drawn = 0;
    bool failed = false;
};

// Every kind of drawing the game does: pieces grown, carried, turned and dropped, lines cleared
// with their particles and praise, a star's and a booster's flights, the chest, the pause popup
// over its shade, the quit panel, and the tutorial's hand over its dark layer.
TEST(PartialRedraw, DrawingOnlyWhatChangedGivesTheSamePixelsAsDrawingEverything) {
    struct Case {
        const char* name;
        bool tutorialDone;
        std::string script;
    };
    const Case cases[] = {
        {"play and menus", true,
         std::string(kThreeLines) + "until-state Playing\nseconds 0.5\n" + CarriedRound(1) +
             "seconds 0.5\ndrag 0 5 5\nseconds 3\nclick PauseButton\nseconds 0.3\n"
             "click PauseSoundButton\nclick PauseResumeButton\nseconds 0.3\nkey Escape\n"
             "seconds 0.75\nclick QuitRateButton\nseconds 0.3\nclick RemindLaterButton\n"
             "seconds 0.3\n"},
        {"boosters", true,
         std::string(kThreeLines) + "until-state Playing\nseconds 0.5\ndrag 0 5 5\nseconds 7\n"
                                    "press-tag \"Use Rotate\"\nseconds 1\n"
                                    "press-tag \"Use Switch\"\nseconds 1\n"},
        {"tutorial", false, "until-state Playing\nseconds 1.5\ndrag 1 4 4\nseconds 1.5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnTwice d(c.tutorialDone);
        ASSERT_TRUE(d.whole && d.partial);
        d.Play(c.script);
        EXPECT_FALSE(d.failed);
        EXPECT_GT(d.frames, 100);
    }
}

// A piece carried over the board redraws the piece and the cells it passes, not the screen.
TEST(PartialRedraw, ACarriedPieceRedrawsAFractionOfTheScreen) {
    DrawnTwice d(true);
    ASSERT_TRUE(d.whole && d.partial);
    d.Play(std::string(kThreeLines) + "until-state Playing\nseconds 1\n");
    d.frames = 0;
    d.drawn = 0;
    d.Play(CarriedRound(3));
    EXPECT_FALSE(d.failed);
    EXPECT_LT(d.DrawnShare(), 0.25);
    // A frame like the last draws nothing.
    d.Play("seconds 1\n");
    d.Step("frames 1");
    EXPECT_TRUE(d.partial->DrawnAreas().empty());
}

}  // namespace
