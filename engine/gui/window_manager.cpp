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
    Guard guard(m_lock);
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
    Guard guard(m_lock);
    if (!gResourceRepository) return nullptr;
    pugi::xml_document* document = gResourceRepository->GetXml(fileName);
    checkXmlLoad(document, fileName);
    if (!document) return nullptr;
    KCWindow* window = CreateFromDocument(*document);
    if (!window && m_factory) window = m_factory(*document);
    if (window) {
        window->SetManager(this);
        window->SetSoundCallback(m_soundContext, m_soundFunction);
        LocalizeWindowTree(window);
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
    Guard guard(m_lock);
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

// ---------------------------------------------------------------- opening and closing

void KCWindowManager::Prepare(const std::string& name) {
    Guard guard(m_lock);
    if (KCWindow* window = FindLocked(name)) window->LoadResources();
}

KCWindow* KCWindowManager::Open(const std::string& name, bool instant) {
    Guard guard(m_lock);
    KCWindow* window = FindLocked(name);
    if (!window) return nullptr;
    if (window->IsOpen()) {
        // A window still running its hide opens again once the hide is over:
        // a screen change must not be lost because the screen was leaving.
        if (window->IsHiding()) {
            CancelReopen(window);
            m_reopens.push_back({window, instant});
        }
        return window;
    }
    ShowAndAdd(window, instant);
    return window;
}

void KCWindowManager::ShowAndAdd(KCWindow* window, bool instant) {
    if (!window->IsLoaded()) window->LoadResources();
    window->Show(instant);
    if (IsDispatching()) {
        if (std::find(m_deferred.begin(), m_deferred.end(), window) == m_deferred.end())
            m_deferred.push_back(window);
    } else {
        AddOpen(window);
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

void KCWindowManager::OnHideEnded(KCWindow* window) {
    // Its turn in the queue came while it hid: it opens now, from the queue,
    // and once only.
    if (m_queueWaiting.window == window) {
        const bool instant = m_queueWaiting.instant;
        m_queueWaiting = KS_PENDING_OPEN();
        CancelReopen(window);
        ShowAndAdd(window, instant);
        return;
    }
    AdvanceQueue(window);
    const auto it = std::find_if(m_reopens.begin(), m_reopens.end(),
                                 [window](const KS_PENDING_OPEN& open) { return open.window == window; });
    if (it == m_reopens.end()) return;
    const bool instant = it->instant;
    m_reopens.erase(it);
    if (!window->IsOpen()) ShowAndAdd(window, instant);
}

KCWindow_Confirm* KCWindowManager::OpenConfirm(const std::string& name, void* context,
                                               KCWindow_Confirm::ResultFunc function,
                                               bool instant) {
    Guard guard(m_lock);
    auto* confirm = dynamic_cast<KCWindow_Confirm*>(Open(name, instant));
    if (confirm) confirm->SetResultCallback(context, function);
    return confirm;
}

KCWindow_Confirm* KCWindowManager::OpenConfirmChoice(const std::string& name, void* context,
                                                     KCWindow_Confirm::ChoiceFunc function,
                                                     bool instant) {
    Guard guard(m_lock);
    auto* confirm = dynamic_cast<KCWindow_Confirm*>(Open(name, instant));
    if (confirm) confirm->SetChoiceCallback(context, function);
    return confirm;
}

KCWindow* KCWindowManager::Close(const std::string& name, bool instant) {
    Guard guard(m_lock);
    KCWindow* window = FindLocked(name);
    if (!window) return nullptr;
    CancelReopen(window);
    CancelQueueTurn(window);
    if (window->IsOpen()) window->Hide(instant);
    return window;
}

void KCWindowManager::CloseAll(bool instant) {
    Guard guard(m_lock);
    m_reopens.clear();
    m_queueWaiting = KS_PENDING_OPEN();
    // A copy: a hide callback may open windows. The windows opened earlier in
    // the running walk are shown but not on the stack yet: they close too.
    std::vector<KCWindow*> open = m_open;
    for (KCWindow* window : m_deferred)
        if (!IsOnStack(window)) open.push_back(window);
    for (KCWindow* window : open) window->Hide(instant);
}

KCWindow* KCWindowManager::Queue(const std::string& name, bool instant) {
    Guard guard(m_lock);
    KCWindow* window = FindLocked(name);
    if (!window) return nullptr;
    if (m_queue.empty()) {
        if (window->IsHiding()) m_queueWaiting = {window, instant};
        else Open(name, instant);
    }
    m_queue.push_back(window);
    return window;
}

void KCWindowManager::AdvanceQueue(KCWindow* left) {
    if (m_queue.empty() || m_queue.front() != left) return;
    m_queue.pop_front();
    if (m_queue.empty()) return;
    KCWindow* next = m_queue.front();
    if (next->IsHiding()) {
        m_queueWaiting = {next, false};
        return;
    }
    if (next->IsOpen()) return;
    ShowAndAdd(next, false);
}

void KCWindowManager::AddOpen(KCWindow* window) {
    // A window whose hide ended and that was shown again before it left the
    // stack is on it already: it keeps its place and is not reported twice.
    if (IsOnStack(window)) {
        std::stable_sort(m_open.begin(), m_open.end(), &KCWindowManager::CompareLayer);
        return;
    }
    m_open.insert(m_open.begin(), window);
    // Sorted first, so that activation sees the stack in its final order.
    std::stable_sort(m_open.begin(), m_open.end(), &KCWindowManager::CompareLayer);
    if (window->IsModal()) UpdateActivation();
    Report("open." + window->GetName());
}

bool KCWindowManager::CompareLayer(const KCWindow* a, const KCWindow* b) {
    return a->GetLayer() > b->GetLayer();
}

// ---------------------------------------------------------------- resources

void KCWindowManager::Unload(const std::string& name) {
    Guard guard(m_lock);
    if (KCWindow* window = FindLocked(name)) window->UnloadResources(false);
}

void KCWindowManager::UnloadAll(bool force) {
    Guard guard(m_lock);
    m_reopens.clear();
    for (KCWindow* window : m_windows)
        if (window->IsLoaded()) window->UnloadResources(force);
    if (gResourceRepository) gResourceRepository->CollectGarbage();
}

void KCWindowManager::Refresh(const std::string& name) {
    Guard guard(m_lock);
    if (KCWindow* window = FindLocked(name)) window->Refresh();
}

void KCWindowManager::RefreshAll() {
    Guard guard(m_lock);
    for (KCWindow* window : m_windows) window->Refresh();
}

void KCWindowManager::DeleteAll() {
    Guard guard(m_lock);
    std::vector<KCWindow*> windows;
    windows.swap(m_windows);
    m_open.clear();
    m_queue.clear();
    m_deferred.clear();
    m_reopens.clear();
    m_queueWaiting = KS_PENDING_OPEN();
    for (KCWindow* window : windows) delete window;
}

// ---------------------------------------------------------------- per frame

void KCWindowManager::Update() {
    Guard guard(m_lock);
    BeginDispatch();
    for (size_t i = 0; i < m_open.size(); ++i) {
        KCWindow* window = m_open[i];
        if (window->Update() != 0) continue;
        // Its hide has ended: it leaves the stack, and the windows below it
        // are ticked again from the next frame.
        m_open.erase(std::find(m_open.begin(), m_open.end(), window));
        Report("close." + window->GetName());
        if (window->IsModal()) UpdateActivation();
        OnHideEnded(window);
        break;
    }
    EndDispatch();
}

void KCWindowManager::DrawAll() {
    Guard guard(m_lock);
    for (size_t i = m_open.size(); i-- > 0;) {
        if (i < m_open.size()) m_open[i]->Draw();
    }
}

// ---------------------------------------------------------------- input

bool KCWindowManager::OnPress(int32_t code) {
    Guard guard(m_lock);
    BeginDispatch();
    bool handled = false;
    for (size_t i = 0; i < m_open.size(); ++i) {
        KCWindow* window = m_open[i];
        if (window->OnButtonDown(code) != 0 || window->IsModal()) {
            handled = true;
            break;
        }
    }
    EndDispatch();
    return handled;
}

bool KCWindowManager::OnRelease(int32_t code) {
    Guard guard(m_lock);
    BeginDispatch();
    bool handled = false;
    for (size_t i = 0; i < m_open.size(); ++i) {
        KCWindow* window = m_open[i];
        if (KS_GUI_EVENT* event = window->OnButtonUp(code)) {
            Report("click." + window->GetName() + "." + std::to_string(event->id));
            handled = true;
            break;
        }
        if (window->IsModal()) {
            handled = true;
            break;
        }
    }
    EndDispatch();
    return handled;
}

bool KCWindowManager::OnMouseMove() {
    Guard guard(m_lock);
    // Opens from hover handlers wait for the walk's end like any other.
    BeginDispatch();
    bool handled = false;
    for (size_t i = 0; i < m_open.size(); ++i) {
        KCWindow* window = m_open[i];
        if (window->OnMouseMove() || window->IsModal()) {
            handled = true;
            break;
        }
    }
    EndDispatch();
    return handled;
}

// ---------------------------------------------------------------- activation

void KCWindowManager::UpdateActivation() {
    Guard guard(m_lock);
    BeginDispatch();
    bool belowModal = false;
    for (size_t i = 0; i < m_open.size(); ++i) {
        KCWindow* window = m_open[i];
        if (belowModal) {
            window->Deactivate();
        } else {
            window->Activate();
            if (window->IsModal()) belowModal = true;
        }
    }
    EndDispatch();
}

// ---------------------------------------------------------------- helpers

void KCWindowManager::BeginDispatch() { ++m_dispatchDepth; }

void KCWindowManager::EndDispatch() {
    if (--m_dispatchDepth > 0) return;
    while (!m_deferred.empty()) {
        std::vector<KCWindow*> deferred;
        deferred.swap(m_deferred);
        for (KCWindow* window : deferred) AddOpen(window);
    }
}

void KCWindowManager::Report(const std::string& text) {
    if (m_reportFunction) m_reportFunction(m_reportContext, text);
}

}  // namespace KSM
