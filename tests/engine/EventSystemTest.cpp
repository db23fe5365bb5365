/*
 * Checks which node takes a touch at a point, and how a button's held look follows a finger. The
 * fixture builds a menu canvas and a higher one, with both covers switched off, and the tests then
 * switch on the covers they need. Hit tests are asked straight of static EventSystem calls. The
 * held look needs an EventSystem component, stepped by hand after the input.
 */
#include "engine/EventSystem.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Screen.h"

namespace {

using namespace engine;

// A button with a label on one canvas, and what may lie over it: a sticker later in the same
// canvas, and a full-screen shadow on a canvas sorted above.
struct EventSystemTest : ::testing::Test {
    // The covers end up disabled, so a test starts with nothing over the button. The label stays
    // enabled in every test: as a child of the button it must not count as a cover.
    EventSystemTest() {
        Screen::SetSize(720, 1280);
        Node& menu = AddCanvas("Menu", 0);
        Node& b = AddRect(menu, "Button", {100, 100});
        b.AddComponent<Image>();
        button = &b.AddComponent<Button>();
        AddRect(b, "Label", {60, 30}).AddComponent<Image>();
        sticker = &AddRect(menu, "Sticker", {40, 40}).AddComponent<Image>();
        sticker->enabled = false;
        Node& fade = AddCanvas("Fade", 10);
        group = &fade.AddComponent<CanvasGroup>();
        Node& s = fade.AddChild("Shadow");
        s.AddComponent<RectTransform>().Stretch();
        shadow = &s.AddComponent<Image>();
        shadow->enabled = false;
    }
    ~EventSystemTest() override { Screen::SetSize(oldWidth, oldHeight); }
    Node& AddCanvas(const char* name, int order) {
        Node& n = root->AddChild(name);
        n.AddComponent<Canvas>().sortingOrder = order;
        n.AddComponent<RectTransform>();
        return n;
    }
    static Node& AddRect(Node& parent, const char* name, Vec2 size) {
        Node& n = parent.AddChild(name);
        n.AddComponent<RectTransform>().sizeDelta = size;
        return n;
    }

    // Members are initialised before the constructor's body runs, so these hold the screen size
    // from before SetSize. The destructor puts that size back for the tests that follow.
    const int oldWidth = Screen::Width(), oldHeight = Screen::Height();
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("Test");
    // Takes its value from scene, so it must stay declared after it.
    Node* root = &scene->Root();
    Button* button = nullptr;
    Image* sticker = nullptr;
    Image* shadow = nullptr;
    CanvasGroup* group = nullptr;
    // Half of the 720 by 1280 set in the constructor: 720 / 2 = 360 and 1280 / 2 = 640.
    const Vec2 centre{360, 640};
};

TEST_F(EventSystemTest, CoverAtNamesWhatTakesTheTouchInsteadOfTheButton) {
    struct Case {
        const char* name;
        bool sticker, shadow, shadowTakesTouches;
        const char* cover;  // null: the touch reaches the button
    };
    // The cases share one scene, so each sets every flag again and leaves nothing to the next. The
    // fourth has both covers on and expects the shadow, because sorting order 10 beats a later
    // place in the canvas of order 0.
    for (const Case& c : {
             Case{"nothing over it; its own label is a part of it", false, false, true, nullptr},
             Case{"a later sibling", true, false, true, "Sticker"},
             Case{"a canvas sorted above", false, true, true, "Shadow"},
             Case{"the canvas above over the sibling", true, true, true, "Shadow"},
             Case{"a shadow whose group lets touches through", false, true, false, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        sticker->enabled = c.sticker;
        shadow->enabled = c.shadow;
        group->blocksRaycasts = c.shadowTakesTouches;
        const Node* cover = EventSystem::CoverAt(*button, centre);
        if (c.cover) {
            ASSERT_NE(cover, nullptr);
            EXPECT_EQ(cover->Name(), c.cover);
            EXPECT_EQ(EventSystem::ButtonAt(*scene, centre), nullptr) << "a cover takes the press";
        } else {
            EXPECT_EQ(cover, nullptr);
            EXPECT_EQ(EventSystem::ButtonAt(*scene, centre), button);
        }
    }
}

TEST_F(EventSystemTest, CoverAtAPointOffTheButtonIsWhateverIsThere) {
    shadow->enabled = true;
    EXPECT_EQ(EventSystem::CoverAt(*button, {10, 10}), &shadow->GetNode());
    shadow->enabled = false;
    EXPECT_EQ(EventSystem::CoverAt(*button, {10, 10}), nullptr);
}

}  // namespace

namespace {

TEST_F(EventSystemTest, AHeldButtonLooksPressedUntilTheFingerSlidesOffOrLifts) {
    auto& events = root->AddChild("Events").AddComponent<EventSystem>();
    scene->SetEventSystemEnabled(true);
    Input& input = scene->Input();
    int clicks = 0;
    button->onClick = [&clicks] { ++clicks; };
    // BeginFrame has to come first: it applies the queued finger events that Update then reads.
    auto frame = [&events, &input] {
        input.BeginFrame();
        events.Update();
    };
    input.FingerDown(1, centre);
    frame();
    EXPECT_TRUE(button->held);
    frame();
    EXPECT_TRUE(button->held) << "held still";
    input.FingerMove(1, {10, 10});
    frame();
    EXPECT_FALSE(button->held) << "slid off";
    input.FingerMove(1, centre);
    frame();
    EXPECT_TRUE(button->held) << "slid back on";
    // The finger slid off and back before lifting, and that still makes exactly one click.
    input.FingerUp(1, centre);
    frame();
    EXPECT_FALSE(button->held);
    EXPECT_EQ(clicks, 1) << "the look changes nothing of the click";
}

}  // namespace
