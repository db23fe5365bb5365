#pragma once

#include <string>

// One line of JSON describing the game as it stands, for scripts and tests.
std::string MakeSnapshot();
