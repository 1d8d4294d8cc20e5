// The players screen ("player_list"): the profiles in a list box, a new
// profile through the name entry, deletion after a confirmation that names
// the profile, and the choice of the current one. Every way out returns to
// the title.
#pragma once

#include <cstdint>
#include <string>

#include "engine/gui/window.h"

namespace KSM {
class KC_GUI_BUTTON5;
class KC_GUI_LISTBOX;
}  // namespace KSM

// A confirmation whose message is a format filled with one argument.
class SG_WINDOW_CONFIRM_EX : public KSM::KCWindow_Confirm {
public:
    static constexpr size_t kMessageCapacity = 512;

    ~SG_WINDOW_CONFIRM_EX() override = default;

    // Label 2 shows its first text (captured on the first call) filled with
    // the argument.
    void SetArgument(const std::wstring& argument);

private:
    std::wstring m_format;
};

class SG_WINDOW_PLAYERS : public KSM::KCWindow {
public:
    enum : int32_t {
        kList = 4,
        kNew = 5,
        kDelete = 6,
        kSpare = 7,
        kSelect = 8,
    };
    // The longest name this screen accepts.
    static constexpr int32_t kMaxNameLength = 15;

    ~SG_WINDOW_PLAYERS() override = default;

    void OnGuiLoaded(const pugi::xml_node& gui) override;
    void OnShowStarted() override;
    // Back to the title.
    void OnHidden() override;
    void OnGuiEvent(int32_t guiId) override;

    void FillList();
    void SelectCurrentInList();
    // Delete only with a selected row; New only below the list's row limit.
    void UpdateButtons();

    void OnNew();
    static void OnNameEntered(void* context, int32_t accepted, const std::wstring& name);
    void AddPlayer(const std::wstring& name);
    void OnDelete();
    static void OnDeleteConfirmed(void* context, bool yes);
    void DeletePlayer(const std::wstring& name);
    void OnSelect();

    KSM::KC_GUI_LISTBOX* GetList() const { return m_list; }
    KSM::KC_GUI_BUTTON5* GetNewButton() const { return m_new; }
    KSM::KC_GUI_BUTTON5* GetDeleteButton() const { return m_delete; }

private:
    KSM::KC_GUI_LISTBOX* m_list = nullptr;
    KSM::KC_GUI_BUTTON5* m_new = nullptr;
    KSM::KC_GUI_BUTTON5* m_delete = nullptr;
    KSM::KC_GUI_BUTTON5* m_spare = nullptr;
};
