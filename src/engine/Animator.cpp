/*
 * Builds a fresh timeline for a named state on each play and kills the previous one through an id
 * they share.
 */
#include "engine/Animator.h"

#include "engine/Node.h"
#include "engine/Tween.h"

namespace engine {

void Animator::AddState(const std::string& name, StateBuilder builder) {
    m_States[name] = std::move(builder);
}

bool Animator::Play(const std::string& name) {
    auto it = m_States.find(name);
    if (it == m_States.end()) return false;
    // Must run before the new timeline takes the same id, or the kill would hit that one too. An
    // unknown name returns earlier and leaves the current state running.
    Stop();
    if (m_TweenId.empty())
        m_TweenId = "animator:" + std::to_string(reinterpret_cast<uintptr_t>(this));
    m_Current = name;
    ++m_PlayCounts[name];
    Timeline& t = TweenManager::Of(GetNode()).CreateTimeline();
    t.SetId(m_TweenId).SetTarget(GetLife());
    it->second(t, GetNode());
    return true;
}

void Animator::Stop() {
    if (!m_TweenId.empty()) TweenManager::Of(GetNode()).Kill(m_TweenId);
}

bool Animator::IsPlaying() const {
    return !m_TweenId.empty() && TweenManager::Of(GetNode()).IsTweening(m_TweenId);
}

int Animator::PlayCount(const std::string& name) const {
    auto it = m_PlayCounts.find(name);
    return it == m_PlayCounts.end() ? 0 : it->second;
}

}  // namespace engine
