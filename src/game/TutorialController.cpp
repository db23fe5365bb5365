/*
 * Reads scripted tutorial boards from JSON into a queue, hands them out one at a time, and draws
 * the overlay that guides the player: a window over the target, a caption and a hand that drags or
 * taps. Configure fills the queue and GetTutorial empties it from the front. Show places the
 * window and remembers its centre, which the dragging hand later travels to, so Show has to run
 * before AnimateMovingHand. Positions arrive in world units and pass through ToCanvas. Both hand
 * animations run under one tween id, so killing that id stops whichever is playing.
 */
#include "game/TutorialController.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/Tweening.h"
#include "foundation/Consts.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"

using engine::Ease;
using engine::Vec2;
using engine::Vec3;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kGridSize = 10;

// The type test comes first because get on a non-number throws. 0 and 9 pass; 10, -1 and 3.0 do
// not, the last being a float to the parser.
bool IsCoordinate(const Json& v) {
    return v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() < kGridSize;
}

// A file that cannot be played is named and left out: the window needs a target to sit over,
// and a target off the board could never be covered.
std::optional<TutorialData> ReadTutorial(const std::string& name, const std::string& text) {
    // With exceptions turned off, malformed text yields a discarded value, which the first check
    // below turns into a rejection.
    const Json root = Json::parse(text, nullptr, false);
    auto reject = [&name](const char* why) -> std::optional<TutorialData> {
        Logger::e({"Tutorial: skipped", name, why});
        return std::nullopt;
    };
    if (root.is_discarded() || !root.is_object()) return reject("(not a JSON object)");
    const auto board = root.find("board");
    const auto blocks = root.find("blocks");
    const auto targets = root.find("targetPositions");
    if (board == root.end() || !board->is_object()) return reject("(no \"board\" object)");
    if (blocks == root.end() || !blocks->is_object()) return reject("(no \"blocks\" object)");
    if (targets == root.end() || !targets->is_array() || targets->empty())
        return reject("(no targets)");
    TutorialData data;
    // `root` dies with this call, so both subtrees are copied out of it.
    data.boardData = std::make_shared<const Json>(*board);
    data.blockData = std::make_shared<const Json>(*blocks);
    // The caption is optional: a missing or non-string one does not reject the board.
    if (const auto caption = root.find("caption"); caption != root.end() && caption->is_string())
        data.caption = caption->get<std::string>();
    // One bad target drops the whole board, including targets already collected. The tests against
    // end() must stay ahead of the dereferences.
    for (const Json& t : *targets) {
        const auto x = t.is_object() ? t.find("coordX") : t.end();
        const auto y = t.is_object() ? t.find("coordY") : t.end();
        if (!t.is_object() || x == t.end() || y == t.end() || !IsCoordinate(*x) ||
            !IsCoordinate(*y))
            return reject("(a target off the board)");
        data.targetPositions.push_back({x->get<int32_t>(), y->get<int32_t>()});
    }
    Logger::d({"Target: ", targets->dump()});
    return data;
}

}  // namespace

// Clearing the queue keeps a second call from adding the boards twice. A non-zero preference
// leaves it empty, so GetTutorial reports the end at once.
void TutorialController::Configure() {
    if (m_TutorialLayout) m_TutorialLayout->SetActive(false);
    HideHand();
    m_TutorialQueue.clear();
    if (PrefsUtils::GetInt(Consts::PREFS_SHOWN_TUTORIAL, 0) != 0) return;
    for (const std::string& name : TUTORIAL_FILE_NAME_LIST) {
        const std::optional<std::string> text =
            m_LoadTextResource ? m_LoadTextResource(name) : std::nullopt;
        if (!text) {
            Logger::w({"Tutorial: no resource named", name});
            continue;
        }
        if (auto data = ReadTutorial(name, *text)) m_TutorialQueue.push_back(std::move(*data));
    }
}

// The board is moved out before the pop, which destroys the front element.
std::optional<TutorialData> TutorialController::GetTutorial() {
    if (m_TutorialQueue.empty()) return std::nullopt;
    TutorialData data = std::move(m_TutorialQueue.front());
    m_TutorialQueue.pop_front();
    return data;
}

// Undoes the canvas's offset and scale: with the canvas at (0, 0) and scale 0.01, world (2, 3)
// becomes (200, 300). A scale of zero counts as 1 to avoid dividing by it. The x scale serves both
// axes, so the canvas must be scaled evenly.
Vec2 TutorialController::ToCanvas(Vec2 world) const {
    const engine::Node* canvas = m_TutorialLayout;
    const Vec3 origin = canvas ? canvas->Position() : Vec3{};
    const float scale = canvas && canvas->localScale.x != 0 ? canvas->localScale.x : 1;
    return {(world.x - origin.x) / scale, (world.y - origin.y) / scale};
}

