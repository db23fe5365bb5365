#include "blocks/Block.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "blocks/FollowTarget.h"
#include "board/BreakBlockAnimation.h"

#include "engine/Node.h"
#include "engine/Pool.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "rules/TraySave.h"

using engine::Color;
using engine::Node;
using engine::SpriteRenderer;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr Color kGreyedColor{0.7f, 0.7f, 0.7f, 1};
constexpr Color kRefusedColor{1, 0.74f, 0.68f, 1};
// The refused drop's shake: how far to each side, and how many times a second.
constexpr float kShakeAmplitude = 0.12f;
constexpr float kShakeRate = 20;

// Cells sit on a whole-unit lattice, so the difference is whole; truncation only drops noise.
GridCoordinate OffsetFrom(Vec3 position, Vec3 first) {
    return {static_cast<int32_t>(position.x - first.x), static_cast<int32_t>(position.y - first.y)};
}

BlockAngle NextQuarter(BlockAngle angle) {
    return static_cast<BlockAngle>((static_cast<int32_t>(angle) + 90) % 360);
}

}  // namespace

void Block::Configure(BlockAngle targetAngle, const std::vector<GridCoordinate>& starCoords) {
    m_ElementRenderers.clear();
    m_ElementTransforms.clear();
    m_RelativeGridCoordinates.clear();
    m_StarCoordinates = starCoords;
    // The children keep the turn they show, so a pooled piece is turned from its last angle.
    const int32_t turn = TurnBetween(m_Angle, targetAngle);
    for (const auto& child : GetNode().Children()) {
        auto* renderer = child->GetComponent<SpriteRenderer>();
        if (!renderer) continue;
        child->localScale = Vec3::One();
        const Vec2 p = TurnPosition(child->localPosition.xy(), turn);
        child->localPosition = Vec3(p.x, p.y, 0);
        m_ElementTransforms.push_back(child.get());
        m_ElementRenderers.push_back(renderer);
        renderer->sortingOrder = CONFIGURED_ORDER;
        m_RelativeGridCoordinates.push_back(
            OffsetFrom(child->localPosition, m_ElementTransforms.front()->localPosition));
    }
    m_Angle = targetAngle;
    CalculateBlockRect();
}

bool Block::IsStarCell(size_t index) const {
    for (const auto& star : m_StarCoordinates)
        if (star.Compare(m_RelativeGridCoordinates[index])) return true;
    return false;
}

void Block::ConfigureType(const GridElementTypeData& typeData) {
    m_TypeData = typeData;
    ++m_ColorGeneration;  // a greying still under way must not undo the white
    m_ColorTarget = Color::White();
    m_HasColorTarget = true;
    m_Active = true;
    for (size_t i = 0; i < m_ElementRenderers.size(); ++i) {
        m_ElementRenderers[i]->sprite = IsStarCell(i) ? m_TypeData.iconWithStar : m_TypeData.icon;
        m_ElementRenderers[i]->color = Color::White();
    }
}

void Block::UnhighlightAllElements() {
    for (size_t i = 0; i < m_ElementRenderers.size(); ++i)
        m_ElementRenderers[i]->sprite = IsStarCell(i) ? m_TypeData.iconWithStar : m_TypeData.icon;
}

void Block::ConfigureOriginalPosition(Vec3 localPos) {
    GetNode().localPosition = localPos;
    m_OriginalPosition = GetNode().Position();
}

void Block::Rotate(BlockAngle angle, bool withAnimation) {
    m_StarMarks.assign(m_ElementTransforms.size(), false);
    for (size_t i = 0; i < m_ElementTransforms.size(); ++i)
        m_StarMarks[i] = IsStarCell(i);
    m_RelativeGridCoordinates.clear();
    m_StarCoordinates.clear();
    const int32_t turn = TurnBetween(m_Angle, angle);
    for (size_t i = 0; i < m_ElementTransforms.size(); ++i) {
        Node* child = m_ElementTransforms[i];
        const Vec2 p = TurnPosition(child->localPosition.xy(), turn);
        child->localPosition = Vec3(p.x, p.y, 0);
        const GridCoordinate c =
            OffsetFrom(child->localPosition, m_ElementTransforms.front()->localPosition);
        m_RelativeGridCoordinates.push_back(c);
        // Stars ride on their cells through the turn.
        if (m_StarMarks[i]) m_StarCoordinates.push_back(c);
    }
    m_Angle = angle;
    CalculateBlockRect();

    if (withAnimation) {
        // The cells already stand turned; swinging the piece back from a quarter the other way
        // shows it turning clockwise into place.
        Node* node = NodePtr();
        node->localRotation = 90;
        const uint32_t generation = ++m_RotateGeneration;
        engine::TweenManager::Of(GetNode())
            .To<float>([node] { return node->localRotation; },
                       [this, node, generation](float v) {
                           if (generation == m_RotateGeneration) node->localRotation = v;
                       },
                       0.f, 0.2f)
            .SetTarget(GetLife());
    }
    if (m_OnRotated) m_OnRotated();
}

void Block::Rotate90Degree() {
    Rotate(NextQuarter(m_Angle), true);
}

