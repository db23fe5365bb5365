/*
 * Runs coroutine sequences from a frame loop. Start takes over a frame, wraps it in a SequenceRoot
 * and runs its first step; after that, Resume calls Step on the roots whose innermost frame, the
 * leaf, has finished its wait. Awaiters write that wait into the suspended promise, while a nested
 * sequence that begins or ends sets leaf and handover on the shared root for Step to act on. Ended
 * entries stay listed with a null root until Resume sweeps them.
 */
#include "engine/Sequence.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/Time.h"

namespace engine {

namespace {
// Slack for rounding in clock sums: a wait due at 2.5 is over at 2.4999995.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (!p.root) return;
    if (p.continuation) {
        // The continuation has no promise type, so its address gives the typed handle;
        // Sequence::await_suspend stores only Sequence frames there.
        p.root->leaf = std::coroutine_handle<promise_type>::from_address(p.continuation.address());
        p.root->handover = p.continuation;
        return;
    }
    // No parent is left; the frame stays suspended here until Step destroys it.
    p.root->finished = true;
}

void Sequence::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    auto& child = m_Handle.promise();
    child.continuation = parent;
    child.root = parent.promise().root;
    if (!child.root) return;
    child.root->leaf = m_Handle;
    child.root->handover = m_Handle;
}

namespace {
// A suspended sequence always belongs to a started one, whose sequencer keeps its clock.
const Sequencer* SequencerOf(std::coroutine_handle<Sequence::promise_type> h) {
    const SequenceRoot* root = h.promise().root;
    return root ? root->sequencer : nullptr;
}
int64_t FrameOf(std::coroutine_handle<Sequence::promise_type> h) {
    const Sequencer* s = SequencerOf(h);
    return s ? s->CurrentFrame() : 0;
}
}  // namespace

void NextFrame::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
    auto& w = h.promise().wait;
    w.kind = SequenceWait::Kind::NextFrame;
    w.sinceFrame = FrameOf(h);
}

void Seconds::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
    auto& w = h.promise().wait;
    w.kind = SequenceWait::Kind::Seconds;
    w.sinceFrame = FrameOf(h);
    const Sequencer* s = SequencerOf(h);
    w.due = (s ? s->CurrentTime() : 0) + seconds;
}

void Until::await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept {
    auto& w = h.promise().wait;
    w.kind = SequenceWait::Kind::Until;
    w.sinceFrame = FrameOf(h);
    w.predicate = std::move(predicate);
}

void SequenceHandle::Stop() {
    if (m_Sequencer) m_Sequencer->Stop(m_Id);
}

bool SequenceHandle::IsRunning() const {
    return m_Sequencer && m_Sequencer->IsRunning(m_Id);
}

int64_t Sequencer::CurrentFrame() const {
    return m_Clock->FrameCount();
}
double Sequencer::CurrentTime() const {
    return m_Clock->Now();
}

// Coroutine handles do not own their frames, so freeing the lists alone would leak them.
Sequencer::~Sequencer() {
    StopAll();
}

SequenceHandle Sequencer::Start(Sequence sequence, const void* owner) {
    // Release empties the parameter, so its destructor leaves the frame alone; Destroy frees it
    // later.
    auto handle = sequence.Release();
    if (!handle) return {};
    auto entry = std::make_unique<SequenceRoot>();
    entry->root = handle;
    entry->leaf = handle;
    entry->sequencer = this;
    entry->owner = owner;
    entry->id = m_NextId++;
    // Must precede Step, because awaiters in the first step reach the clock through it.
    handle.promise().root = entry.get();
    SequenceRoot& ref = *entry;
    (m_Resuming ? m_Started : m_Roots).push_back(std::move(entry));
    const uint64_t id = ref.id;
    // The first step runs before Start returns.
    Step(ref);
    return SequenceHandle(this, id);
}

