// The window manager: owns every window of one screen set.
//
// It loads window files, keeps every loaded window by name, keeps the stack
// of open windows ordered by layer (higher first; among equal layers the most
// recently opened on top), opens, closes and queues windows, hands input to
// the open windows from the top down (stopping at the first window that takes
// it or at a modal window), ticks them top down and draws them bottom up.
//
// A window opened while input or the update walks the stack is shown at once
// and joins the stack when the walk has ended, so a walk never sees the stack
// change under it.
//
// Reports go, as text, to one callback: "open." + name when a window joins
// the stack, "close." + name when a hidden window leaves it, and "click." +
// name + "." + GUI id when a window handled a release.
//
// The loader thread uses the manager while the main thread draws: the
// manager's lock guards its own lists. It is never held while the manager
// calls out (into a window, a report, the factory or the repository):
// windows call into other managers (the game's screens into the HUD's, the
// HUD's into the screens'), and two managers each holding its own lock
// across such a call could wait for each other for ever. A walk goes over
// the open stack as it was when the walk began; opens asked for meanwhile,
// from any thread, join the stack when it ends. Reports, from any thread and
// any manager, reach their callback one at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/thread.h"
#include "window.h"

namespace KSM {

class KCLocalization;

class KCWindowManager {
public:
    // Makes a new, loaded window from a parsed window file, or null.
    using WindowFactory = KCWindow* (*)(const pugi::xml_document& document);
    // Makes a new window of one registered type (not loaded), or null.
    using WindowCreator = KCWindow* (*)();
    using ReportFunc = void (*)(void* context, const std::string& report);

    // The factory is asked for window types the registry does not know; the
    // table translates the labels of every loaded window. Either may be null.
    KCWindowManager(WindowFactory factory, KCLocalization* table);
    // DeleteAll.
    ~KCWindowManager();
    KCWindowManager(const KCWindowManager&) = delete;
    KCWindowManager& operator=(const KCWindowManager&) = delete;

    // --- the window-type registry (one for the program) ---
    // Enters a creator under a type name, replacing an earlier one; returns
    // the creator.
    static WindowCreator RegisterType(const std::string& typeName, WindowCreator creator);
    // A new window of the type, or null for a type that is not registered.
    static KCWindow* CreateByType(const std::string& typeName);
    static bool IsTypeRegistered(const std::string& typeName);

    // --- callbacks ---
    void SetEventCallback(void* context, ReportFunc function);
    // The report callback in place, so that another listener can pass the
    // reports on to it.
    void* GetEventContext() const { return m_reportContext; }
    ReportFunc GetEventFunction() const { return m_reportFunction; }
    // Handed to every window loaded afterwards.
    void SetSoundCallback(void* context, KCWindow::SoundFunc function);

    // --- loading ---
    // False without a window factory. Otherwise every child element of the
    // root that has a "file" attribute names a window file to load, in
    // document order. A scenes file that does not parse ends the program.
    bool LoadScenes(const std::string& fileName);
    // Loads one window file (one that does not parse ends the program): the
    // registry by _type first, then the factory. Null when neither makes a
    // window.
    KCWindow* LoadWindow(const std::string& fileName);
    // By the registry: the window element's _type, then KCWindow::Load.
    KCWindow* CreateFromDocument(const pugi::xml_document& document);
    // Translates every wide-text label of the window's GUI.
    void LocalizeWindowTree(KCWindow* window);

    // --- lookup ---
    // The first window with exactly this name, among all or the open ones.
    KCWindow* Find(const std::string& name);
    KCWindow* FindOpen(const std::string& name);
    // Every loaded window in load order (a copy).
    std::vector<KCWindow*> GetWindows();
    // The open stack, top first (a copy).
    std::vector<KCWindow*> GetOpenWindows();
    // The queue, front first (a copy).
    std::vector<KCWindow*> GetQueue();

