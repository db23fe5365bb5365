// Every screen's frame lies inside the screen, on phones taller than 16:9 as on wide desktops.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SpriteRenderer.h"
#include "foundation/SceneNames.h"
#include "support/GameFixture.h"

namespace {

// Walks depth first and tests a node before its children, so the first match in child order wins
// and the root itself can be the answer. Returns null when nothing below has that name. The
// pointer refers to a node the tree still owns.
const engine::Node* FindUnder(const engine::Node& node, std::string_view name) {
    if (node.Name() == name) return &node;
    for (const auto& child : node.Children())
        if (const engine::Node* found = FindUnder(*child, name)) return found;
    return nullptr;
}

// One window size in pixels, the parameter each test below runs with.
struct Size {
    int width, height;
};

// gtest finds this through the namespace of Size and uses it in failure messages, which then read
// 450x800 instead of raw bytes.
void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

class FitsTheScreen : public ::testing::TestWithParam<Size> {
protected:
    // Half a pixel for rounding.
    void ExpectInside(engine::Vec2 p, const std::string& what) {
        const Size s = GetParam();
        // Both ends count as inside: a 450 px wide screen takes x from -0.5 to 450.5.
        EXPECT_TRUE(p.x >= -0.5f && p.x <= s.width + 0.5f && p.y >= -0.5f && p.y <= s.height + 0.5f)
            << what << " reaches (" << p.x << ", " << p.y << ")";
    }
    // Looks up the canvas first and the name only below it, so a node of the same name on another
    // screen can't be measured by mistake. A failed ASSERT leaves just this helper, and the
    // calling test goes on to its next rectangle.
    void ExpectRectInside(const engine::Node& root, const engine::Camera& camera,
                          std::string_view canvas, std::string_view name) {
        const engine::Node* holder = FindUnder(root, canvas);
        ASSERT_NE(holder, nullptr) << canvas;
        const engine::Node* n = FindUnder(*holder, name);
        ASSERT_NE(n, nullptr) << name;
        const auto* rect = n->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr) << name;
        const engine::Affine2D toWorld = rect->ToCanvasOutput();
        const engine::Vec2 lo = rect->LocalMin(), hi = rect->LocalMax();
        // LocalMin and LocalMax are two opposite corners, and the other two mix their coordinates.
        // Testing all four also holds for a rectangle that is turned on its way to the canvas
        // output.
        for (engine::Vec2 corner : {lo, hi, engine::Vec2{lo.x, hi.y}, engine::Vec2{hi.x, lo.y}}) {
            const engine::Vec2 w = toWorld.Apply(corner);
            ExpectInside(camera.WorldToScreenPoint({w.x, w.y, 0}),
                         std::string(canvas) + "/" + std::string(name));
        }
    }
};

TEST_P(FitsTheScreen, HeaderEndScreensAndTrayLieInsideTheScreen) {
    GameFixture g(GetParam().width, GetParam().height);
    g.Frames(2);
    const engine::Node& root = engine::SceneManager::Active()->Root();
    const engine::Camera& camera = *g.game().m_Camera;
    ExpectRectInside(root, camera, "HeaderCanvas", "Header");
    ExpectRectInside(root, camera, "HeaderCanvas", NodeNames::PAUSE_BUTTON);
    ExpectRectInside(root, camera, "GameOverCanvas", "Panel");
    ExpectRectInside(root, camera, "GameOverCanvas", "Ribbon");
    ExpectRectInside(root, camera, "HighscoreCanvas", "Title");
    ExpectRectInside(root, camera, "HighscoreCanvas", "CupContainer");
    ExpectRectInside(root, camera, "ContinueCanvas", "Contents");
    const engine::Node* tray = FindUnder(root, "TrayPanel");
    ASSERT_NE(tray, nullptr);
    const auto* sprite = tray->GetComponent<engine::SpriteRenderer>();
    const engine::Vec3 c = tray->Position();
    // The panel's art stops 16 of its 720 px short of each side.
    const engine::Vec2 half{sprite->size.x / 2 * 688 / 720, sprite->size.y / 2};
    // The signs give the four corners around the centre c. In half, 688 is 720 less 16 on both
    // sides; the float size comes first in that product, because 688 / 720 alone would be an
    // integer division giving 0.
    for (float sx : {-1.f, 1.f})
        for (float sy : {-1.f, 1.f})
            ExpectInside(camera.WorldToScreenPoint({c.x + sx * half.x, c.y + sy * half.y, 0}),
                         "the tray");
}

// The house banner along the bottom leaves the play area clear: its top stays under the tray's
// bottom rim.
TEST_P(FitsTheScreen, TheBannerLeavesTheTrayClear) {
    GameFixture g(GetParam().width, GetParam().height);
    // The banner is made ready before play starts, and one more second runs before anything is
    // measured.
    ASSERT_EQ(g.Script("ads banner ready\nprefs-set prefs_shown_tutorial int 1\n"
                       "until-state Playing\nseconds 1\n"),
              0)
        << g.err.str();
    const engine::Node& root = engine::SceneManager::Active()->Root();
    const engine::Node* banner = FindUnder(root, "AdBanner");
    ASSERT_NE(banner, nullptr);
    // Guards the comparison below: the strip of a banner that never came up could be measured too,
    // and the test would prove nothing.
    ASSERT_TRUE(banner->GetComponent<engine::Canvas>()->enabled) << "the banner is up";
    const engine::Node* strip = FindUnder(*banner, "Strip");
    ASSERT_NE(strip, nullptr);
    const auto* rect = strip->GetComponent<engine::RectTransform>();
    // Taken as screen pixels as it stands, without the camera that the tray's rim goes through
    // below.
    const float bannerTop = rect->ToCanvasOutput().Apply(rect->LocalMax()).y;

    const engine::Node* tray = FindUnder(root, "TrayPanel");
    ASSERT_NE(tray, nullptr);
    const auto* sprite = tray->GetComponent<engine::SpriteRenderer>();
    // The panel's art ends 8 of its 230 px above the bottom of its box.
    const float rim = tray->Position().y - sprite->size.y * (0.5f - 8.f / 230);
    // Screen y grows upwards here, so clear means bannerTop is at most trayBottom. With a sprite
    // 230 units high, the rim lies 115 - 8 = 107 units below the tray's centre. Only y is read, so
    // x can be 0.
    const float trayBottom = g.game().m_Camera->WorldToScreenPoint({0, rim, 0}).y;
    EXPECT_LE(bannerTop, trayBottom)
        << "the banner covers " << bannerTop - trayBottom << " px of the tray";
}

// Tall, square and wide windows, with both tests run on each size.
INSTANTIATE_TEST_SUITE_P(Sizes, FitsTheScreen,
                         ::testing::Values(Size{450, 800}, Size{540, 1170}, Size{1080, 2400},
                                           Size{1080, 2340}, Size{450, 1000}, Size{720, 1280},
                                           Size{1280, 720}, Size{1920, 1080}, Size{800, 800},
                                           Size{270, 480}, Size{1000, 1800}, Size{520, 1000},
                                           Size{720, 1440}),
                         [](const auto& info) {
                             // gtest wants test names unique and made of letters, digits or
                             // underscores, hence the x between the numbers; listing the same size
                             // twice would clash.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
