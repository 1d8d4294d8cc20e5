/*
 * Runs the profile screen and the confirmation that names the profile to be deleted. The list box
 * holds the names, and its selected row decides which profile is deleted or chosen. New and Delete
 * each open a second window and finish in a static callback that gets this screen back through its
 * context pointer. Changes to the profiles go through the game or the player list; then the rows,
 * the selection and the buttons are rebuilt in that order, and the game saves.
 */
#include "players_window.h"

#include "engine/base/text.h"
#include "engine/gui/button.h"
#include "engine/gui/label.h"
#include "engine/gui/listbox.h"
#include "engine/gui/window_manager.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"
#include "game/core/tutorial.h"
#include "title.h"

namespace {

constexpr const char* kPlayersWindow = "player_list";
constexpr const char* kNameEntryWindow = "player_enter_name";
constexpr const char* kConfirmDeleteWindow = "player_confirm_delete";

}  // namespace

// ---- SG_WINDOW_CONFIRM_EX ---------------------------------------------------------

void SG_WINDOW_CONFIRM_EX::SetArgument(const std::wstring& argument) {
    auto* label = dynamic_cast<KSM::KC_GUI_WLABEL*>(m_gui.FindById(2));
    if (!label)
        return;
    // The pattern has to be kept from the first call, because the label then holds the filled
    // message. Without it a second profile's name would find no placeholder to fill.
    if (m_format.empty())
        m_format = label->GetText();
    wchar_t buffer[kMessageCapacity] = {};
    KSM::FormatW(buffer, kMessageCapacity, m_format, argument);
    // The last of the 512 characters is forced to the terminator, so a long argument leaves at
    // most 511 visible.
    buffer[kMessageCapacity - 1] = L'\0';
    label->SetTextW(buffer);
}

// ---- SG_WINDOW_PLAYERS ------------------------------------------------------------

void SG_WINDOW_PLAYERS::OnGuiLoaded(const pugi::xml_node&) {
    // The cast gives null for a missing widget or one of another type, so later uses test these
    // pointers first.
    m_list = dynamic_cast<KSM::KC_GUI_LISTBOX*>(m_gui.FindById(kList));
    m_new = dynamic_cast<KSM::KC_GUI_BUTTON5*>(m_gui.FindById(kNew));
    m_delete = dynamic_cast<KSM::KC_GUI_BUTTON5*>(m_gui.FindById(kDelete));
    m_spare = dynamic_cast<KSM::KC_GUI_BUTTON5*>(m_gui.FindById(kSpare));
}

void SG_WINDOW_PLAYERS::OnShowStarted() {
    // The order matters: selecting needs the rows, and the Delete button depends on the selection.
    FillList();
    SelectCurrentInList();
    UpdateButtons();
}

void SG_WINDOW_PLAYERS::OnHidden() { ShowTitleOnClose(this); }

void SG_WINDOW_PLAYERS::OnGuiEvent(int32_t guiId) {
    switch (guiId) {
        case kNew: OnNew(); break;
        case kDelete: OnDelete(); break;
        case kSelect: OnSelect(); break;
        default: break;
    }
}

void SG_WINDOW_PLAYERS::FillList() {
    auto* list = dynamic_cast<KSM::KC_GUI_LISTBOX*>(m_gui.FindById(kList));
    const KCPlayerList* players = gcApp::Instance()->GetPlayers();
    if (!list)
        return;
    // Clearing comes before the test for players, so without a player list the box ends up empty
    // and shows no stale names.
    list->Clear();
    if (!players)
        return;
    for (const std::wstring& name : players->GetNames())
        list->AddItemW(name);
}

void SG_WINDOW_PLAYERS::SelectCurrentInList() {
    const KCPlayerList* players = gcApp::Instance()->GetPlayers();
    // The empty case has to leave here, since the fallback below reads row 0.
    if (!m_list || !players || players->Count() == 0)
        return;
    const gPlayer_Solitaire* current = gcApp::Instance()->GetPlayer();
    // With no current player, as after deleting the current one, the first row is highlighted.
    // That does not make it the current profile; OnSelect does.
    m_list->SelectByText(current ? current->GetWideName() : m_list->GetItemText(0));
}

