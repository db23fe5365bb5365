/*
 * Two int32_t enums with explicit values, and the name lookup for GameState.
 */
#pragma once

#include <cstdint>

enum class GameState : int32_t { StartUp = 0, Playing = 1, Replaying = 2, Lose = 3 };
enum class TaskState : int32_t { Idle = 0, Running = 1 };

const char* ToString(GameState state);
