#include <gtest/gtest.h>

#include "engine/SceneRenderer.h"
#include "engine/Screen.h"
#include "engine/SdlRenderer.h"
#include "support/GameFixture.h"

namespace {

// The game drawn as the window draws it, with the window's raster policy: only the frames that
// the draw-on-demand loop would draw.
struct DrawnAsAWindow {
    GameFixture g;
    std::unique_ptr<engine::SdlRenderer> renderer;
    engine::SceneRenderer scene;
    int drawn = 0;

    DrawnAsAWindow() {
        std::string error;
        renderer = engine::SdlRenderer::CreateSoftware(450, 800, &error);
        EXPECT_NE(renderer, nullptr) << error;
        if (renderer) renderer->SetSteadyFrames(engine::SdlRenderer::WINDOW_STEADY_FRAMES);
    }
    void Draw() {
        scene.Draw(engine::SceneManager::Active(), *renderer);
        ++drawn;
    }
    // One script line (one frame for a touch), then its draw.
    void Line(const std::string& line) {
        ASSERT_EQ(g.Script(line + "\n"), 0) << g.err.str();
        Draw();
    }
    // Frames while the loop would draw them; false if it never rests.
    bool UntilRest() {
        for (int i = 0; i < 1200; ++i) {
            if (!g.runtime->NeedsFrames()) return true;
            g.Frame();
            Draw();
        }
        return false;
    }
};

TEST(WindowDraw, EverySpriteIsCopiedPixelForPixelOnceTheGameRests) {
    DrawnAsAWindow w;
    ASSERT_TRUE(w.renderer);
    ASSERT_TRUE(w.g.RunUntil(GameState::Playing));
    w.Draw();
    ASSERT_TRUE(w.UntilRest());
    EXPECT_EQ(w.renderer->Copies().scaledSprites, 0) << "at the start of play";

    // A piece picked up grows from the tray, is dropped on the board and the tray settles:
    // the placed cells come to a size their sprite had no raster of.
    w.Line("touch-down-tag \"Selection Area 1\"");
    for (int i = 0; i < 20; ++i)
        w.Line("touch-move " + std::to_string(-2 + 0.1 * i) + " 0");
    const int scaledWhileMoving = w.renderer->Copies().scaledSprites;
    w.Line("touch-up");
    ASSERT_TRUE(w.UntilRest());
    EXPECT_EQ(w.renderer->Copies().scaledSprites, 0)
        << "after the drop; " << scaledWhileMoving << " scaled while it moved";
    ASSERT_EQ(w.g.Script("state\n"), 0);
    EXPECT_GT(w.g.LastState()["score"].get<int>(), 0) << "the piece landed";

    // A resize draws one frame, at sizes with no rasters yet: the placed cells and the tray's
    // are one sprite at two sizes, and only the first gets its raster at once.
    const int before = w.drawn;
    engine::Screen::SetSize(540, 960);
    w.renderer->Resize(540, 960);
    w.g.Frame();
    w.Draw();
    EXPECT_GT(w.renderer->Copies().scaledSprites, 0);
    ASSERT_TRUE(w.UntilRest());
    EXPECT_EQ(w.renderer->Copies().scaledSprites, 0) << "after the resize";
    EXPECT_LE(w.drawn - before, engine::SdlRenderer::WINDOW_STEADY_FRAMES)
        << "a few frames, then rest";

    // At rest nothing more is drawn or rasterised.
    const int rasters = w.renderer->SpriteRasterCount();
    w.Draw();
    EXPECT_FALSE(w.g.runtime->NeedsFrames());
    EXPECT_EQ(w.renderer->SpriteRasterCount(), rasters);
}

}  // namespace
