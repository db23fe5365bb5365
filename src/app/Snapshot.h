#pragma once

#include <string>

class SoundRecord;

// One line of JSON describing the game as it stands, for scripts and tests. Its sounds are
// taken from the run's record; with none, it lists none.
std::string MakeSnapshot(SoundRecord* sounds);
