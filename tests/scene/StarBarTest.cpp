// The star bar's fill stays inside its frame: around the frame's rounded ends, the screen shows
// the same pixels however far the bar is filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boosters/BoosterController.h"
#include "boosters/StarProgress.h"
#include "engine/Camera.h"
#include "engine/Node.h"
#include "engine/SceneRenderer.h"
#include "engine/SdlRenderer.h"
#include "engine/SpriteRenderer.h"
#include "support/GameFixture.h"

namespace {

// The window and the software surface are both made at this size, so one pixel of the surface is
// one pixel of the game's screen.
struct Size {
    int width, height;
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

class StarBarFill : public ::testing::TestWithParam<Size> {};

TEST_P(StarBarFill, NeverShowsOutsideTheFramesRoundedEnds) {
    const Size size = GetParam();
    GameFixture g(size.width, size.height);
    ASSERT_TRUE(g.RunUntil(GameState::Playing));
    g.Frames(60);  // the fade over the start gone
    std::string error;
    // Draws into memory, so the pixels can be read back and compared without a window.
    auto renderer = engine::SdlRenderer::CreateSoftware(size.width, size.height, &error);
    ASSERT_TRUE(renderer) << error;
    engine::SceneRenderer scene;
    StarProgress& bar = *g.game().pBoosterController().starProgress();
    const engine::Node* frameNode = bar.GetNode().FindDeep("Frame");
    ASSERT_NE(frameNode, nullptr);
    const auto& frame = *frameNode->GetComponent<engine::SpriteRenderer>();
    const engine::Camera& camera = *g.game().m_Camera;
    const float unit = camera.PixelsPerUnit();

    // The frame is a pill: its ends are half circles as tall as the frame.
    const engine::Vec3 left = frameNode->Position();
    // The frame's own size is unscaled, so the scale of the bar's parent is applied by hand. A
    // scale added to another node between them would have to be multiplied in here too.
    const float scale = bar.GetNode().Parent()->localScale.x;
    const float radius = frame.size.y * scale / 2;
    const float length = frame.size.x * scale;
    // Measures the distance to the line between the centres of the two half circles. With left.x
    // 0, length 4 and radius 0.2, a point at x 4.1 on the middle line is clamped to 3.8; its
    // distance of 0.3 puts it outside. The half pixel added to the radius leaves out the blended
    // edge. The frame must be at least as long as it is tall, or the clamp bounds would cross.
    auto outsideTheFrame = [&](engine::Vec2 p) {
        const float cx = std::clamp(p.x, left.x + radius, left.x + length - radius);
        return std::hypot(p.x - cx, p.y - left.y) > radius + 0.5f / unit;
    };

    // Draws the scene at the given progress without running a frame in between, so nothing but the
    // bar has moved from one picture to the next. The pixels are copied out because the next draw
    // reuses the same surface.
    auto drawn = [&](float progress) {
        bar.UpdateProgress(progress);
        scene.Draw(engine::SceneManager::Active(), *renderer);
        const SDL_Surface* s = renderer->Surface();
        std::vector<Uint32> pixels(static_cast<size_t>(s->w * s->h));
        // Copied row by row, since the pitch is in bytes and may be longer than the visible row.
        // Dividing by 4 turns it into a step of 32-bit pixels.
        for (int y = 0; y < s->h; ++y)
            std::copy_n(static_cast<const Uint32*>(s->pixels) + y * s->pitch / 4, s->w,
                        pixels.begin() + y * s->w);
        return pixels;
    };
    // The empty bar is the reference: whatever else is drawn around the ends is in both pictures
    // and cancels out.
    const auto empty = drawn(0);
    for (float progress : {1.f / 6, 3.f / 6, 1.f}) {
        const auto filled = drawn(progress);
        // Read after the draw, because the star moves with the progress just set.
        const engine::Vec2 star = bar.currentStarPosition().xy();
        int strays = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                // Takes the centre of the pixel and flips y, as surface rows count from the top
                // and screen points from the bottom. At height 800, row 0 becomes 799.5 and row
                // 799 becomes 0.5.
                const engine::Vec3 w = camera.ScreenToWorldPoint(
                    {x + 0.5f, static_cast<float>(size.height - y) - 0.5f, 0});
                // Only round the bar's ends, away from the star that rides on the fill.
                if (std::abs(w.y - left.y) > radius || w.x > left.x + length + radius ||
                    w.x < left.x - radius || !outsideTheFrame(w.xy()) ||
                    std::abs(w.x - star.x) < 0.45f)
                    continue;
                const size_t i = static_cast<size_t>(y * size.width + x);
                // Adds one for each pixel that differs, so a leak is reported as a single count
                // per progress and not as a failure per pixel.
                strays += filled[i] != empty[i];
            }
        EXPECT_EQ(strays, 0) << "at " << progress;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StarBarFill,
                         ::testing::Values(Size{450, 800}, Size{540, 1170}, Size{1280, 720}),
                         [](const auto& info) {
                             // Gives names such as 450x800, which are valid because they hold only
                             // digits and a letter.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
