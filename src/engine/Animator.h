#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/Component.h"

namespace engine {

class Node;
class Timeline;

// Named animation states, each a timeline built on demand. Playing a state stops the one
// before where it stands. A state raises its events as timeline callbacks.
class Animator : public Component {
public:
    using StateBuilder = std::function<void(Timeline& timeline, Node& node)>;

    void AddState(const std::string& name, StateBuilder builder);
    // False when there is no state of that name.
    bool Play(const std::string& name);
    void Stop();
    const std::string& CurrentState() const { return m_Current; }
    bool IsPlaying() const;
    // How many times each state has been played: scripts and tests read it.
    int PlayCount(const std::string& name) const;

private:
    std::map<std::string, StateBuilder> m_States;
    std::map<std::string, int> m_PlayCounts;
    std::string m_Current;
    std::string m_TweenId;
};

}  // namespace engine
