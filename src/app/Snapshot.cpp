/*
 * Gathers the running game's state into one JSON object and prints it as a single line of text.
 * The helpers each turn one part (board, tray, ads, praise pictures, prefs) into JSON, and
 * MakeSnapshot joins them. What hangs on the GameManager is written only when the active scene has
 * one; the ads need only the scene; the clock, prefs, sounds and log are written in either case.
 * The JSON type keeps insertion order, so the order of the statements is the order of the keys in
 * the output.
 */
#include "app/Snapshot.h"

#include <nlohmann/json.hpp>

#include "ads/AdsController.h"
#include "ads/LocalAdNetwork.h"
#include "blocks/Block.h"
#include "blocks/BlockSpawner.h"
#include "board/Board.h"
#include "boosters/BoosterController.h"
#include "boosters/ChestPopup.h"
#include "boosters/StarProgress.h"
#include "engine/EventSystem.h"
#include "engine/SceneManager.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "engine/TextRenderer.h"
#include "engine/Time.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "game/GameManager.h"
#include "game/PlayerInput.h"
#include "game/TutorialController.h"
#include "score/HighlightText.h"
#include "score/ScoreController.h"
#include "screens/GUIContinue.h"
#include "screens/GUIGameOver.h"
#include "screens/GUIHighscore.h"
#include "screens/GUILoading.h"
#include "screens/GUIMenu.h"
#include "screens/GUINotice.h"
#include "screens/GUIPausePopup.h"
#include "screens/GUIQuit.h"
#include "screens/GUIRating.h"
#include "screens/GUIRewardedVideoPopup.h"
#include "sound/SoundRecord.h"

using nlohmann::ordered_json;

