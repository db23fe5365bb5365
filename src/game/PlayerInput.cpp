#include "game/PlayerInput.h"

#include <string_view>

#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "foundation/SceneNames.h"
#include "game/GameManager.h"
#include "screens/BasePopup.h"
#include "screens/GUIContinue.h"
#include "screens/GUIQuit.h"

using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

namespace {

// Whether an open popup, the quit panel or the continue offer takes a touch at this point: its
// shade covers play, and only its own buttons answer, through the UI. The booster row's "+"
// boxes reach up under the continue offer's buttons.
bool PopupTakes(const engine::Scene& scene, Vec2 screen) {
    for (const engine::Node* n = engine::EventSystem::Raycast(scene, screen); n; n = n->Parent())
        if (n->GetComponent<BasePopup>() || n->GetComponent<GUIQuit>() ||
            n->GetComponent<GUIContinue>())
            return true;
    return false;
}

}  // namespace

void PlayerInput::Configure() {
    if (engine::Scene* scene = GetNode().GetScene()) scene->Input().SetMultiTouchEnabled(false);
    m_CanTouch = true;
}

void PlayerInput::EnableEventSystem(bool enable) {
    if (engine::Scene* scene = GetNode().GetScene()) scene->SetEventSystemEnabled(enable);
}

Vec3 PlayerInput::ToWorld(Vec2 screen) const {
    const engine::Camera* cam = m_MainCamera ? m_MainCamera : engine::Camera::MainOf(GetNode());
    const Vec3 w = cam ? cam->ScreenToWorldPoint({screen.x, screen.y, 0}) : Vec3{};
    return {w.x, w.y, 0};
}

void PlayerInput::Update() {
    if (!m_CanTouch) return;
    const engine::Input& input = engine::Input::Of(GetNode());
    if (input.TouchCount() == 1) {
        const engine::Touch touch = input.GetTouch(0);
        if (m_CurrentTouchState == FingerTouchState::RELEASED) m_CurrentFingerId = touch.fingerId;
        if (touch.fingerId == m_CurrentFingerId) {
            if (touch.phase == TouchPhase::Began) {
                m_CurrentTouchState = FingerTouchState::PRESSED;
                HandlePressed(touch.position, touch.mouse);
            }
            if (touch.phase == TouchPhase::Moved) {
                m_CurrentTouchState = FingerTouchState::HOLD;
                HandleMove(touch.position);
            }
            if (touch.phase == TouchPhase::Ended) {
                m_CurrentTouchState = FingerTouchState::RELEASED;
                HandleRelease(touch.position);
            }
            return;
        }
    }
    if (m_CurrentTouchState != FingerTouchState::RELEASED) {
        m_CurrentTouchState = FingerTouchState::RELEASED;
        m_HasSelected = false;
        EnableEventSystem(true);
        // The last slot ever selected, even when this touch pressed a control.
        if (m_SelectedIndex >= 0 && m_Game) m_Game->UnselectBlock(m_SelectedIndex, {}, true);
    }
}

void PlayerInput::HandlePressed(Vec2 screen, bool mouse) {
    const engine::Scene* scene = GetNode().GetScene();
    if (!scene || PopupTakes(*scene, screen)) return;
    const Vec3 world = ToWorld(screen);
    const engine::BoxCollider2D* hit = engine::BoxCollider2D::OverlapPoint(scene, world.xy());
    if (!hit || !m_Game) return;
    const std::string_view tag = hit->GetNode().Tag();
    GameManager& gm = *m_Game;
    if (const int slot = Tags::SelectionSlot(tag); slot >= 0) {
        m_SelectedIndex = slot;
        m_HasSelected = true;
        gm.SelectBlock(m_SelectedIndex, world, mouse);
    } else if (tag == Tags::USE_ROTATE) {
        gm.SelectBoosterRotate();
    } else if (tag == Tags::BUY_ROTATE) {
        gm.ShowRotateRewardedVideoPopup();
    } else if (tag == Tags::BUY_SWITCH) {
        gm.ShowSwitchRewardedVideoPopup();
    } else if (tag == Tags::BUY_BOMB) {
        gm.ShowBombRewardedVideoPopup();
    } else if (tag == Tags::USE_SWITCH) {
        gm.SelectBoosterSwitch();
    } else if (tag == Tags::USE_BOMB) {
        gm.SelectBoosterBomb();
    } else if (tag == Tags::CHEST) {
        gm.OnChestPressed();
    }
    // A press on anything with a collider keeps the finger away from the UI until it lifts.
    EnableEventSystem(false);
}

void PlayerInput::HandleMove(Vec2 screen) {
    if (m_HasSelected && m_Game) m_Game->MoveBlock(m_SelectedIndex, ToWorld(screen));
}

void PlayerInput::HandleRelease(Vec2 screen) {
    if (m_HasSelected) {
        // A screen that opened over the drag hides where the piece would land: it goes home.
        const engine::Scene* scene = GetNode().GetScene();
        if (m_Game)
            m_Game->UnselectBlock(m_SelectedIndex, ToWorld(screen),
                                  scene && PopupTakes(*scene, screen));
        m_HasSelected = false;
    }
    EnableEventSystem(true);
}
