#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "blocks/BlockAngle.h"
#include "board/GridElementType.h"
#include "engine/Math.h"
#include "foundation/BaseBehaviour.h"
#include "rules/GridCoordinate.h"
#include "rules/TraySave.h"

namespace engine {
class Node;
class SpriteRenderer;
}  // namespace engine

// One tray piece: a pooled object whose sprite children are its cells. It follows the finger,
// flies home or onto the board, turns by quarters and writes itself into the tray save.
class Block : public BaseBehaviour {
public:
    // Sizes and draw orders of a piece's life.
    static constexpr float TRAY_SCALE = 0.5f;
    static constexpr float HELD_CHILD_SCALE = 0.9f;
    static constexpr float DRAGGED_CHILD_SCALE = 0.85f;
    static constexpr int CONFIGURED_ORDER = 15;
    static constexpr int HELD_ORDER = 36;
    static constexpr int RELEASED_ORDER = 35;
    // The piece rides this far above the finger so the finger never hides it.
    static constexpr float FINGER_OFFSET_Y = 3.5f;
    // A mouse hides nothing: the piece floats one cell above the pointer.
    static constexpr float MOUSE_OFFSET_Y = 1.f;
    static constexpr float MOVE_THRESHOLD = 0.2f;
    static constexpr float SNAP_BACK_SQR_DISTANCE = 0.4f;
    static constexpr float PLACED_SQR_DISTANCE = 0.05f;
    static constexpr float REFUSED_SHAKE_DURATION = 0.15f;

    struct BlockRect {
        engine::Vec2 position;  // the centre
        engine::Vec2 size;
    };

    // Set by the template that makes the piece; left empty for a piece without a game. The game
    // greys or restores the tray after a turn, and shows where the piece would land as its
    // preview moves.
    std::function<void()> m_OnRotated;
    std::function<void(Block& block)> m_OnPreviewMoved;
    std::string m_BreakEffectTemplate;

    void Configure(BlockAngle targetAngle, const std::vector<GridCoordinate>& starCoords);
    void ConfigureType(const GridElementTypeData& typeData);
    void ConfigureOriginalPosition(engine::Vec3 localPos);
    void Rotate(BlockAngle angle, bool withAnimation);
    void Rotate90Degree();
    void TurnRotateMode(bool enable);
    void RevertOriginalRotation();
    // `lift`: how far above the finger or the pointer the piece floats while held.
    void HandleSelected(engine::Vec3 worldPos, float lift = FINGER_OFFSET_Y);
    void HandleMoving(engine::Vec3 worldPos);
    void HandleRelease();
    void MoveBack();
    // A refused drop: a short shake where it was let go, then the same flight home.
    void RefuseThenMoveBack();
    // Over the board where it cannot land: a faint red tint says so.
    void ShowRefused(bool refused);
    void PlaceBlock(engine::Vec3 targetPos, std::function<void()> onPlacedBlock);
    void UnhighlightAllElements();
    void ScaleWithChildren(float blockScale, float childScale, float duration,
                           std::function<void()> onComplete = nullptr);
    void Activate();
    void Deactivate();
    void Break();
    void Reset();
    rules::SavedPiece Saved() const;
    nlohmann::ordered_json ToJSON() const;

    static engine::Vec2 GetChildLocalPositionByAngle(BlockAngle a, BlockAngle b,
                                                     engine::Vec2 localPosition);
    // Authoring aids for the shape templates.
    void CalculateBlockRect();
    void CalculateChildrenPositions();

    void LateUpdate() override;

    const std::string& Id() const { return m_Id; }
    void SetId(std::string id) { m_Id = std::move(id); }
    const std::vector<engine::Node*>& elements() const { return m_ElementTransforms; }
    const std::vector<engine::SpriteRenderer*>& elementRenderers() const {
        return m_ElementRenderers;
    }
    BlockAngle blockAngle() const { return m_Angle; }
    const std::vector<GridCoordinate>& relativeGridCoordinates() const {
        return m_RelativeGridCoordinates;
    }
    const std::vector<GridCoordinate>& starCoordinates() const { return m_StarCoordinates; }
    const GridElementTypeData& typeData() const { return m_TypeData; }
    // Whether the cell at this index of elements() carries a star.
    bool IsStarCell(size_t index) const;
    BlockRect blockRect() const { return m_BlockRect; }
    engine::Vec3 originalPosition() const { return m_OriginalPosition; }
    engine::Vec3 targetPosition() const { return m_TargetPosition; }
    bool isRotateMode() const { return m_IsRotateMode; }
    bool shouldMove() const { return m_ShouldMove; }
    bool shouldMoveBack() const { return m_ShouldMoveBack; }
    bool shouldBePlaced() const { return m_ShouldBePlaced; }
    bool handMoving() const { return m_HandMoving; }
    // Under the finger and following it: not let go, not flying home or onto the board.
    bool held() const {
        return m_ShouldMove && !m_HandReleased && !m_ShouldMoveBack && !m_ShouldBePlaced;
    }
    // False while greyed out as fitting nowhere.
    bool active() const { return m_Active; }
    bool refused() const { return m_Refused; }

private:
    // Where the piece stood, how large and how turned, when the preview was last asked for.
    struct Pose {
        engine::Vec3 position;
        engine::Vec3 scale;
        float rotation = 0;
        bool operator==(const Pose&) const = default;
    };

    void FollowPreview();
    void TurnChildren(BlockAngle angle);
    void SetSortingOrder(int order);
    void AnimateColor(engine::Color color, float duration = 0.5f);

    std::function<void()> m_OnPlacedBlock;
    std::vector<engine::SpriteRenderer*> m_ElementRenderers;
    std::vector<engine::Node*> m_ElementTransforms;
    std::string m_Id;
    BlockAngle m_Angle = BlockAngle::ANGLE_0;
    BlockAngle m_OriginalAngle = BlockAngle::ANGLE_0;
    std::vector<GridCoordinate> m_RelativeGridCoordinates;
    GridElementTypeData m_TypeData;
    BlockRect m_BlockRect;
    engine::Vec3 m_OriginalPosition;
    bool m_HandMoving = false;
    bool m_ShouldMove = false;
    bool m_HandReleased = false;
    bool m_ShouldMoveBack = false;
    bool m_ShouldBePlaced = false;
    engine::Vec3 m_LastTargetPosition;
    engine::Vec3 m_TargetPosition;
    bool m_IsRotateMode = false;
    std::vector<GridCoordinate> m_StarCoordinates;

    bool m_Active = true;
    bool m_Refused = false;
    // The refused drop's shake: time left, and where it shakes about.
    float m_Lift = FINGER_OFFSET_Y;
    float m_ShakeLeft = 0;
    engine::Vec3 m_ShakeOrigin;
    std::vector<bool> m_StarMarks;  // Rotate's scratch list, reused
    Pose m_PreviewedPose;
    bool m_HasPreviewedPose = false;
    // A newer animation of the same kind takes over from an older one still running, so the
    // piece ends at the size, turn and colour asked for last. Older ones still call back.
    uint32_t m_ScaleGeneration = 0;
    uint32_t m_RotateGeneration = 0;
    uint32_t m_ColorGeneration = 0;
    // The colour the cells show or are fading to; asking for it again starts nothing.
    engine::Color m_ColorTarget = engine::Color::White();
    bool m_HasColorTarget = false;
};