namespace {

// A missing element and one without type data both read '.', and a type other than Gray reads 'W',
// so a newly added type would show as 'W' until it gets its own letter here.
char CellChar(const GridElement* e) {
    if (!e || !e->typeData()) return '.';
    return e->typeData()->type == GridElementType::Gray ? 'G' : 'W';
}

// Gray is tested before the state, so a grayed cell reads 'g' whatever its state is. 'n' covers
// both a missing element and a state without a letter of its own.
char StateChar(const GridElement* e) {
    if (!e) return 'n';
    if (e->grayed()) return 'g';
    switch (e->state()) {
        case GridElementState::EMPTY_HIGHLIGHT:
            return 'e';
        case GridElementState::FILLED_HIGHLIGHT:
            return 'f';
        case GridElementState::FILLED:
            return 'F';
        default:
            return 'n';
    }
}

void AddBoard(ordered_json& j, const Board& board) {
    ordered_json rows = ordered_json::array(), states = ordered_json::array();
    ordered_json stars = ordered_json::array();
    // Rows run from the highest y down, while x runs upward within a string. The cell (2, 0) is
    // therefore the third character of the last string: row index GRID_SIZE - 1 - y, character
    // index x. Both pictures are built in the same pass, so a position in one matches the same
    // position in the other.
    for (int y = Board::GRID_SIZE - 1; y >= 0; --y) {
        std::string row, state;
        for (int x = 0; x < Board::GRID_SIZE; ++x) {
            row += CellChar(board.GetElement(x, y));
            state += StateChar(board.GetElement(x, y));
        }
        rows.push_back(row);
        states.push_back(state);
    }
    // Star positions are plain [x, y] pairs in board coordinates, not flipped like the rows above,
    // and come out column by column: (0, 5) is listed before (1, 0).
    for (int x = 0; x < Board::GRID_SIZE; ++x)
        for (int y = 0; y < Board::GRID_SIZE; ++y)
            if (const GridElement* e = board.GetElement(x, y); e && e->containStar())
                stars.push_back({x, y});
    j["board"] = rows;
    j["boardStars"] = stars;
    j["cellStates"] = states;
}

ordered_json Cells(const std::vector<GridCoordinate>& cells) {
    ordered_json list = ordered_json::array();
    // A braced pair of numbers becomes a two-element array, so (1, 2) is written as [1,2]. The
    // order of the input is kept, and an empty vector gives [] rather than null.
    for (const auto& c : cells)
        list.push_back({c.x, c.y});
    return list;
}

// Pushes exactly one entry for each slot, so an index in the list is the slot's number.
ordered_json Tray(const BlockSpawner& spawner) {
    ordered_json tray = ordered_json::array();
    for (int i = 0; i < BlockSpawner::SLOT_COUNT; ++i) {
        // The bomb stands in the middle slot while it is out, its piece shrunk aside.
        if (i == 1 && spawner.GetBlockBomb()) {
            tray.push_back({{"id", "Bomb"}});
            continue;
        }
        const Block* block = spawner.GetBlock(i);
        if (!block) {
            // An empty slot still takes its place as null; skipping it would shift the later
            // pieces to wrong indices.
            tray.push_back(nullptr);
            continue;
        }
        // The angle is written as the number behind its value, not as a name, so renumbering those
        // values would change the output.
        tray.push_back({{"id", block->Id()},
                        {"angle", static_cast<int>(block->blockAngle())},
                        {"cells", Cells(block->relativeGridCoordinates())},
                        {"stars", Cells(block->starCoordinates())},
                        {"active", block->active()}});
    }
    return tray;
}

// What the house network holds for each of the controller's ads, and what it shows.
ordered_json Ads(const AdsController& controller) {
    const AdNetwork* network = controller.m_Network;
    // Without a network, or for an ad the controller does not hold, the answer is false and
    // IsLoaded is not called, so the six keys are present in both cases.
    auto loaded = [&](AdId ad) { return network && ad && network->IsLoaded(ad); };
    // Stays JSON null when nothing is on screen, and also when the network is not a
    // LocalAdNetwork, since only that type is asked here. The cast of a null network gives null
    // too, so it needs no check of its own.
    ordered_json onScreen = nullptr;
    if (const auto* local = dynamic_cast<const LocalAdNetwork*>(network))
        if (const auto kind = local->OnScreen())
            onScreen = *kind == AdKind::Rewarded ? "rewarded" : "interstitial";
    return {{"loaded",
             {{"banner", loaded(controller.bannerView)},
              {"interstitial", loaded(controller.interstitial)},
              {"interstitial2", loaded(controller.interstitial2)},
              {"rewarded", loaded(controller.rewardBasedVideo)},
              {"rewarded2", loaded(controller.rewardBasedVideo2)},
              {"rewarded3", loaded(controller.rewardBasedVideo3)}}},
            {"onScreen", onScreen}};
}

// The praise pictures out of the pool, on screen now.
ordered_json Praise(const engine::Scene& scene, const ScoreController& score) {
    // Pictures are listed in the order of the scene's behaviours. One that is inactive, itself or
    // through a parent, is left out.
    ordered_json names = ordered_json::array();
    for (const engine::Behaviour* b : scene.Behaviours())
        if (const auto* praise = dynamic_cast<const HighlightText*>(b);
            praise && praise->GetNode().ActiveInHierarchy())
            names.push_back(score.PraiseName(praise->sprite()));
    return names;
}

ordered_json Prefs() {
    ordered_json prefs = ordered_json::object();
    // The store hands its keys out sorted and each once, so they go straight to the end: the
    // object's own insert looks for the key first, through every key before it.
    auto& keys =
        static_cast<ordered_json::object_t::Container&>(prefs.get_ref<ordered_json::object_t&>());
    const std::vector<engine::StoreEntry> entries = PrefsUtils::GetStore().Entries();
    // `keys` refers to the storage inside `prefs`, so what is appended is already part of the
    // result. Reserving first spares the entries from being moved as the list grows.
    keys.reserve(entries.size());
    for (const auto& entry : entries) {
        // Each kind keeps its JSON type, so the number 5 and the string "5" stay distinct. There
        // is no default: a new store kind needs a case here or its entries are left out.
        switch (entry.kind) {
            case engine::StoreKind::Int:
                keys.emplace_back(entry.key, entry.intValue);
                break;
            case engine::StoreKind::Float:
                keys.emplace_back(entry.key, entry.floatValue);
                break;
            case engine::StoreKind::String:
                keys.emplace_back(entry.key, entry.stringValue);
                break;
        }
    }
    return prefs;
}

}  // namespace

