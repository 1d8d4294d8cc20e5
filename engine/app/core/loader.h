#pragma once
// Base of background loaders: a worker function runs on its own thread and
// reports its progress (0 to 100) to the main thread.

#include <atomic>
#include <cstdint>
#include <vector>

#include "thread.h"

namespace KSM {

class KC_LOADER {
public:
    using Worker = int32_t (*)(KC_LOADER* loader);

    explicit KC_LOADER(Worker worker);
    KC_LOADER(const KC_LOADER&) = delete;
    KC_LOADER& operator=(const KC_LOADER&) = delete;
    // Waits for the worker to end and removes its thread record. A derived
    // loader whose worker uses the derived part should call Join() in its own
    // destructor.
    virtual ~KC_LOADER();

    // Starts the worker on a new thread with this loader as its argument.
    // A loader starts once; later calls do nothing.
    virtual void Start();
    // Progress (read unsigned) is at least 100.
    virtual bool IsDone();
    virtual void Draw() = 0;
    virtual void Update() = 0;

    void SetProgress(int32_t value) { m_progress.store(value); }
    int32_t GetProgress() const { return m_progress.load(); }
    // 0 before Start; 259 while the worker runs; its result afterwards; -1
    // when the thread could not be started.
    int32_t GetResult() const;
    // Waits for the worker to end and removes its thread record; nothing when
    // not started or already joined. GetResult keeps the worker's result.
    void Join();

protected:
    KCMutex m_lock;  // for data a derived loader shares with its worker
    std::atomic<int32_t> m_progress{0};
    uint32_t m_spareValue = 0;
    std::vector<uint8_t> m_spareBuffer;

private:
    Worker m_worker;
    KCThread* m_thread = nullptr;
    bool m_started = false;
    int32_t m_joinedResult = 0;

    static int32_t RunWorker(void* loader);
};

}  // namespace KSM
