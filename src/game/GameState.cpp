/*
 * Turns a GameState into its name; a value outside the four cases leaves the switch and reads as
 * "StartUp".
 */
#include "game/GameState.h"

const char* ToString(GameState state) {
    switch (state) {
        case GameState::StartUp:
            return "StartUp";
        case GameState::Playing:
            return "Playing";
        case GameState::Replaying:
            return "Replaying";
        case GameState::Lose:
            return "Lose";
    }
    return "StartUp";
}