std::string MakeSnapshot(const engine::Time& clock, SoundRecord* sounds) {
    ordered_json j;
    j["frame"] = clock.FrameCount();
    // Rounded to four decimals to keep the text short: one frame of 1/60 s, 0.016666..., becomes
    // 0.0167.
    j["time"] = std::round(clock.Now() * 10000) / 10000;
    engine::Scene* scene = engine::SceneManager::Active();
    GameManager* gm = scene ? scene->FindComponent<GameManager>() : nullptr;
    // Without a scene or a GameManager these keys are absent rather than null, so a reader has to
    // test for them.
    if (gm) {
        j["state"] = ToString(gm->state());
        j["task"] = gm->taskState() == TaskState::Running ? "Running" : "Idle";
        j["placing"] = gm->placingBlock();
        j["score"] = gm->scoreController().currentScore();
        j["highScore"] = gm->scoreController().highScore();
        AddBoard(j, gm->board());
        j["tray"] = Tray(gm->spawner());
        if (const BoosterController* boosters = gm->m_BoosterController) {
            j["boosters"] = {{"rotate", boosters->rotateRemainingCount()},
                             {"switch", boosters->switchRemainingCount()},
                             {"bomb", boosters->bombRemainingCount()},
                             {"rotateMode", boosters->enabledRotate()},
                             {"bombMode", boosters->enabledBomb()}};
            if (const StarProgress* chest = boosters->starProgress())
                j["chest"] = {{"stars", chest->chestCollectedStars()},
                              {"booster", BoosterTypeName(chest->currentBoosterType())}};
        }
        j["input"] = {{"canTouch", gm->input().canTouch()},
                      {"eventSystem", scene->EventSystemEnabled()}};
        // Starts as JSON null and turns into an object at the first key. A screen that is hidden
        // is still listed, with "visible" false; for the optional ones below, a missing key means
        // the object, or a label it needs, is not there.
        ordered_json screens;
        screens["loading"] = {{"visible", gm->loading().IsVisible()},
                              {"progress", std::round(gm->loading().Progress() * 1000) / 1000}};
        const GUIMenu& header = gm->header();
        screens["header"] = {{"visible", header.IsVisible()},
                             {"scoreText", header.m_ScoreText->text},
                             {"highscoreText", header.m_HighscoreText->text}};
        // The labels are tested along with the screen because their text is read through them; if
        // either is null the whole entry is left out.
        if (const GUIContinue* offer = gm->m_Continue;
            offer && offer->m_ScoreText && offer->m_TimeCountText)
            screens["continue"] = {{"visible", offer->IsVisible()},
                                   {"scoreText", offer->m_ScoreText->text},
                                   {"timeText", offer->m_TimeCountText->text}};
        if (const GUIGameOver* over = gm->m_GameOver;
            over && over->m_CurrentScoreText && over->m_HighscoreText)
            screens["gameOver"] = {{"visible", over->IsVisible()},
                                   {"currentScoreText", over->m_CurrentScoreText->text},
                                   {"highscoreText", over->m_HighscoreText->text}};
        if (const GUIHighscore* best = gm->m_Highscore)
            screens["highscore"] = {{"visible", best->IsVisible()}, {"title", best->TitleText()}};
        if (const GUINotice* notice = gm->m_Notice)
            screens["notice"] = {{"visible", notice->IsVisible()}, {"text", notice->text()}};
        if (const TutorialController* tutorial = gm->m_Tutorial) {
            // Remains an empty array when the tutorial exists but no tutorial board is current, so
            // "targets" can be read without a null check.
            ordered_json targets = ordered_json::array();
            if (const TutorialData* board = gm->currentTutorialData())
                for (const GridCoordinate& t : board->targetPositions)
                    targets.push_back({t.x, t.y});
            screens["tutorial"] = {{"visible", tutorial->IsShowing()},
                                   {"board", gm->tutorialBoard()},
                                   {"targets", targets},
                                   {"hand", tutorial->handHint()},
                                   {"caption", tutorial->caption()}};
        }
        if (const BoosterController* boosters = gm->m_BoosterController) {
            if (const GUIRewardedVideoPopup* offer = boosters->rewardedVideoPopup();
                offer && offer->_messageText)
                screens["rewardedOffer"] = {{"visible", offer->IsVisible()},
                                            {"message", offer->_messageText->text}};
            if (const ChestPopup* chest = boosters->chestPopup(); chest && chest->_amountText)
                screens["chestPopup"] = {{"visible", chest->pIsShowing()},
                                         {"text", chest->_amountText->text}};
        }
        if (const GUIPausePopup* pause = gm->m_PausePopup)
            screens["pause"] = {{"visible", pause->IsVisible()}, {"sound", pause->ShowsSoundOn()}};
        // Rating and quit are looked up in the scene itself, unlike the screens above, which are
        // reached from the GameManager.
        if (const GUIRating* rating = scene->FindComponent<GUIRating>())
            screens["rating"] = {{"visible", rating->IsVisible()}};
        if (const GUIQuit* quit = scene->FindComponent<GUIQuit>())
            screens["quit"] = {{"visible", quit->IsVisible()}, {"state", ToString(quit->state())}};
        // An array of names, empty when none shows, and not an object with "visible" like its
        // neighbours.
        screens["praise"] = Praise(*scene, gm->scoreController());
        // Stores a copy, so a screen added to the local object after this line would not reach the
        // output.
        j["screens"] = screens;
    }
    // Stands outside the GameManager block, so a scene that has only the ads controller still
    // reports its ads.
    if (const AdsController* ads = scene ? scene->FindComponent<AdsController>() : nullptr)
        j["ads"] = Ads(*ads);
    j["prefs"] = Prefs();
    j["sounds"] = sounds ? sounds->TakePlayedNames() : std::vector<std::string>{};
    j["log"] = Logger::TakeCapturedLines();
    // A stored string need not be UTF-8: print it with replacement characters, never throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
