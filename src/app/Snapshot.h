#pragma once

#include <string>

namespace engine {
class Time;
}  // namespace engine
class SoundRecord;

// One line of JSON describing the game as it stands, for scripts and tests: its frame and time
// are the clock's, its sounds are taken from the run's record (with none, it lists none).
std::string MakeSnapshot(const engine::Time& clock, SoundRecord* sounds);
