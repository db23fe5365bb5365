/*
 * Loads the game scene as soon as its component awakes.
 */
#include "foundation/Preload.h"

#include "engine/SceneManager.h"

void Preload::Awake() {
    engine::SceneManager::LoadScene(GAME_SCENE);
}
