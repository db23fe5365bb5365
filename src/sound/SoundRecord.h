#pragma once

#include <string>
#include <vector>

// The names of the sound operations played, oldest first, that a script's snapshots list. The
// run keeps it rather than a scene, so that what played before a restart still shows in the
// next snapshot.
class SoundRecord {
public:
    // Names are the operations' own literals, so recording copies nothing.
    void Add(const char* operation) { m_Played.push_back(operation); }
    // The names recorded since the last call.
    std::vector<std::string> TakePlayedNames() {
        std::vector<std::string> names(m_Played.begin(), m_Played.end());
        // Keeps its capacity, so steady play records without allocating.
        m_Played.clear();
        return names;
    }

private:
    std::vector<const char*> m_Played;
};
