#pragma once

// A board header that calls up into the game: the layer check must refuse it.
#include "board/Board.h"
#include "game/GameManager.h"
