// The options screen ("options"): volumes, game cursor, fullscreen, card
// faces and card back. Every change reaches the current player at once and
// is announced on the bus; OK saves, Cancel puts back the copy taken when the
// screen was shown.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/gui/pages.h"
#include "engine/gui/window.h"

namespace KSM {
class KC_GUI_CHECKBOX5;
}
class gPlayer_Solitaire;

// One choice of a page of choices: a check box of its own, nothing else.
class gOptionsPagesItem : public KSM::KCPagesItem {
public:
    gOptionsPagesItem(const pugi::xml_node& node, int32_t index);
    ~gOptionsPagesItem() override;

    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;
    void LoadResources() override;
    void UnloadResources() override;
    void Draw() override;
    void Update() override;
    int32_t OnButtonUp(int32_t code) override;
    int32_t OnButtonDown(int32_t code) override;
    int32_t OnMouseMove() override;

    KSM::KC_GUI_CHECKBOX5* GetCheckbox() const { return m_checkbox; }

private:
    KSM::KC_GUI_CHECKBOX5* m_checkbox = nullptr;  // owned
};

// Radio-like choices: exactly the selected item's box is checked.
class gOptionsPages : public KSM::KCPages {
public:
    static constexpr uint32_t kNoSelection = 100500;

    void Draw() override;
    KSM::KCPagesItem* CreateItem(const pugi::xml_node& node, int32_t index) override;
    void OnItemClick(KSM::KCPagesItem* item) override;

    uint32_t GetSelectedIndex() const;
    void SelectIndex(int32_t index);
    void UncheckAll();

private:
    KSM::KCPagesItem* m_selected = nullptr;
};

class SG_WINDOW_OPTIONS : public KSM::KCWindow {
public:
    enum : int32_t {
        kOk = 3,
        kCancel = 4,
        kHelp = 5,
        kCredits = 6,
        kFullscreen = 7,
        kCursor = 8,
        kSounds = 9,
        kMusic = 10,
        kFullscreenCaption = 11,
    };
    using CloseFunc = void (*)(void* context);

    ~SG_WINDOW_OPTIONS() override;

    void Draw() override;
    intptr_t OnButtonDown(int32_t code) override;
    KSM::KS_GUI_EVENT* OnButtonUp(int32_t code) override;
    KSM::KS_GUI_EVENT* OnMouseMove() override;
    void OnLoadXml(const pugi::xml_node& window) override;
    void OnGuiLoaded(const pugi::xml_node& gui) override;
    void OnShowBegin() override;
    void OnHidden() override;
    void OnLoadResources() override;
    void OnUnloadResources() override;
    void OnGuiEvent(int32_t guiId) override;

    // The last listener added runs (once) when the window next finishes
    // hiding.
    void AddCloseListener(void* context, CloseFunc function);
    void LoadFromPlayer();
    void RestoreFromBackup();
    // The hidden callback of help and credits opened from here.
    static void ReopenSelf(void* context);

    bool GetCheckbox7();
    bool GetCheckbox8();
    float GetSlider9();
    float GetSlider10();

    gOptionsPages* GetFacesPages() const { return m_faces; }
    gOptionsPages* GetBacksPages() const { return m_backs; }
    gPlayer_Solitaire* GetLivePlayer() const { return m_player; }
    size_t GetCloseListenerCount() const { return m_closeListeners.size(); }

private:
    void ApplyControl(int32_t guiId);
    void OpenInfo(const char* windowName);
    bool GetCheckbox(int32_t id);
    float GetSlider(int32_t id);
    gOptionsPages* MakePages(const pugi::xml_node& node);

    gPlayer_Solitaire* m_player = nullptr;  // not owned
    gPlayer_Solitaire* m_backup = nullptr;  // owned
    bool m_backupFullscreen = false;
    gOptionsPages* m_faces = nullptr;  // owned
    gOptionsPages* m_backs = nullptr;  // owned
    std::vector<std::pair<void*, CloseFunc>> m_closeListeners;
};
