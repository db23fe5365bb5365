#include "engine/Completion.h"

#include <algorithm>

namespace engine {

// The wait keeps its own share of the signal, so it points into neither side.
void Completion::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
    Until([done = m_Done] { return *done; }).await_suspend(h);
}

bool AllOf::IsDone() const {
    return std::all_of(m_Parts.begin(), m_Parts.end(),
                       [](const Completion& c) { return c.IsDone(); });
}

void AllOf::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
    Until([all = *this] { return all.IsDone(); }).await_suspend(h);
}

}  // namespace engine