void Sequencer::Step(SequenceRoot& entry) {
    entry.running = true;
    auto leaf = entry.leaf;
    leaf.promise().wait = {};
    leaf.resume();
    // Hand-overs between awaiting and awaited sequences run here, one after another, until the
    // innermost one waits or the whole sequence ends: one step, as a stop from inside finishes.
    while (entry.handover)
        std::exchange(entry.handover, {}).resume();
    // Cleared first, or Destroy would only note a stop and return.
    entry.running = false;
    if (entry.stopRequested || entry.finished) Destroy(entry);
}

void Sequencer::Destroy(SequenceRoot& entry) {
    if (entry.running) {
        entry.stopRequested = true;  // stopped from inside its own step: finish the step first
        return;
    }
    if (entry.root) {
        // Destroying the root frame destroys any inner sequence it is awaiting.
        auto root = entry.root;
        // Cleared before the destroy, so a destructor in the frame that calls Stop finds no root
        // and cannot destroy it twice.
        entry.root = {};
        root.destroy();
    }
    entry.finished = true;
}

void Sequencer::Stop(uint64_t id) {
    for (auto* list : {&m_Roots, &m_Started})
        for (auto& e : *list)
            if (e->id == id && e->root) Destroy(*e);
}

void Sequencer::StopAllOf(const void* owner) {
    // Null is Start's default owner, so going on would stop every sequence started without one.
    if (!owner) return;
    for (auto* list : {&m_Roots, &m_Started})
        for (auto& e : *list)
            if (e->owner == owner && e->root) Destroy(*e);
}

void Sequencer::StopAll() {
    for (auto* list : {&m_Roots, &m_Started})
        for (auto& e : *list)
            if (e->root) Destroy(*e);
}

// A sequence that stops itself still counts as running until its step is over.
bool Sequencer::IsRunning(uint64_t id) const {
    for (auto* list : {&m_Roots, &m_Started})
        for (auto& e : *list)
            if (e->id == id) return e->root && !e->finished;
    return false;
}

void Sequencer::Resume(int64_t frame, double now) {
    m_Resuming = true;
    // Sequences started during this pass go to m_Started, so none is resumed here right after its
    // first step.
    for (size_t i = 0; i < m_Roots.size(); ++i) {
        SequenceRoot& e = *m_Roots[i];
        if (!e.root || e.finished) continue;
        const SequenceWait& w = e.leaf.promise().wait;
        // A wait begun in frame 10 is skipped at frame 10 and first tested at 11.
        if (frame <= w.sinceFrame) continue;  // a wait never ends in the frame it began
        bool ready = false;
        switch (w.kind) {
            // None is left when a frame suspends without recording a wait of its own.
            case SequenceWait::Kind::None:
            case SequenceWait::Kind::NextFrame:
                ready = true;
                break;
            case SequenceWait::Kind::Seconds:
                ready = now + kTimeEpsilon >= w.due;
                break;
            case SequenceWait::Kind::Until:
                ready = w.predicate();
                break;
        }
        if (ready) Step(e);
    }
    m_Resuming = false;
    // Swept only after the pass, since erasing during it would shift the indices; appending
    // m_Started then keeps the start order.
    std::erase_if(m_Roots, [](const auto& e) { return !e->root; });
    for (auto& e : m_Started)
        if (e->root) m_Roots.push_back(std::move(e));
    m_Started.clear();
}

bool Sequencer::NeedsFrame() const {
    for (auto& e : m_Roots) {
        if (!e->root) continue;
        auto k = e->leaf.promise().wait.kind;
        // An Until has to be polled, so it needs frames too; only timed waits can rely on NextDue.
        if (k != SequenceWait::Kind::Seconds) return true;
    }
    return false;
}

double Sequencer::NextDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (auto& e : m_Roots)
        if (e->root && e->leaf.promise().wait.kind == SequenceWait::Kind::Seconds)
            due = std::min(due, e->leaf.promise().wait.due);
    return due;
}

// Sequences started during a Resume are counted only once that pass has ended.
int Sequencer::Count() const {
    int n = 0;
    for (auto& e : m_Roots)
        n += e->root ? 1 : 0;
    return n;
}

}  // namespace engine