void Block::TurnRotateMode(bool enable) {
    m_IsRotateMode = enable;
    if (enable) m_OriginalAngle = m_Angle;
}

void Block::RevertOriginalRotation() {
    Rotate(m_OriginalAngle, false);
}

void Block::SetSortingOrder(int order) {
    for (SpriteRenderer* r : m_ElementRenderers)
        r->sortingOrder = order;
}

void Block::HandleSelected(Vec3 worldPos, float lift) {
    m_Lift = lift;
    m_ShakeLeft = 0;
    m_HandMoving = false;
    m_HandReleased = false;
    m_ShouldMoveBack = false;
    m_ShouldBePlaced = false;
    m_TargetPosition = worldPos + Vec3(0, m_Lift, 0);
    m_LastTargetPosition = m_TargetPosition;
    m_HasPreviewedPose = false;
    // In rotate mode a press only arms a tap; the piece stays in its slot.
    if (m_IsRotateMode) return;
    m_ShouldMove = true;
    ScaleWithChildren(1, HELD_CHILD_SCALE, 0.2f);
    for (size_t i = 0; i < m_ElementRenderers.size(); ++i) {
        m_ElementRenderers[i]->sprite =
            IsStarCell(i) ? m_TypeData.iconBrightWithStar : m_TypeData.iconBright;
        m_ElementRenderers[i]->sortingOrder = HELD_ORDER;
    }
}

void Block::HandleMoving(Vec3 worldPos) {
    m_TargetPosition = worldPos + Vec3(0, m_Lift, 0);
    if ((m_TargetPosition - m_LastTargetPosition).Magnitude() < MOVE_THRESHOLD) {
        if (m_HandMoving) {
            m_ShouldMove = true;
            return;
        }
        if (!m_IsRotateMode) m_ShouldMove = true;
        return;
    }
    // A real drag lifts the piece, in rotate mode too.
    if (!m_HandMoving) ScaleWithChildren(1, DRAGGED_CHILD_SCALE, 0.05f);
    m_HandMoving = true;
    m_ShouldMove = true;
}

void Block::HandleRelease() {
    m_HandReleased = true;
    if (!m_IsRotateMode || m_HandMoving) {
        SetSortingOrder(RELEASED_ORDER);
        if (m_HandMoving) return;
    }
    if (m_IsRotateMode) Rotate(NextQuarter(m_Angle), true);
}

void Block::MoveBack() {
    ShowRefused(false);
    m_ShouldMoveBack = true;
    m_TargetPosition = m_OriginalPosition;
    UnhighlightAllElements();
    ScaleWithChildren(TRAY_SCALE, 1, 0.2f);
}

void Block::RefuseThenMoveBack() {
    MoveBack();
    // A tap that never lifted the piece has nothing to shake.
    if (!m_HandMoving) return;
    m_ShakeLeft = REFUSED_SHAKE_DURATION;
    m_ShakeOrigin = GetNode().Position();
}

void Block::ShowRefused(bool refused) {
    if (refused == m_Refused) return;
    m_Refused = refused;
    AnimateColor(refused ? kRefusedColor : m_Active ? Color::White() : kGreyedColor, 0.1f);
}

void Block::PlaceBlock(Vec3 targetPos, std::function<void()> onPlacedBlock) {
    m_TargetPosition = targetPos;
    m_ShouldBePlaced = true;
    m_OnPlacedBlock = std::move(onPlacedBlock);
}

void Block::LateUpdate() {
    if (!m_ShouldMove) return;
    if (m_ShakeLeft > 0) {
        m_ShakeLeft -= engine::Time::Of(GetNode()).DeltaTime();
        const float left = std::max(m_ShakeLeft, 0.f);
        const float t = REFUSED_SHAKE_DURATION - left;
        const float offset = kShakeAmplitude * (left / REFUSED_SHAKE_DURATION) *
                             std::sin(t * kShakeRate * 2 * 3.14159265f);
        GetNode().SetPosition(m_ShakeOrigin + Vec3(offset, 0, 0));
        if (engine::Scene* scene = GetNode().GetScene()) scene->RequestFrames();
        return;
    }
    const float speed =
        FollowSpeed({m_HandReleased, m_HandMoving, m_ShouldBePlaced, m_ShouldMoveBack});
    Node& node = GetNode();
    const Vec3 start = node.Position();
    const Vec3 toTarget = m_TargetPosition - start;
    node.SetPosition(
        FollowStep(start, m_TargetPosition, speed, engine::Time::Of(node).DeltaTime()));
    if (held()) FollowPreview();

    // Judged on where the piece stood before this frame's step, so the snap and the arrival
    // come on the frame after the piece gets close.
    const float sqrDistance = toTarget.SqrMagnitude();
    if (sqrDistance <= SNAP_BACK_SQR_DISTANCE && m_ShouldMoveBack) {
        node.SetPosition(m_TargetPosition);
        m_ShouldMove = false;
        m_ShouldMoveBack = false;
    }
    if (sqrDistance <= PLACED_SQR_DISTANCE && m_ShouldBePlaced) {
        m_ShouldBePlaced = false;
        // Taken out first: the callback may place the piece again or give it back to the pool.
        std::function<void()> onPlaced = std::move(m_OnPlacedBlock);
        m_OnPlacedBlock = nullptr;
        if (onPlaced) onPlaced();
    }
    // Drawn on demand: a piece on its way asks for the frames that bring it home, with no
    // finger or tween to keep the window awake.
    if (m_ShouldMove && node.Position() != m_TargetPosition)
        if (engine::Scene* scene = node.GetScene()) scene->RequestFrames();
}