void TutorialController::Show(Vec2 targetPos, float width, float height) {
    if (!m_TutorialLayout || !m_HighlightRectTrans) {
        Logger::e("Tutorial: the overlay or its window is not set in the scene");
        return;
    }
    m_TutorialLayout->SetActive(true);
    m_WindowWorld = targetPos;
    m_HighlightRectTrans->anchoredPosition = ToCanvas(targetPos);
    // The canvas spans the view: a screen 720 wide has its width in 720 pixels.
    const auto* canvas = m_TutorialLayout->GetComponent<engine::RectTransform>();
    // On a canvas 1080 wide the factor is 1.5, so a width of 200 becomes 300.
    const float toCanvas = canvas && canvas->sizeDelta.x > 0 ? canvas->sizeDelta.x / 720 : 1;
    m_HighlightRectTrans->sizeDelta = {width * toCanvas, height * toCanvas};
}

void TutorialController::SetCaption(const std::string& caption) {
    if (!m_CaptionText) return;
    m_CaptionText->text = caption;
    if (auto* rect = m_CaptionText->GetNode().GetComponent<engine::RectTransform>())
        rect->anchoredPosition = ToCanvas({0, m_CaptionWorldY});
}

// Returns a reference, so the empty fallback is static to outlive the call.
const std::string& TutorialController::caption() const {
    static const std::string none;
    return m_CaptionText ? m_CaptionText->text : none;
}

bool TutorialController::IsShowing() const {
    return m_TutorialLayout && m_TutorialLayout->ActiveInHierarchy();
}

void TutorialController::Hide() {
    HideHand();
    if (m_TutorialLayout) m_TutorialLayout->SetActive(false);
}

// The hand's loops repeat without end, so they have to be killed here as well as hidden.
void TutorialController::HideHand() {
    engine::TweenManager::Of(GetNode()).Kill(HAND_ANIMATION_ID);
    if (m_HandRectTrans) m_HandRectTrans->GetNode().SetActive(false);
    m_HandHint.clear();
}

// Callers check m_HandRectTrans first. The old loop is killed so that two never move the hand at
// once. The start, one unit right of and below `from` at scale 1.2, is also where both loops end,
// so a repeat shows no jump.
void TutorialController::StartHand(Vec2 from, const char* hint) {
    engine::TweenManager::Of(GetNode()).Kill(HAND_ANIMATION_ID);
    m_HandHint = hint;
    engine::Node& hand = m_HandRectTrans->GetNode();
    hand.SetActive(true);
    m_HandRectTrans->anchoredPosition = ToCanvas({from.x + 1, from.y - 1});
    hand.localScale = {1.2f, 1.2f, 1.2f};
}

// One round lasts 1 + 0.5 + 1.5 + 0.5 + 2 = 5.5: reach the piece, shrink as if pressing, carry it
// to the window, let go, return. The points are converted once, here, so a window moved later
// needs a new call.
void TutorialController::AnimateMovingHand(Vec2 b) {
    if (!m_HandRectTrans) return;
    StartHand(b, "drag");
    engine::Node& hand = m_HandRectTrans->GetNode();
    engine::TweenManager::Of(GetNode())
        .CreateTimeline()
        .Append(engine::TweenAnchorPosition(*m_HandRectTrans, ToCanvas(b), 1))
        .Append(engine::TweenScale(hand, Vec3{1.1f, 1.1f, 1.1f}, 0.5f).SetEase(Ease::OutBack))
        .Append(engine::TweenAnchorPosition(*m_HandRectTrans, ToCanvas(m_WindowWorld), 1.5f))
        .Append(engine::TweenScale(hand, Vec3{1.2f, 1.2f, 1.2f}, 0.5f).SetEase(Ease::OutBack))
        .Append(engine::TweenAnchorPosition(*m_HandRectTrans, ToCanvas({b.x + 1, b.y - 1}), 2))
        .SetLoops(-1)
        .SetId(HAND_ANIMATION_ID)
        .SetTarget(hand.GetLife());
}

// Taps in place and ignores the window; a round lasts 1 + 0.5 + 0.5 + 1 = 3.
void TutorialController::AnimatePressingHand(Vec2 t) {
    if (!m_HandRectTrans) return;
    StartHand(t, "tap");
    engine::Node& hand = m_HandRectTrans->GetNode();
    engine::TweenManager::Of(GetNode())
        .CreateTimeline()
        .Append(engine::TweenAnchorPosition(*m_HandRectTrans, ToCanvas(t), 1))
        .Append(engine::TweenScale(hand, Vec3{1.1f, 1.1f, 1.1f}, 0.5f).SetEase(Ease::OutBack))
        .Append(engine::TweenScale(hand, Vec3{1.2f, 1.2f, 1.2f}, 0.5f).SetEase(Ease::OutBack))
        .Append(engine::TweenAnchorPosition(*m_HandRectTrans, ToCanvas({t.x + 1, t.y - 1}), 1))
        .SetLoops(-1)
        .SetId(HAND_ANIMATION_ID)
        .SetTarget(hand.GetLife());
}
