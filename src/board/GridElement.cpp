/*
 * Keeps one cell's content and its picture, which can change together or apart. SetData is the
 * only writer of m_Data and reports to the board, if one is set, so the board's record follows the
 * cell. FillWithData and Break change content and picture at once, while SetContent leaves the
 * picture to a later ShowContent or ShowBreak. m_State describes how the cell is drawn, and
 * Unhighlight relies on it to know what to restore.
 */
#include "board/GridElement.h"

#include "board/Board.h"
#include "board/BreakBlockAnimation.h"
#include "engine/Pool.h"
#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tweening.h"

using engine::Vec3;

void GridElement::SetData(const GridElementTypeData* data) {
    m_Data = data;
    if (m_Board) m_Board->OnCellFilledChanged(m_Coordinate, data != nullptr);
}

void GridElement::Configure(GridCoordinate coordinate) {
    m_Coordinate = coordinate;
    m_Transform = NodePtr();
    m_ForegroundTransform = m_ForegroundRenderer ? m_ForegroundRenderer->NodePtr() : nullptr;
    // Comes after the coordinate is set, because it reports the cell empty under that coordinate.
    SetData(nullptr);
    m_ContainStar = false;
    m_State = GridElementState::NORMAL;
    m_BrokenState = BrokenElementState::NONE;
    ResetRender();
}

void GridElement::Highlight(const GridElementTypeData& data) {
    m_ForegroundRenderer->sprite = m_ContainStar ? data.iconBrightWithStar : data.iconBright;
    // The look comes from the data passed in; the cell's own data only decides between a solid
    // picture and a half-transparent preview.
    if (m_Data) {
        m_State = GridElementState::FILLED_HIGHLIGHT;
        m_ForegroundRenderer->color = m_WhiteColor;
    } else {
        m_State = GridElementState::EMPTY_HIGHLIGHT;
        m_ForegroundRenderer->color = m_HalfTransparentColor;
    }
}

void GridElement::Unhighlight() {
    if (m_State == GridElementState::EMPTY_HIGHLIGHT) {
        m_ForegroundRenderer->sprite = nullptr;
    } else if (m_State == GridElementState::FILLED_HIGHLIGHT && m_Data) {
        m_ForegroundRenderer->sprite = m_ContainStar ? m_Data->iconWithStar : m_Data->icon;
    }
    m_ForegroundRenderer->color = m_WhiteColor;
    // A filled cell ends in NORMAL here too, not in FILLED, so ask typeData() and not the state
    // whether a cell is occupied.
    m_State = GridElementState::NORMAL;
}

void GridElement::FillWithData(const GridElementTypeData& data) {
    SetData(&data);
    // Draws the plain icon whatever the star flag says; FillStar goes after this, as it needs the
    // type data for the star's look.
    m_ForegroundRenderer->sprite = data.icon;
    m_ForegroundRenderer->color = m_WhiteColor;
    m_State = GridElementState::FILLED;
}

void GridElement::FillStar() {
    m_ContainStar = true;
    m_ForegroundRenderer->sprite = m_Data ? m_Data->iconWithStar : nullptr;
}

void GridElement::SpawnBreakEffect(bool byBomb, Vec3 explodingPoint) {
    engine::Pool* pool = engine::Pool::Of(GetNode());
    if (!pool || m_BreakEffectTemplate.empty() || !pool->HasTemplate(m_BreakEffectTemplate)) return;
    // Spawned at the cell's position, since the animation takes its start from there as soon as it
    // is told to break.
    engine::Node* effect = pool->Spawn(m_BreakEffectTemplate, WorldPosition());
    auto* animation = effect ? effect->GetComponent<BreakBlockAnimation>() : nullptr;
    if (!animation) return;
    if (byBomb)
        animation->BreakByBomb(explodingPoint);
    else
        animation->Break();
}

void GridElement::Break(const GridElementTypeData* typeData) {
    (void)typeData;  // every type breaks alike
    ClearData();
    ShowBreak();
}

void GridElement::SetContent(const GridElementTypeData* data, bool star) {
    SetData(data);
    m_ContainStar = data && star;
}

void GridElement::ShowContent() {
    // A cell emptied again before its picture was due keeps what it shows until ShowBreak draws it
    // empty.
    if (!m_Data) return;
    m_ForegroundRenderer->sprite = m_ContainStar ? m_Data->iconWithStar : m_Data->icon;
    m_ForegroundRenderer->color = m_WhiteColor;
    m_State = GridElementState::FILLED;
}

// Leaves m_Data and the star alone: the content was settled earlier, by Break or SetContent.
void GridElement::ShowBreak() {
    SpawnBreakEffect(false, {});
    m_State = GridElementState::NORMAL;
    m_BrokenState = BrokenElementState::NONE;
    ResetRender();
}

void GridElement::BreakByBomb(Vec3 explodingPoint) {
    SpawnBreakEffect(true, explodingPoint);
    ClearData();
    ResetRender();
}

void GridElement::HandleLose(const engine::Sprite* icon, const engine::Sprite* iconWithStar) {
    m_GrayRenderer->sprite = m_ContainStar ? iconWithStar : icon;
    // Starts invisible and fades in to a random strength over a random time, so the cells grey
    // unevenly. grayed() is true from the first moment, as it looks at the sprite and not at the
    // alpha.
    m_GrayRenderer->color = m_TransparentColor;
    const float alpha = engine::Random::Range(0.6f, 0.8f);
    const float duration = engine::Random::Range(0.2f, 0.4f);
    engine::TweenAlpha(*m_GrayRenderer, alpha, duration);
}

void GridElement::AnimateClean() {
    // The cell is empty from now on, so that a save or a drop in the new game never meets the
    // old one; only its picture shrinks away first.
    ClearData();
    engine::Node& self = GetNode();
    engine::Timeline& t = engine::TweenManager::Of(GetNode()).CreateTimeline();
    // Shrinks the whole cell for 0.3, swaps the picture while its size is zero, then grows it back
    // for 0.3.
    t.Append(engine::TweenScale(self, 0.f, 0.3f));
    t.AppendCallback([this] {
        // A piece dropped or previewed here meanwhile keeps its picture.
        if (!m_Data && m_State == GridElementState::NORMAL) ResetRender();
    });
    t.Append(engine::TweenScale(self, 1.f, 0.3f));
    t.SetTarget(self.GetLife());
}

bool GridElement::grayed() const {
    return m_GrayRenderer && m_GrayRenderer->sprite;
}

void GridElement::ResetRender() {
    m_ForegroundRenderer->sprite = nullptr;
    m_ForegroundRenderer->color = m_WhiteColor;
    if (m_ForegroundTransform) m_ForegroundTransform->localScale = Vec3::One();
    // Taking the sprite away is what makes grayed() false again; ShowContent and FillWithData
    // leave the overlay in place.
    m_GrayRenderer->sprite = nullptr;
    m_GrayRenderer->color = m_WhiteColor;
}

void GridElement::ClearData() {
    SetData(nullptr);
    m_ContainStar = false;
    m_State = GridElementState::NORMAL;
    m_BrokenState = BrokenElementState::NONE;
}

Vec3 GridElement::WorldPosition() const {
    return GetNode().Position();
}