void Block::FollowPreview() {
    // The preview is of where the cells stand, so it moves on while the piece catches up with a
    // finger at rest, or grows as it is lifted. A piece at rest asks for nothing.
    const Node& node = GetNode();
    const Pose pose{node.Position(), node.LossyScale(), node.Rotation()};
    if (m_HasPreviewedPose && pose == m_PreviewedPose) return;
    m_PreviewedPose = pose;
    m_HasPreviewedPose = true;
    if (m_OnPreviewMoved) m_OnPreviewMoved(*this);
}

void Block::ScaleWithChildren(float blockScale, float childScale, float duration,
                              std::function<void()> onComplete) {
    const uint32_t generation = ++m_ScaleGeneration;
    auto scaleTween = [this, generation](Node* n, float to, float d) -> engine::Tween& {
        return engine::TweenManager::Of(GetNode())
            .To<Vec3>([n] { return n->localScale; },
                      [this, n, generation](Vec3 v) {
                          if (generation == m_ScaleGeneration) n->localScale = v;
                      },
                      Vec3(to, to, to), d)
            .SetTarget(GetLife());
    };
    for (Node* child : m_ElementTransforms)
        scaleTween(child, childScale, duration);
    engine::Tween& own = scaleTween(NodePtr(), blockScale, duration);
    if (onComplete) own.OnComplete(std::move(onComplete));
}

void Block::AnimateColor(Color color, float duration) {
    // The fit test asks after every drop; a piece already on its way to this colour stays put.
    if (m_HasColorTarget && m_ColorTarget == color) return;
    m_ColorTarget = color;
    m_HasColorTarget = true;
    const uint32_t generation = ++m_ColorGeneration;
    for (SpriteRenderer* r : m_ElementRenderers)
        engine::TweenManager::Of(GetNode())
            .To<Color>([r] { return r->color; },
                       [this, r, generation](Color c) {
                           if (generation == m_ColorGeneration) r->color = c;
                       },
                       color, duration)
            .SetTarget(GetLife());
}

void Block::Activate() {
    m_Active = true;
    AnimateColor(m_Refused ? kRefusedColor : Color::White());
}

void Block::Deactivate() {
    m_Active = false;
    AnimateColor(m_Refused ? kRefusedColor : kGreyedColor);
}

void Block::Break() {
    engine::Pool* pool = engine::Pool::Of(GetNode());
    if (!pool) return;
    const std::string& effect = m_BreakEffectTemplate;
    if (effect.empty() || !pool->HasTemplate(effect)) return;
    for (Node* cell : m_ElementTransforms) {
        Node* node = pool->Spawn(effect, cell->Position());
        if (!node) continue;
        node->localScale = Vec3(0.5f, 0.5f, 1);
        if (auto* flight = node->GetComponent<BreakBlockAnimation>()) flight->Break();
    }
}

void Block::Reset() {
    m_ShouldMove = false;
    m_ShouldMoveBack = false;
    m_IsRotateMode = false;
    // A pooled piece must not be finished off by the animations of its last life.
    ++m_ScaleGeneration;
    ++m_ColorGeneration;
    m_HasColorTarget = false;
    ++m_RotateGeneration;
    GetNode().localRotation = 0;
}

rules::SavedPiece Block::Saved() const {
    return {m_Id, static_cast<int32_t>(m_TypeData.type), m_Angle, m_StarCoordinates};
}

nlohmann::ordered_json Block::ToJSON() const {
    return rules::PieceRecord(Saved());
}

Vec2 Block::GetChildLocalPositionByAngle(BlockAngle a, BlockAngle b, Vec2 localPosition) {
    return TurnPosition(localPosition, TurnBetween(a, b));
}

void Block::CalculateBlockRect() {
    bool any = false;
    Vec2 lo, hi;
    for (const auto& child : GetNode().Children()) {
        if (!child->GetComponent<SpriteRenderer>()) continue;
        const Vec2 p = child->localPosition.xy();
        if (!any) {
            lo = hi = p;
            any = true;
        }
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    if (!any) return;
    m_BlockRect.position = (lo + hi) * 0.5f;
    m_BlockRect.size = hi - lo;
}

void Block::CalculateChildrenPositions() {
    // Centres the cells on the piece, so it grows and shrinks about its middle.
    const Vec3 shift(-m_BlockRect.position.x, -m_BlockRect.position.y, 0);
    for (const auto& child : GetNode().Children()) {
        if (!child->GetComponent<SpriteRenderer>()) continue;
        child->localPosition = child->localPosition + shift;
        child->SetName("Element");
    }
}
