#pragma once

#include <string>

namespace engine {
class Time;
}  // namespace engine

// One line of JSON describing the game as it stands, for scripts and tests; its frame and time
// are the clock's.
std::string MakeSnapshot(const engine::Time& clock);
