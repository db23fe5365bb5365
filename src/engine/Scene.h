#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ColliderSnapshot.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Sequence.h"
#include "engine/Time.h"

namespace engine {

class Behaviour;
class BoxCollider2D;
class Camera;
class Canvas;
class Drawable;
class ParticleEmitter;
class Pool;
class TweenManager;

// One scene: its node tree, its behaviours in creation order, its sequences, and the services its
// components reach through it (what is drawn, what answers hit tests, the pool, the camera, the
// touches and keys, the clock). Two scenes may stand side by side; neither sees the other's
// objects, touches or time.
class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_Name; }
    Node& Root() { return *m_Root; }
    Sequencer& Sequences() { return m_Sequencer; }
    const Sequencer& Sequences() const { return m_Sequencer; }
    TweenManager& Tweens() { return *m_Tweens; }
    const TweenManager& Tweens() const { return *m_Tweens; }
    // What the platform feeds, applied at the start of each of this scene's frames.
    engine::Input& Input() { return m_Input; }
    const engine::Input& Input() const { return m_Input; }
    // Stepped by the frame loop before each RunFrame; the sequences' waits count from it.
    Time& Clock() { return m_Clock; }
    const Time& Clock() const { return m_Clock; }

    // While building, lifecycle calls wait until the outermost build ends, so that references
    // set after AddComponent are in place when Awake runs.
    void BeginBuild() { ++m_BuildDepth; }
    void EndBuild();
    struct BuildScope {
        explicit BuildScope(Scene& s) : scene(s) { scene.BeginBuild(); }
        ~BuildScope() { scene.EndBuild(); }
        Scene& scene;
    };

    // Steps 2 to 5 of a frame: Update, tweens, sequences, LateUpdate; then pending destroys.
    // While paused, only the behaviours that run while paused are updated and the tweens that
    // are not pausable step: the game stands still, as behind an ad, under a panel that works.
    void RunFrame();
    // A modal panel pauses the game under it; the frame loop then holds game time.
    void SetPaused(bool paused);
    bool Paused() const { return m_Paused; }
    void SetFocus(bool focused);

    // Deactivated at once, destroyed when the frame (or the outermost build) ends, so that no
    // caller up the stack is left holding a dead object.
    void Destroy(Node* node);

    template <class T>
    T* FindComponent() const;

    // What this scene's components have put up, in the order they joined.
    const std::vector<Drawable*>& Drawables() const { return m_Drawables; }
    const std::vector<BoxCollider2D*>& Colliders() const { return m_Colliders; }
    const std::vector<Canvas*>& Canvases() const { return m_Canvases; }
    const std::vector<ParticleEmitter*>& ParticleEmitters() const { return m_Emitters; }
    // The last pool to join, and the first camera.
    Pool* CurrentPool() const { return m_Pool; }
    Camera* MainCamera() const { return m_MainCamera; }

    // The UI event system's switch: the game turns it off while a finger drags a piece.
    bool EventSystemEnabled() const { return m_EventSystemEnabled; }
    void SetEventSystemEnabled(bool enabled) { m_EventSystemEnabled = enabled; }
    // How many clicks this scene's buttons have had: a script checks that its tap landed.
    uint64_t ClickCount() const { return m_Clicks; }
    void CountClick() { ++m_Clicks; }
    const std::vector<Behaviour*>& Behaviours() const { return m_Behaviours; }

    // The draw-on-demand loop asks this: set by anything that animates outside tweens.
    void RequestFrames() { m_FramesRequested = true; }
    bool TakeFrameRequest() { return std::exchange(m_FramesRequested, false); }
    bool FrameRequested() const { return m_FramesRequested; }

private:
    friend class Node;
    friend class Behaviour;
    friend class BoxCollider2D;
    friend class Camera;
    friend class Canvas;
    friend class Drawable;
    friend class ParticleEmitter;
    friend class Pool;
    void Register(Behaviour* b);
    void Unregister(Behaviour* b);
    void FlushPendingLifecycle();
    void CompactBehaviours();
    void FlushDestroys();
    void DestroyNow(Node* node);

    std::string m_Name;
    std::unique_ptr<Node> m_Root;
    std::vector<Behaviour*> m_Behaviours;
    // The behaviours with an Update or a LateUpdate of their own, in creation order: most have
    // neither, and the frame need not touch them.
    std::vector<Behaviour*> m_Updaters;
    std::vector<Behaviour*> m_LateUpdaters;
    bool m_Unregistered = false;  // holes to compact after the frame
    std::vector<Behaviour*> m_PendingLifecycle;
    std::vector<std::pair<Node*, Life>> m_PendingDestroy;
    engine::Input m_Input;
    Time m_Clock;  // before the sequencer, which reads it
    Sequencer m_Sequencer{m_Clock};
    std::unique_ptr<TweenManager> m_Tweens;
    std::vector<Drawable*> m_Drawables;
    uint64_t m_NextDrawableIndex = 0;
    std::vector<BoxCollider2D*> m_Colliders;
    std::vector<Canvas*> m_Canvases;
    std::vector<ParticleEmitter*> m_Emitters;
    ColliderSnapshot m_EmitterColliders;  // kept between frames, so a warm step allocates nothing
    Pool* m_Pool = nullptr;
    Camera* m_MainCamera = nullptr;
    uint64_t m_Clicks = 0;
    bool m_EventSystemEnabled = true;
    int m_BuildDepth = 0;
    bool m_InFrame = false;
    bool m_FramesRequested = false;
    bool m_Paused = false;
    bool m_TearingDown = false;
};

template <class T>
T* Scene::FindComponent() const {
    for (Behaviour* b : m_Behaviours)
        if (auto* t = dynamic_cast<T*>(b)) return t;
    return nullptr;
}

}  // namespace engine
