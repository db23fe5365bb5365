#pragma once

#include "rules/BoosterType.h"
