#include "window_manager.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/base/xml_check.h"
#include "engine/files/resource_repository.h"
#include "gui_reader.h"

namespace KSM {

namespace {

// The window-type registry: filled by static initialisers before main, so it
// is made on first use.
struct KCWindowTypeRegistry {
    std::mutex lock;
    std::map<std::string, KCWindowManager::WindowCreator> creators;
};

KCWindowTypeRegistry& TypeRegistry() {
    static KCWindowTypeRegistry registry;
    return registry;
}

using Guard = std::lock_guard<KCMutex>;

// Reports reach their callback one at a time: the callback (the tutorial)
// hears both threads and both managers, and is not made for two at once.
// One lock for the reports of every manager, taken with no manager's lock
// held, so that it stands in no order against theirs.
KCMutex& ReportLock() {
    static KCMutex lock;
    return lock;
}

// Runs a call out of the manager (into a window, a report or the repository)
// with the manager's lock let go: the game's windows call into other managers
// whose windows call back into this one, and two managers each holding its
// own lock while waiting for the other's would deadlock.
template <typename Call>
auto Unlocked(std::unique_lock<KCMutex>& lock, Call&& call) -> decltype(call()) {
    struct Relock {
        std::unique_lock<KCMutex>& lock;
        ~Relock() { lock.lock(); }
    };
    lock.unlock();
    Relock relock{lock};
    return call();
}

}  // namespace

// ---------------------------------------------------------------- registry

KCWindowManager::WindowCreator KCWindowManager::RegisterType(const std::string& typeName,
                                                             WindowCreator creator) {
    KCWindowTypeRegistry& registry = TypeRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.creators[typeName] = creator;
    return creator;
}

KCWindow* KCWindowManager::CreateByType(const std::string& typeName) {
    WindowCreator creator = nullptr;
    {
        KCWindowTypeRegistry& registry = TypeRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        const auto it = registry.creators.find(typeName);
        if (it != registry.creators.end()) creator = it->second;
    }
    return creator ? creator() : nullptr;
}

bool KCWindowManager::IsTypeRegistered(const std::string& typeName) {
    KCWindowTypeRegistry& registry = TypeRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto it = registry.creators.find(typeName);
    return it != registry.creators.end() && it->second != nullptr;
}

// ---------------------------------------------------------------- life

KCWindowManager::KCWindowManager(WindowFactory factory, KCLocalization* table)
    : m_table(table), m_factory(factory) {}

KCWindowManager::~KCWindowManager() { DeleteAll(); }

void KCWindowManager::SetEventCallback(void* context, ReportFunc function) {
    Guard guard(m_lock);
    m_reportContext = context;
    m_reportFunction = function;
}

void KCWindowManager::SetSoundCallback(void* context, KCWindow::SoundFunc function) {
    Guard guard(m_lock);
    m_soundContext = context;
    m_soundFunction = function;
}

// ---------------------------------------------------------------- loading

bool KCWindowManager::LoadScenes(const std::string& fileName) {
    if (!m_factory) return false;
    if (!gResourceRepository) return false;
    pugi::xml_document* document = gResourceRepository->GetXml(fileName);
    checkXmlLoad(document, fileName);
    if (!document) return false;
    // The names first: loading the windows goes back to the repository.
    std::vector<std::string> files;
    for (pugi::xml_node scene = document->document_element().first_child(); scene;
         scene = scene.next_sibling()) {
        if (scene.type() != pugi::node_element) continue;
        if (const pugi::xml_attribute file = scene.attribute("file")) files.push_back(file.as_string());
    }
    gResourceRepository->Release(fileName);
    for (const std::string& file : files) LoadWindow(file);
    return true;
}

KCWindow* KCWindowManager::LoadWindow(const std::string& fileName) {
    if (!gResourceRepository) return nullptr;
    pugi::xml_document* document = gResourceRepository->GetXml(fileName);
    checkXmlLoad(document, fileName);
    if (!document) return nullptr;
    // The window is made and set up before it joins the list, where the
    // other thread can see it.
    KCWindow* window = CreateFromDocument(*document);
    if (!window && m_factory) window = m_factory(*document);
    if (window) {
        void* soundContext = nullptr;
        KCWindow::SoundFunc soundFunction = nullptr;
        {
            Guard guard(m_lock);
            soundContext = m_soundContext;
            soundFunction = m_soundFunction;
        }
        window->SetManager(this);
        window->SetSoundCallback(soundContext, soundFunction);
        LocalizeWindowTree(window);
        Guard guard(m_lock);
        m_windows.push_back(window);
    }
    gResourceRepository->Release(fileName);
    return window;
}

KCWindow* KCWindowManager::CreateFromDocument(const pugi::xml_document& document) {
    const pugi::xml_node element = document.document_element();
    if (!element) return nullptr;
    KCWindow* window = CreateByType(element.attribute("_type").as_string());
    if (window) window->Load(element);
    return window;
}

void KCWindowManager::LocalizeWindowTree(KCWindow* window) {
    if (!window) return;
    LocalizeGuiTree(window->GetGuiRoot()->GetRoot(), m_table);
}

// ---------------------------------------------------------------- lookup

KCWindow* KCWindowManager::FindLocked(const std::string& name) const {
    for (KCWindow* window : m_windows)
        if (window->GetName() == name) return window;
    return nullptr;
}

bool KCWindowManager::IsOnStack(const KCWindow* window) const {
    return std::find(m_open.begin(), m_open.end(), window) != m_open.end();
}

KCWindow* KCWindowManager::Find(const std::string& name) {
    Guard guard(m_lock);
    return FindLocked(name);
}

KCWindow* KCWindowManager::FindOpen(const std::string& name) {
    Guard guard(m_lock);
    for (KCWindow* window : m_open)
        if (window->GetName() == name) return window;
    // Opened during the running walk: open already, on the stack soon.
    for (KCWindow* window : m_deferred)
        if (window->GetName() == name) return window;
    return nullptr;
}

std::vector<KCWindow*> KCWindowManager::GetWindows() {
    Guard guard(m_lock);
    return m_windows;
}

std::vector<KCWindow*> KCWindowManager::GetOpenWindows() {
    Guard guard(m_lock);
    return m_open;
}

std::vector<KCWindow*> KCWindowManager::GetQueue() {
    Guard guard(m_lock);
    return std::vector<KCWindow*>(m_queue.begin(), m_queue.end());
}

bool KCWindowManager::IsDispatching() const {
    Guard guard(m_lock);
    return m_dispatchDepth > 0;
}

// ---------------------------------------------------------------- opening and closing

void KCWindowManager::Prepare(const std::string& name) {
    KCWindow* window = Find(name);
    if (window) window->LoadResources();
}

KCWindow* KCWindowManager::Open(const std::string& name, bool instant) {
    Lock lock(m_lock);
    KCWindow* window = FindLocked(name);
    if (window) OpenLocked(lock, window, instant);
    return window;
}

void KCWindowManager::OpenLocked(Lock& lock, KCWindow* window, bool instant) {
    if (window->IsOpen()) {
        // A window still running its hide opens again once the hide is over:
        // a screen change must not be lost because the screen was leaving.
        if (window->IsHiding()) {
            CancelReopen(window);
            m_reopens.push_back({window, instant});
        }
        return;
    }
    ShowAndAdd(lock, window, instant);
}

void KCWindowManager::ShowAndAdd(Lock& lock, KCWindow* window, bool instant) {
    Unlocked(lock, [window, instant] {
        if (!window->IsLoaded()) window->LoadResources();
        window->Show(instant);
    });
    if (m_dispatchDepth > 0) {
        if (std::find(m_deferred.begin(), m_deferred.end(), window) == m_deferred.end())
            m_deferred.push_back(window);
    } else {
        AddOpen(lock, window);
    }
}

void KCWindowManager::CancelReopen(const KCWindow* window) {
    m_reopens.erase(std::remove_if(m_reopens.begin(), m_reopens.end(),
                                   [window](const KS_PENDING_OPEN& open) { return open.window == window; }),
                    m_reopens.end());
}

void KCWindowManager::CancelQueueTurn(const KCWindow* window) {
    if (m_queueWaiting.window == window) m_queueWaiting = KS_PENDING_OPEN();
}

void KCWindowManager::OnHideEnded(Lock& lock, KCWindow* window) {
    // Its turn in the queue came while it hid: it opens now, from the queue,
    // and once only.
    if (m_queueWaiting.window == window) {
        const bool instant = m_queueWaiting.instant;
        m_queueWaiting = KS_PENDING_OPEN();
        CancelReopen(window);
        ShowAndAdd(lock, window, instant);
        return;
    }
    AdvanceQueue(lock, window);
    const auto it = std::find_if(m_reopens.begin(), m_reopens.end(),
                                 [window](const KS_PENDING_OPEN& open) { return open.window == window; });
    if (it == m_reopens.end()) return;
    const bool instant = it->instant;
    m_reopens.erase(it);
    if (!window->IsOpen()) ShowAndAdd(lock, window, instant);
}

KCWindow_Confirm* KCWindowManager::OpenConfirm(const std::string& name, void* context,
                                               KCWindow_Confirm::ResultFunc function,
                                               bool instant) {
    auto* confirm = dynamic_cast<KCWindow_Confirm*>(Open(name, instant));
    if (confirm) confirm->SetResultCallback(context, function);
    return confirm;
}

KCWindow_Confirm* KCWindowManager::OpenConfirmChoice(const std::string& name, void* context,
                                                     KCWindow_Confirm::ChoiceFunc function,
                                                     bool instant) {
    auto* confirm = dynamic_cast<KCWindow_Confirm*>(Open(name, instant));
    if (confirm) confirm->SetChoiceCallback(context, function);
    return confirm;
}

KCWindow* KCWindowManager::Close(const std::string& name, bool instant) {
    Lock lock(m_lock);
    KCWindow* window = FindLocked(name);
    if (!window) return nullptr;
    CancelReopen(window);
    CancelQueueTurn(window);
    const bool open = window->IsOpen();
    lock.unlock();
    if (open) window->Hide(instant);
    return window;
}

void KCWindowManager::CloseAll(bool instant) {
    Lock lock(m_lock);
    m_reopens.clear();
    m_queueWaiting = KS_PENDING_OPEN();
    // A copy: a hide callback may open windows. The windows opened earlier in
    // the running walk are shown but not on the stack yet: they close too.
    std::vector<KCWindow*> open = m_open;
    for (KCWindow* window : m_deferred)
        if (!IsOnStack(window)) open.push_back(window);
    lock.unlock();
    for (KCWindow* window : open) window->Hide(instant);
}

KCWindow* KCWindowManager::Queue(const std::string& name, bool instant) {
    Lock lock(m_lock);
    KCWindow* window = FindLocked(name);
    if (!window) return nullptr;
    // In the queue before it opens: the open lets go of the lock, and a
    // window queued meanwhile must wait for this one.
    const bool first = m_queue.empty();
    m_queue.push_back(window);
    if (first) {
        if (window->IsHiding()) m_queueWaiting = {window, instant};
        else OpenLocked(lock, window, instant);
    }
    return window;
}

void KCWindowManager::AdvanceQueue(Lock& lock, KCWindow* left) {
    if (m_queue.empty() || m_queue.front() != left) return;
    m_queue.pop_front();
    if (m_queue.empty()) return;
    KCWindow* next = m_queue.front();
    if (next->IsHiding()) {
        m_queueWaiting = {next, false};
        return;
    }
    if (next->IsOpen()) return;
    ShowAndAdd(lock, next, false);
}

void KCWindowManager::AddOpen(Lock& lock, KCWindow* window) {
    // A window whose hide ended and that was shown again before it left the
    // stack is on it already: it keeps its place and is not reported twice.
    if (IsOnStack(window)) {
        std::stable_sort(m_open.begin(), m_open.end(), &KCWindowManager::CompareLayer);
        return;
    }
    m_open.insert(m_open.begin(), window);
    // Sorted first, so that activation sees the stack in its final order.
    std::stable_sort(m_open.begin(), m_open.end(), &KCWindowManager::CompareLayer);
    if (window->IsModal()) UpdateActivationLocked(lock);
    Report(lock, "open." + window->GetName());
}

bool KCWindowManager::CompareLayer(const KCWindow* a, const KCWindow* b) {
    return a->GetLayer() > b->GetLayer();
}

// ---------------------------------------------------------------- resources

void KCWindowManager::Unload(const std::string& name) {
    KCWindow* window = Find(name);
    if (window) window->UnloadResources(false);
}

void KCWindowManager::UnloadAll(bool force) {
    std::vector<KCWindow*> windows;
    {
        Guard guard(m_lock);
        m_reopens.clear();
        windows = m_windows;
    }
    for (KCWindow* window : windows)
        if (window->IsLoaded()) window->UnloadResources(force);
    if (gResourceRepository) gResourceRepository->CollectGarbage();
}

void KCWindowManager::Refresh(const std::string& name) {
    KCWindow* window = Find(name);
    if (window) window->Refresh();
}

void KCWindowManager::RefreshAll() {
    for (KCWindow* window : GetWindows()) window->Refresh();
}

void KCWindowManager::DeleteAll() {
    std::vector<KCWindow*> windows;
    {
        Guard guard(m_lock);
        windows.swap(m_windows);
        m_open.clear();
        m_queue.clear();
        m_deferred.clear();
        m_reopens.clear();
        m_queueWaiting = KS_PENDING_OPEN();
    }
    for (KCWindow* window : windows) delete window;
}

// ---------------------------------------------------------------- per frame
//
// The walks go over a copy of the open stack, taken under the lock; the
// stack itself does not change while one runs (opens wait for its end).

void KCWindowManager::Update() {
    Lock lock(m_lock);
    BeginDispatch();
    const std::vector<KCWindow*> open = m_open;
    for (KCWindow* window : open) {
        if (Unlocked(lock, [window] { return window->Update(); }) != 0) continue;
        // Its hide has ended: it leaves the stack, and the windows below it
        // are ticked again from the next frame.
        const auto it = std::find(m_open.begin(), m_open.end(), window);
        if (it != m_open.end()) m_open.erase(it);
        Report(lock, "close." + window->GetName());
        if (window->IsModal()) UpdateActivationLocked(lock);
        OnHideEnded(lock, window);
        break;
    }
    EndDispatch(lock);
}

void KCWindowManager::DrawAll() {
    const std::vector<KCWindow*> open = GetOpenWindows();
    for (auto it = open.rbegin(); it != open.rend(); ++it) (*it)->Draw();
}

// ---------------------------------------------------------------- input

bool KCWindowManager::OnPress(int32_t code) {
    Lock lock(m_lock);
    BeginDispatch();
    const std::vector<KCWindow*> open = m_open;
    bool handled = false;
    for (KCWindow* window : open) {
        const intptr_t result = Unlocked(lock, [window, code] { return window->OnButtonDown(code); });
        if (result != 0 || window->IsModal()) {
            handled = true;
            break;
        }
    }
    EndDispatch(lock);
    return handled;
}

bool KCWindowManager::OnRelease(int32_t code) {
    Lock lock(m_lock);
    BeginDispatch();
    const std::vector<KCWindow*> open = m_open;
    bool handled = false;
    for (KCWindow* window : open) {
        if (KS_GUI_EVENT* event = Unlocked(lock, [window, code] { return window->OnButtonUp(code); })) {
            Report(lock, "click." + window->GetName() + "." + std::to_string(event->id));
            handled = true;
            break;
        }
        if (window->IsModal()) {
            handled = true;
            break;
        }
    }
    EndDispatch(lock);
    return handled;
}

bool KCWindowManager::OnMouseMove() {
    Lock lock(m_lock);
    // Opens from hover handlers wait for the walk's end like any other.
    BeginDispatch();
    const std::vector<KCWindow*> open = m_open;
    bool handled = false;
    for (KCWindow* window : open) {
        if (Unlocked(lock, [window] { return window->OnMouseMove(); }) != nullptr || window->IsModal()) {
            handled = true;
            break;
        }
    }
    EndDispatch(lock);
    return handled;
}

// ---------------------------------------------------------------- activation

void KCWindowManager::UpdateActivation() {
    Lock lock(m_lock);
    UpdateActivationLocked(lock);
}

void KCWindowManager::UpdateActivationLocked(Lock& lock) {
    BeginDispatch();
    const std::vector<KCWindow*> open = m_open;
    Unlocked(lock, [&open] {
        bool belowModal = false;
        for (KCWindow* window : open) {
            if (belowModal) {
                window->Deactivate();
            } else {
                window->Activate();
                if (window->IsModal()) belowModal = true;
            }
        }
    });
    EndDispatch(lock);
}

// ---------------------------------------------------------------- helpers

void KCWindowManager::BeginDispatch() { ++m_dispatchDepth; }

void KCWindowManager::EndDispatch(Lock& lock) {
    if (--m_dispatchDepth > 0) return;
    while (!m_deferred.empty()) {
        std::vector<KCWindow*> deferred;
        deferred.swap(m_deferred);
        for (KCWindow* window : deferred) AddOpen(lock, window);
    }
}

void KCWindowManager::Report(Lock& lock, const std::string& text) {
    const ReportFunc function = m_reportFunction;
    void* const context = m_reportContext;
    if (!function) return;
    Unlocked(lock, [function, context, &text] {
        Guard serial(ReportLock());
        function(context, text);
    });
}

}  // namespace KSM
