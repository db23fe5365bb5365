#include "engine/Completion.h"

#include <algorithm>

namespace engine {

// The wait's predicate shares the signal's state, so it outlives neither side's frame.
void Completion::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
    Until([done = m_Done] { return *done; }).await_suspend(h);
}

bool AllOf::IsDone() const {
    return std::all_of(m_Parts.begin(), m_Parts.end(), [](const Completion& c) { return c.IsDone(); });
}

void AllOf::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
    Until([all = *this] { return all.IsDone(); }).await_suspend(h);
}

}  // namespace engine
