/*
 * Takes a scene's behaviours through their lifecycle and each frame through its fixed steps.
 * Behaviours register into lists walked by index, and a removal during a frame leaves a null hole
 * until the frame ends. While a build is open, their first lifecycle calls wait in a queue.
 * Destroyed nodes are queued as well, and freed when the frame or the outermost build ends.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/ParticleEmitter.h"
#include "engine/Tween.h"

namespace engine {

Scene::Scene(std::string name)
    : m_Name(std::move(name)), m_Tweens(std::make_unique<TweenManager>()) {
    m_Root = std::make_unique<Node>("Root");
    m_Root->SetSceneRecursive(this);
}

Scene::~Scene() {
    m_TearingDown = true;
    m_Sequencer.StopAll();
    // Freed here in the body: left to member destruction, the nodes would go after the behaviour
    // lists that Unregister writes to, as m_Root is declared before them.
    m_Root.reset();
    // Whatever still animates belonged to this scene.
    m_Tweens->KillAll();
}

void Scene::EndBuild() {
    if (--m_BuildDepth == 0) {
        FlushPendingLifecycle();
        if (!m_InFrame) FlushDestroys();
    }
}

void Scene::Register(Behaviour* b) {
    m_Behaviours.push_back(b);
    if (b->m_HasUpdate) m_Updaters.push_back(b);
    if (b->m_HasLateUpdate) m_LateUpdaters.push_back(b);
    if (m_BuildDepth > 0) {
        b->m_Pending = true;
        m_PendingLifecycle.push_back(b);
    } else
        b->OnActiveChanged(b->GetNode().ActiveInHierarchy());
}

void Scene::Unregister(Behaviour* b) {
    // Entries are nulled in place, as erasing would shift the later ones under RunFrame's index
    // and make it skip one.
    for (auto* list : {&m_Behaviours, &m_Updaters, &m_LateUpdaters}) {
        auto it = std::find(list->begin(), list->end(), b);
        if (it != list->end()) *it = nullptr;  // compacted after the frame
    }
    m_Unregistered = true;
    std::erase(m_PendingLifecycle, b);
    m_Sequencer.StopAllOf(b);
    if (!m_InFrame) CompactBehaviours();
}

void Scene::CompactBehaviours() {
    if (!std::exchange(m_Unregistered, false)) return;
    for (auto* list : {&m_Behaviours, &m_Updaters, &m_LateUpdaters})
        std::erase(*list, nullptr);
}

// Works on a moved-out list, so behaviours queued by a build inside an Awake go into a fresh one
// instead of the one being walked. An inactive behaviour is not awoken here.
void Scene::FlushPendingLifecycle() {
    // Awake for all first, then OnEnable, as a loaded scene does.
    auto pending = std::move(m_PendingLifecycle);
    m_PendingLifecycle.clear();
    for (Behaviour* b : pending)
        b->m_Pending = false;
    for (Behaviour* b : pending)
        if (b && b->GetNode().ActiveInHierarchy() && !b->m_Awoken) {
            b->m_Awoken = true;
            b->Awake();
        }
    for (Behaviour* b : pending)
        if (b) b->OnActiveChanged(b->GetNode().ActiveInHierarchy());
}

void Scene::RunFrame() {
    m_InFrame = true;
    m_Tweens->BeginFrame();
    // Fixed before the loop, so a behaviour added by a Start waits for the next frame. Indexing
    // also survives the vector growing under the loop.
    const size_t count = m_Behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = m_Behaviours[i];
        if (b && !b->m_Started && b->IsActiveAndEnabled()) {
            b->m_Started = true;
            b->Start();
        }
    }
    // Behaviours made during the frame start in the next one, so they are not updated in this.
    for (size_t i = 0, n = m_Updaters.size(); i < n; ++i) {
        Behaviour* b = m_Updaters[i];
        if (b && b->m_Started && b->IsActiveAndEnabled() && (!m_Paused || b->runsWhilePaused))
            b->Update();
    }
    if (m_Paused) {
        m_Tweens->Update(m_Clock.UnpausedDeltaTime());
        m_InFrame = false;
        FlushDestroys();
        CompactBehaviours();
        return;
    }
    // Tweens before sequences: a sequence waiting on a tween's callback goes on in the frame the
    // tween ends, so waits chained on animations keep their exact lengths.
    m_Tweens->Update(m_Clock.DeltaTime());
    ParticleEmitter::UpdateAll(*this, m_Clock.DeltaTime());
    m_Sequencer.Resume(m_Clock.FrameCount(), m_Clock.Now());
    for (size_t i = 0; i < m_LateUpdaters.size(); ++i) {
        Behaviour* b = m_LateUpdaters[i];
        if (b && b->m_Started && b->IsActiveAndEnabled()) b->LateUpdate();
    }
    // Cleared before the destroys, so that Unregister compacts right away; the compaction after
    // them closes the holes left during the frame itself.
    m_InFrame = false;
    FlushDestroys();
    CompactBehaviours();
}

void Scene::SetPaused(bool paused) {
    m_Paused = paused;
    m_Tweens->SetPaused(paused);
    m_FramesRequested = true;
}

void Scene::SetFocus(bool focused) {
    for (size_t i = 0; i < m_Behaviours.size(); ++i)
        if (Behaviour* b = m_Behaviours[i]) b->OnApplicationFocus(focused);
}

void Scene::Destroy(Node* node) {
    if (!node || node == m_Root.get()) return;
    // An address may be reused once a node is freed, so an entry counts as a duplicate only while
    // its life has not expired.
    for (auto& [pending, life] : m_PendingDestroy)
        if (pending == node && !life.expired()) return;
    node->SetActive(false);
    m_PendingDestroy.emplace_back(node, node->GetLife());
}

void Scene::DestroyNow(Node* node) {
    Node* parent = node->Parent();
    if (!parent) return;
    auto& siblings = parent->m_Children;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [node](const auto& c) { return c.get() == node; });
    if (it == siblings.end()) return;
    // Taken out of the parent's list before it dies, so a destructor that walks the tree meets a
    // list without it.
    std::unique_ptr<Node> doomed = std::move(*it);
    siblings.erase(it);
    doomed.reset();
}

void Scene::FlushDestroys() {
    // Moved out first: a destructor that calls Destroy adds to the new list, which waits for the
    // next flush.
    auto pending = std::move(m_PendingDestroy);
    m_PendingDestroy.clear();
    // A node may already be gone with an ancestor destroyed before it.
    for (auto& [node, life] : pending)
        if (!life.expired()) DestroyNow(node);
}

}  // namespace engine
