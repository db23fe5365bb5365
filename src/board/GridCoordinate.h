#pragma once

#include "rules/GridCoordinate.h"
