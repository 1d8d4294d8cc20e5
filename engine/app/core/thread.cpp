#include "thread.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "engine/base/fatal_exit.h"
#include "exit_guard.h"
#include "status.h"

namespace KSM {

KCMutex gSoundLock;

namespace {

// The records of started threads in creation order; records still in it at
// exit are the process's to end.
struct Registry {
    std::mutex lock;
    std::vector<KCThread*> records;
    uint32_t nextId = 1;
};

// Never destroyed: a static destructor that runs after this list's own would
// have (the application's, which stops the sound thread) still finds it.
Registry& GetRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

thread_local KCThread* tCurrent = nullptr;

bool IsOwnThread(const KCThread* record) {
    return record->handle.joinable() && record->handle.get_id() == std::this_thread::get_id();
}

// Asks the record's thread to stop and waits for its end; true when the thread
// has ended (now or before).
bool StopAndJoin(KCThread* record) {
    record->stopRequested.store(true);
    if (IsOwnThread(record)) return false;
    record->Join();
    return record->started;
}

}  // namespace

KCThread::~KCThread() {
    // A std::thread must never be destroyed while joinable.
    if (handle.joinable()) {
        if (IsOwnThread(this)) handle.detach();
        else StopAndJoin(this);
    }
}

void KCThread::Trampoline(KCThread* record) {
    tCurrent = record;
    WatchExitOnThisThread(true);
    int32_t result = record->function(record->argument);
    WatchExitOnThisThread(false);
    record->m_exitCode.store(static_cast<uint32_t>(result));
    record->finished.store(true);
    WakeFatalWaiters();
}

void KCThread::Join() {
    if (!handle.joinable() || IsOwnThread(this)) return;
    WaitServingFatal([this] { return finished.load(); });
    handle.join();
}

KCThread* KCThread::Create(KCThreadFunc function, void* argument) {
    KCThread* record = new KCThread;
    record->function = function;
    record->argument = argument;
    Registry& registry = GetRegistry();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        record->id = registry.nextId++;
        if (registry.nextId == 0) registry.nextId = 1;
        registry.records.push_back(record);
    }
    record->m_exitCode.store(KS_THREAD_STILL_ACTIVE);
    try {
        record->handle = std::thread(&KCThread::Trampoline, record);
        record->started = true;
    } catch (const std::system_error&) {
        // No thread: the record stays registered and reports all bits set.
        record->m_exitCode.store(0xFFFFFFFFu);
    }
    // Raising the priority needs privileges a desktop user does not have on
    // Linux, so engine threads keep the default scheduling.
    return record;
}

uint32_t KCThread::GetExitCode() const { return m_exitCode.load(); }

bool KCThread::Terminate() {
    if (IsOwnThread(this)) return false;
    bool ended = StopAndJoin(this);
    Unregister(this);
    return ended;
}

void KCThread::Unregister(KCThread* record) {
    if (!record) return;
    Registry& registry = GetRegistry();
    KCThread* found = nullptr;
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        auto it = std::find_if(registry.records.begin(), registry.records.end(),
                               [&](const KCThread* r) { return r->id == record->id; });
        if (it == registry.records.end()) return;
        // A thread cannot join itself; its record stays until another thread removes it.
        if (IsOwnThread(*it)) return;
        found = *it;
        registry.records.erase(it);
    }
    StopAndJoin(found);
    delete found;
}

void KCThread::JoinAll() {
    // Records are removed by their owners on the thread that is waiting
    // here, so the copy stays valid while it waits.
    std::vector<KCThread*> records;
    {
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        records = registry.records;
    }
    for (KCThread* record : records) {
        if (IsOwnThread(record)) continue;
        record->stopRequested.store(true);
        record->Join();
    }
}

bool KCThread::IsStopRequested() {
    return tCurrent != nullptr && tCurrent->stopRequested.load();
}

size_t KCThread::RegistrySize() {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.records.size();
}

bool KCThread::IsRegistered(const KCThread* record) {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return std::find(registry.records.begin(), registry.records.end(), record) != registry.records.end();
}

}  // namespace KSM
