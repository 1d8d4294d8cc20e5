#include "loader.h"

#include "status.h"

namespace KSM {

KC_LOADER::KC_LOADER(Worker worker) : m_worker(worker) {}

KC_LOADER::~KC_LOADER() { Join(); }

int32_t KC_LOADER::RunWorker(void* loader) {
    KC_LOADER* self = static_cast<KC_LOADER*>(loader);
    return self->m_worker ? self->m_worker(self) : KS_NOTHING;
}

void KC_LOADER::Start() {
    // A second worker would race the first over the same loader.
    if (m_started) return;
    m_started = true;
    m_thread = KCThread::Create(&KC_LOADER::RunWorker, this);
}

bool KC_LOADER::IsDone() { return static_cast<uint32_t>(m_progress.load()) >= 100u; }

int32_t KC_LOADER::GetResult() const {
    if (!m_started) return 0;
    if (!m_thread) return m_joinedResult;
    return static_cast<int32_t>(m_thread->GetExitCode());
}

void KC_LOADER::Join() {
    if (!m_thread) return;
    KCThread* thread = m_thread;
    // Stopping is a request only; the worker finishes its own work.
    thread->Join();
    m_joinedResult = static_cast<int32_t>(thread->GetExitCode());
    m_thread = nullptr;
    thread->Terminate();
}

}  // namespace KSM