    // --- opening and closing ---
    // Loads the window's resources without opening it.
    void Prepare(const std::string& name);
    // Null for a name never loaded; an open window is returned unchanged,
    // but one still running its hide opens again when the hide has ended
    // (reports: close, then open). Otherwise loads its resources, shows it
    // and puts it on the stack (after the walk, while one runs).
    KCWindow* Open(const std::string& name, bool instant = false);
    // Open, then the confirm window's result or choice callback; null when
    // no window has the name or it is no confirm window.
    KCWindow_Confirm* OpenConfirm(const std::string& name, void* context,
                                  KCWindow_Confirm::ResultFunc function, bool instant = false);
    KCWindow_Confirm* OpenConfirmChoice(const std::string& name, void* context,
                                        KCWindow_Confirm::ChoiceFunc function,
                                        bool instant = false);
    // Hides the window when it is open; it stays on the stack, drawn and
    // ticked, until its hide has ended. An open asked for during its hide is
    // dropped. The window, or null for an unknown name.
    KCWindow* Close(const std::string& name, bool instant = false);
    // Hides every open window, also those opened earlier in the running walk,
    // and drops the opens asked for during hides.
    void CloseAll(bool instant = false);
    // Windows shown one after another: the first at once, each next one
    // (animated) when the one before has left the stack. A window whose turn
    // comes while it hides opens when its hide has ended.
    KCWindow* Queue(const std::string& name, bool instant = false);

    // --- resources ---
    void Unload(const std::string& name);
    // Every window that has its resources, then the repository's garbage
    // collection. Drops the opens asked for during hides.
    void UnloadAll(bool force = false);
    void Refresh(const std::string& name);
    void RefreshAll();
    // Deletes every window; empties all lists.
    void DeleteAll();

    // --- per frame ---
    // Ticks the open windows from the top. A window whose hide has ended
    // leaves the stack, and the windows below it wait for the next frame.
    void Update();
    // Bottom of the stack first.
    void DrawAll();

    // --- input (true when a window took it or a modal window stopped it) ---
    bool OnPress(int32_t code);
    bool OnRelease(int32_t code);
    bool OnMouseMove();

    // Activates the windows from the top down to the first modal one (that
    // one included) and deactivates the rest.
    void UpdateActivation();
    // a before b when a's layer is greater.
    static bool CompareLayer(const KCWindow* a, const KCWindow* b);

    bool IsDispatching() const;
    KCLocalization* GetLocalization() const { return m_table; }
    WindowFactory GetFactory() const { return m_factory; }

private:
    // The helpers below run with the lock held (in the lock they are given)
    // and let go of it only around their calls out of the manager.
    using Lock = std::unique_lock<KCMutex>;

    // Puts a window on the stack (once), sorts it, activates below a modal
    // window and reports "open.".
    void AddOpen(Lock& lock, KCWindow* window);
    // Walk bookkeeping: the deferred opens join the stack when the outermost
    // walk ends.
    void BeginDispatch();
    void EndDispatch(Lock& lock);
    // An open asked for while the window hid, or a queue turn that came then.
    struct KS_PENDING_OPEN {
        KCWindow* window = nullptr;
        bool instant = false;
    };

    // Open of a window found by name.
    void OpenLocked(Lock& lock, KCWindow* window, bool instant);
    // The queue after its front window has left the stack.
    void AdvanceQueue(Lock& lock, KCWindow* left);
    // Loads, shows and puts the window on the stack (after the running walk).
    void ShowAndAdd(Lock& lock, KCWindow* window, bool instant);
    // A window's hide has ended and it left the stack: the queue moves on and
    // an open asked for meanwhile is carried out.
    void OnHideEnded(Lock& lock, KCWindow* window);
    void UpdateActivationLocked(Lock& lock);
    void CancelReopen(const KCWindow* window);
    void CancelQueueTurn(const KCWindow* window);
    void Report(Lock& lock, const std::string& text);
    KCWindow* FindLocked(const std::string& name) const;
    bool IsOnStack(const KCWindow* window) const;

    mutable KCMutex m_lock;
    KCLocalization* m_table;
    std::vector<KCWindow*> m_open;       // top first; not owning
    std::vector<KCWindow*> m_windows;    // load order; owning
    std::deque<KCWindow*> m_queue;
    WindowFactory m_factory;
    void* m_reportContext = nullptr;
    ReportFunc m_reportFunction = nullptr;
    int32_t m_dispatchDepth = 0;
    std::vector<KCWindow*> m_deferred;
    void* m_soundContext = nullptr;
    KCWindow::SoundFunc m_soundFunction = nullptr;
    std::vector<KS_PENDING_OPEN> m_reopens;  // opened while hiding, in order
    KS_PENDING_OPEN m_queueWaiting;          // the queue's front, still hiding
};

}  // namespace KSM
