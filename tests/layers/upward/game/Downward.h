#pragma once

// The game may include the board: this one is allowed.
#include "board/Board.h"
