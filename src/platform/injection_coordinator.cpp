#include "platform/injection_coordinator.h"

namespace qb {

InjectionCoordinator& InjectionCoordinator::instance()
{
    static InjectionCoordinator coordinator;
    return coordinator;
}

void InjectionCoordinator::enqueue(std::function<QFuture<void>()> step)
{
    m_queue.push_back(std::move(step));
    if (!m_running) {
        startNext();
    }
}

void InjectionCoordinator::startNext()
{
    if (m_queue.empty()) {
        m_running = false;
        return;
    }
    m_running = true;
    auto step = std::move(m_queue.front());
    m_queue.pop_front();
    // The step settles its caller's promise itself and never fails, so the queue always moves on.
    step().then(uiContext(), [this](QFuture<void>) { startNext(); });
}

} // namespace qb