void SG_WINDOW_PLAYERS::UpdateButtons() {
    if (!m_list)
        return;
    if (m_delete)
        m_delete->SetEnable(m_list->GetSelectedText() != nullptr);
    // With a limit of 8 rows, 7 names leave New enabled and 8 disable it.
    if (m_new)
        m_new->SetEnable(static_cast<uint32_t>(m_list->GetItemCount()) < m_list->GetMaxRows());
}

void SG_WINDOW_PLAYERS::OnNew() {
    KSM::KCWindowManager* windows = gcApp::Instance()->GetWindows();
    if (!m_list || !windows)
        return;
    auto* entry = dynamic_cast<KSM::KCWindow_Editbox*>(windows->Open(kNameEntryWindow));
    if (!entry)
        return;
    // The window is already open when it is set up; its result comes later through the callback,
    // with this screen as the context.
    entry->SetResultCallback(this, &SG_WINDOW_PLAYERS::OnNameEntered);
    entry->SetValidator(this, &IsNewPlayerName);
    entry->SetMaxLength(kMaxNameLength);
}

void SG_WINDOW_PLAYERS::OnNameEntered(void* context, int32_t accepted, const std::wstring& name) {
    if (accepted)
        static_cast<SG_WINDOW_PLAYERS*>(context)->AddPlayer(name);
}

void SG_WINDOW_PLAYERS::AddPlayer(const std::wstring& name) {
    gcGame* game = gcApp::Instance()->GetGame();
    // A refused name leaves the list, the buttons and the saved data as they were.
    if (!game || !game->CreatePlayer(name))
        return;
    FillList();
    if (m_list)
        m_list->SelectByText(name);
    UpdateButtons();
    game->SaveAll();
}

void SG_WINDOW_PLAYERS::OnDelete() {
    KSM::KCWindowManager* windows = gcApp::Instance()->GetWindows();
    if (!m_list || !windows)
        return;
    const std::wstring* selected = m_list->GetSelectedText();
    if (!selected)
        return;
    // Copied so that the name does not depend on the list box's own string while another window
    // opens.
    const std::wstring name = *selected;
    auto* confirm = dynamic_cast<SG_WINDOW_CONFIRM_EX*>(windows->Open(kConfirmDeleteWindow));
    if (!confirm)
        return;
    confirm->SetResultCallback(this, &SG_WINDOW_PLAYERS::OnDeleteConfirmed);
    confirm->SetArgument(name);
}

void SG_WINDOW_PLAYERS::OnDeleteConfirmed(void* context, bool yes) {
    auto* self = static_cast<SG_WINDOW_PLAYERS*>(context);
    if (!yes || !self->m_list)
        return;
    // The row is read again at the answer, not remembered from OnDelete. The copy matters because
    // DeletePlayer refills the list the pointer leads into.
    if (const std::wstring* selected = self->m_list->GetSelectedText())
        self->DeletePlayer(std::wstring(*selected));
}

void SG_WINDOW_PLAYERS::DeletePlayer(const std::wstring& name) {
    gcApp* app = gcApp::Instance();
    KCPlayerList* players = app->GetPlayers();
    if (!players)
        return;
    const gPlayer_Solitaire* current = app->GetPlayer();
    // The current player is dropped before its record is removed, so the application does not keep
    // a pointer to it.
    if (current && current->GetWideName() == name)
        app->SetPlayer(nullptr);
    // The tutorial holds its player too; it lets go before the record goes,
    // so that no later trigger reads it.
    KCTutorial* tutorial = app->GetTutorial();
    if (const KCPlayer* record = players->Find(name); tutorial && record && tutorial->GetPlayer() == record)
        tutorial->SetPlayer(nullptr);
    if (!players->Remove(name))
        return;
    FillList();
    SelectCurrentInList();
    UpdateButtons();
    if (gcGame* game = app->GetGame())
        game->SaveAll();
}

void SG_WINDOW_PLAYERS::OnSelect() {
    gcApp* app = gcApp::Instance();
    if (KSM::KCWindowManager* windows = app->GetWindows())
        windows->Close(kPlayersWindow);
    if (!m_list)
        return;
    const std::wstring* selected = m_list->GetSelectedText();
    KCPlayerList* players = app->GetPlayers();
    // No selected row, no player list or an unknown name all end in null, and the cast below
    // passes null on to the game.
    KCPlayer* found = selected && players ? players->Find(*selected) : nullptr;
    if (gcGame* game = app->GetGame())
        game->SelectPlayer(dynamic_cast<gPlayer_Solitaire*>(found));
}
