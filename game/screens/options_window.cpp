/*
 * Lets the player change volumes, cursor, fullscreen mode, card faces and card back. Each change
 * is applied to the live player or the app at once and then announced on the event bus.
 * LoadFromPlayer therefore copies the player at the start of a showing: Cancel writes the copied
 * options back, while Ok has only to save. Faces and backs are two sets of pages whose checkboxes
 * work as radio buttons, and the window passes drawing, input and resource calls on to them
 * itself. Help and credits close this window and open it again when they are hidden.
 */
#include "options_window.h"

#include "engine/base/text.h"
#include "engine/gui/checkbox.h"
#include "engine/render/quad.h"
#include "engine/gui/slider.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/platform_window.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/game_events.h"
#include "game/core/player.h"

namespace {

constexpr const char* kOptionsWindow = "options";
constexpr const char* kHelpWindow = "help";
constexpr const char* kCreditsWindow = "credits";
constexpr int32_t kHandled = -109;
// A smaller screen always runs fullscreen, so the choice is not offered.
constexpr int32_t kWindowedMinWidth = 1024;
constexpr int32_t kWindowedMinHeight = 768;

KSM::gEventBus* Bus() { return gcApp::Instance()->GetEventBus(); }

// Gives null both for an unknown id and for a widget of another type. The callers test for it, so
// a gui may leave out a control.
template <typename T>
T* Widget(KSM::KCGuiRoot& gui, int32_t id) {
    return dynamic_cast<T*>(gui.FindById(id));
}

}  // namespace

// ---- gOptionsPagesItem -------------------------------------------------------------

gOptionsPagesItem::gOptionsPagesItem(const pugi::xml_node& node, int32_t index) : KSM::KCPagesItem(index) {
    m_size.Parse(node.attribute("size").as_string());
    // An item without this attribute has no checkbox: it draws nothing, reports a size of 0 and
    // answers no input.
    if (const pugi::xml_attribute texture = node.attribute("checkbox")) {
        m_checkbox = new KSM::KC_GUI_CHECKBOX5(index, texture.as_string());
        // Hangs the box on the item's transform, so that it moves with the item.
        m_checkbox->GetTransform()->parent = &m_transform;
    }
}

gOptionsPagesItem::~gOptionsPagesItem() { delete m_checkbox; }

int32_t gOptionsPagesItem::Message(int32_t id, float a, float b, float c, intptr_t data) {
    if (id == KSM::KM_GET_WIDTH || id == KSM::KM_GET_HEIGHT) {
        // The box's size is its quad's, one frame of its strip once loaded.
        const KSM::KS_QUAD* quad = m_checkbox ? m_checkbox->GetQuad() : nullptr;
        if (!quad)
            return 0;
        return static_cast<int32_t>(static_cast<uint32_t>(id == KSM::KM_GET_WIDTH ? quad->GetWidth() : quad->GetHeight()));
    }
    return KSM::KCPagesItem::Message(id, a, b, c, data);
}

void gOptionsPagesItem::LoadResources() {
    if (m_checkbox)
        m_checkbox->LoadResources();
}

void gOptionsPagesItem::UnloadResources() {
    if (m_checkbox)
        m_checkbox->UnloadResources();
}

void gOptionsPagesItem::Draw() {
    if (m_checkbox)
        m_checkbox->DrawTree();
}

void gOptionsPagesItem::Update() {
    if (m_checkbox)
        m_checkbox->UpdateTree();
}

// Only a release that flips the box counts as a choice, so the state is compared before and after
// instead of using the tree's answer.
int32_t gOptionsPagesItem::OnButtonUp(int32_t) {
    if (!m_checkbox)
        return 0;
    const bool before = m_checkbox->IsChecked();
    m_checkbox->OnButtonUpTree();
    return m_checkbox->IsChecked() != before ? kHandled : 0;
}

int32_t gOptionsPagesItem::OnButtonDown(int32_t) {
    return m_checkbox && m_checkbox->OnButtonDownTree() ? kHandled : 0;
}

int32_t gOptionsPagesItem::OnMouseMove() {
    return m_checkbox && m_checkbox->OnMouseMoveTree() ? kHandled : 0;
}

// ---- gOptionsPages -----------------------------------------------------------------

void gOptionsPages::Draw() {
    // Each item is drawn here, with no test for a current page.
    for (KSM::KCPagesItem* item : GetItems())
        item->Message(KSM::KM_DRAW, 0.0f, 0.0f, 0.0f, 0);
}

// The methods below find the checkboxes by casting to this type; an item of another type would be
// passed over when boxes are checked and unchecked.
KSM::KCPagesItem* gOptionsPages::CreateItem(const pugi::xml_node& node, int32_t index) {
    return new gOptionsPagesItem(node, index);
}

// Clearing all the boxes before checking the clicked one leaves a single choice. It also restores
// the check when the click fell on the box already chosen and had just cleared it.
void gOptionsPages::OnItemClick(KSM::KCPagesItem* item) {
    UncheckAll();
    if (auto* choice = dynamic_cast<gOptionsPagesItem*>(item); choice && choice->GetCheckbox())
        choice->GetCheckbox()->SetChecked(true, true);
    m_selected = item;
}

uint32_t gOptionsPages::GetSelectedIndex() const {
    return m_selected ? static_cast<uint32_t>(m_selected->GetIndex()) : kNoSelection;
}

// An index out of range leaves the choice as it was. With 5 items, 0 to 4 are accepted, and a
// stored counter of 7 changes nothing.
void gOptionsPages::SelectIndex(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= GetItems().size())
        return;
    UncheckAll();
    for (KSM::KCPagesItem* item : GetItems()) {
        if (item->GetIndex() != index)
            continue;
        if (auto* choice = dynamic_cast<gOptionsPagesItem*>(item); choice && choice->GetCheckbox())
            choice->GetCheckbox()->SetChecked(true, true);
        m_selected = item;
    }
}

void gOptionsPages::UncheckAll() {
    for (KSM::KCPagesItem* item : GetItems())
        if (auto* choice = dynamic_cast<gOptionsPagesItem*>(item); choice && choice->GetCheckbox())
            choice->GetCheckbox()->SetChecked(false, true);
}

// ---- SG_WINDOW_OPTIONS -------------------------------------------------------------

SG_WINDOW_OPTIONS::~SG_WINDOW_OPTIONS() {
    // The backup and both sets of pages belong to this window, and delete accepts those that are
    // null. m_player is only borrowed from the app and is not deleted.
    delete m_backup;
    delete m_faces;
    delete m_backs;
}

// Returns null for a missing node, another element or one without a file, and the rest of the
// window then treats that set as absent. The caller owns the result.
gOptionsPages* SG_WINDOW_OPTIONS::MakePages(const pugi::xml_node& node) {
    if (!node || std::string(node.name()) != "gPages" || !node.attribute("file"))
        return nullptr;
    auto* pages = new gOptionsPages;
    pages->LoadFromFile(node.attribute("file").as_string());
    pages->SetParentTransform(&m_current);
    const pugi::xml_attribute x = node.attribute("pos_x"), y = node.attribute("pos_y");
    if (x && y)
        pages->SetPosition(static_cast<float>(KSM::StringToInt(x.as_string())),
                           static_cast<float>(KSM::StringToInt(y.as_string())));
    // The first item stands as the choice until LoadFromPlayer applies the player's own.
    pages->SelectIndex(0);
    return pages;
}

void SG_WINDOW_OPTIONS::OnLoadXml(const pugi::xml_node& window) {
    // The two sets are told apart by order alone: faces come from the first gPages, backs from the
    // node right after it. If something else stands there, MakePages turns it down and there are
    // no backs.
    const pugi::xml_node first = window.child("gPages");
    m_faces = MakePages(first);
    if (first)
        m_backs = MakePages(first.next_sibling());
}

// These are starting values; they remain when LoadFromPlayer finds no player.
void SG_WINDOW_OPTIONS::OnGuiLoaded(const pugi::xml_node&) {
    for (int32_t id : {kSounds, kMusic})
        if (auto* slider = Widget<KSM::KC_GUI_SIMPLE_SLIDER>(m_gui, id))
            slider->SetValue(0.5f);
    if (auto* box = Widget<KSM::KC_GUI_CHECKBOX5>(m_gui, kFullscreen))
        box->SetChecked(false, true);
    if (auto* box = Widget<KSM::KC_GUI_CHECKBOX5>(m_gui, kCursor))
        box->SetChecked(true, true);
}

void SG_WINDOW_OPTIONS::OnShowBegin() { LoadFromPlayer(); }

void SG_WINDOW_OPTIONS::LoadFromPlayer() {
    gcApp* app = gcApp::Instance();
    m_player = app->GetPlayer();
    if (!m_player)
        return;
    delete m_backup;
    // The whole player is copied, but RestoreFromBackup takes only the options from it, so other
    // changes made to the player in the meantime survive a Cancel.
    m_backup = new gPlayer_Solitaire(*m_player);
    // Fullscreen is a state of the app and not of the player, so the copy does not cover it.
    m_backupFullscreen = app->IsFullscreen();
    if (auto* slider = Widget<KSM::KC_GUI_SIMPLE_SLIDER>(m_gui, kMusic))
        slider->SetValue(m_player->GetMusicVolume());
    if (auto* slider = Widget<KSM::KC_GUI_SIMPLE_SLIDER>(m_gui, kSounds))
        slider->SetValue(m_player->GetSoundVolume());
    if (m_faces)
        m_faces->SelectIndex(m_player->GetProperties()->getInt("player_faces_id"));
    if (m_backs)
        m_backs->SelectIndex(m_player->GetProperties()->getInt("player_back_id"));
    // On a mobile platform the cursor and fullscreen boxes are left as they are.
    if (app->IsMobilePlatform())
        return;
    if (auto* box = Widget<KSM::KC_GUI_CHECKBOX5>(m_gui, kCursor))
        box->SetChecked(m_player->HasGameCursor(), true);
    const KSM::KS_POINT screen = KSM::gPlatformWindow ? KSM::gPlatformWindow->GetScreenSize() : KSM::KS_POINT();
    auto* fullscreen = Widget<KSM::KC_GUI_CHECKBOX5>(m_gui, kFullscreen);
    // Both sides have to reach the minimum: a screen of 1280 by 720 fails on its height, and the
    // box and its caption are hidden.
    if (screen.x >= kWindowedMinWidth && screen.y >= kWindowedMinHeight) {
        if (fullscreen)
            fullscreen->SetChecked(app->IsFullscreen(), true);
        return;
    }
    if (KSM::KC_GUI_OBJECT* caption = m_gui.FindById(kFullscreenCaption))
        caption->SetVisible(false);
    if (fullscreen) {
        fullscreen->SetEnable(false);
        fullscreen->SetVisible(false);
    }
}

void SG_WINDOW_OPTIONS::RestoreFromBackup() {
    if (!m_player || !m_backup)
        return;
    m_player->SetGameCursor(m_backup->HasGameCursor());
    m_player->SetMusicVolume(m_backup->GetMusicVolume());
    m_player->SetSoundVolume(m_backup->GetSoundVolume());
    m_player->SetCounter("player_faces_id", m_backup->GetCounter("player_faces_id"));
    m_player->SetCounter("player_back_id", m_backup->GetCounter("player_back_id"));
    gcApp* app = gcApp::Instance();
    app->SetFullscreen(m_backupFullscreen);
    // No option events are sent on this path. The player is selected again instead, and only after
    // its values are back, so that the game takes it up with the restored ones.
    if (gcGame* game = app->GetGame())
        game->SelectPlayer(m_player);
}

void SG_WINDOW_OPTIONS::ApplyControl(int32_t guiId) {
    // Without a player nothing is applied, not even fullscreen.
    if (!m_player)
        return;
    switch (guiId) {
        case kFullscreen:
            // Here and in the other cases the value is stored before the event goes out, so a
            // listener that reads it gets the new one.
            gcApp::Instance()->SetFullscreen(GetCheckbox7());
            SendGameEvent<GameEvent::OptionFullscreenChanged>(Bus());
            break;
        case kCursor:
            m_player->SetGameCursor(GetCheckbox8());
            SendGameEvent<GameEvent::OptionCursorChanged>(Bus());
            break;
        case kSounds:
            m_player->SetSoundVolume(GetSlider9());
            SendGameEvent<GameEvent::OptionSoundsChanged>(Bus());
            break;
        case kMusic:
            m_player->SetMusicVolume(GetSlider10());
            SendGameEvent<GameEvent::OptionMusicChanged>(Bus());
            break;
        default: break;
    }
}

void SG_WINDOW_OPTIONS::OnGuiEvent(int32_t guiId) {
    switch (guiId) {
        case kOk:
            // The changes are already in force, so saving is all that is left to do.
            if (gcGame* game = gcApp::Instance()->GetGame())
                game->SaveAll();
            CloseSelf();
            break;
        case kCancel:
            RestoreFromBackup();
            CloseSelf();
            break;
        case kHelp: OpenInfo(kHelpWindow); break;
        case kCredits: OpenInfo(kCreditsWindow); break;
        case kFullscreen:
        case kCursor:
        case kSounds:
        case kMusic: ApplyControl(guiId); break;
        default: break;
    }
}

void SG_WINDOW_OPTIONS::OpenInfo(const char* windowName) {
    // The empty pair is used up by this closing, so that a listener added
    // before stays for the final one.
    AddCloseListener(nullptr, nullptr);
    CloseSelf();
    KSM::KCWindowManager* windows = gcApp::Instance()->GetWindows();
    if (!windows)
        return;
    // This window is handed over as the context, from which ReopenSelf takes the name to open.
    if (KSM::KCWindow* info = windows->Open(windowName))
        info->SetCallback(KSM::KW_HIDDEN, this, &SG_WINDOW_OPTIONS::ReopenSelf);
}

void SG_WINDOW_OPTIONS::ReopenSelf(void* context) {
    KSM::KCWindowManager* windows = gcApp::Instance()->GetWindows();
    if (!windows)
        return;
    // Once only: help or credits opened later from elsewhere leave the
    // options closed.
    for (const char* name : {kHelpWindow, kCreditsWindow})
        if (KSM::KCWindow* info = windows->Find(name))
            info->SetCallback(KSM::KW_HIDDEN, nullptr, nullptr);
    // Without a context the default window name is used.
    windows->Open(context ? static_cast<SG_WINDOW_OPTIONS*>(context)->GetName() : std::string(kOptionsWindow));
}

// Each closing uses up one listener, the last added first: with A and then B waiting, this closing
// calls B and the next one A.
void SG_WINDOW_OPTIONS::OnHidden() {
    if (m_closeListeners.empty())
        return;
    // The pair is copied and removed before the call, so a listener may add another one without
    // touching the entry in use.
    const std::pair<void*, CloseFunc> last = m_closeListeners.back();
    m_closeListeners.pop_back();
    if (last.second)
        last.second(last.first);
}

void SG_WINDOW_OPTIONS::AddCloseListener(void* context, CloseFunc function) {
    m_closeListeners.emplace_back(context, function);
}

void SG_WINDOW_OPTIONS::Draw() {
    // The window is drawn first, so that faces and backs lie on top of it.
    KSM::KCWindow::Draw();
    if (m_faces)
        m_faces->Draw();
    if (m_backs)
        m_backs->Draw();
}

intptr_t SG_WINDOW_OPTIONS::OnButtonDown(int32_t code) {
    KSM::KCWindow::OnButtonDown(code);
    // The result comes from the pages alone, and the backs are asked only when the faces answer 0.
    int32_t result = m_faces ? m_faces->OnButtonDown(code) : 0;
    if (result == 0 && m_backs)
        result = m_backs->OnButtonDown(code);
    return result;
}

KSM::KS_GUI_EVENT* SG_WINDOW_OPTIONS::OnButtonUp(int32_t code) {
    KSM::KCWindow::OnButtonUp(code);
    // A release that the faces take does not reach the backs, so one click changes at most one of
    // the two choices.
    if (m_faces && m_faces->OnButtonUp(code)) {
        if (m_player) {
            // This counter is what LoadFromPlayer gives to SelectIndex at the next showing.
            m_player->SetCounter("player_faces_id", static_cast<int>(m_faces->GetSelectedIndex()));
            // Runs before the event, so that listeners are told only after the player was asked to
            // load the new faces.
            m_player->LoadFacesTexture();
            SendGameEvent<GameEvent::OptionCardFacesChanged>(Bus());
        }
    } else if (m_backs && m_backs->OnButtonUp(code)) {
        if (m_player) {
            m_player->SetCounter("player_back_id", static_cast<int>(m_backs->GetSelectedIndex()));
            SendGameEvent<GameEvent::OptionCardBackChanged>(Bus());
        }
    }
    return nullptr;
}

KSM::KS_GUI_EVENT* SG_WINDOW_OPTIONS::OnMouseMove() {
    KSM::KS_GUI_EVENT* event = KSM::KCWindow::OnMouseMove();
    // Taking the slider's value on a mouse move lets the volume follow the drag; ApplyControl does
    // the same for a gui event.
    if (event && event->code != KSM::KS_GUI_NOTHING && m_player) {
        if (event->id == kSounds) {
            m_player->SetSoundVolume(GetSlider9());
            SendGameEvent<GameEvent::OptionSoundsChanged>(Bus());
        } else if (event->id == kMusic) {
            m_player->SetMusicVolume(GetSlider10());
            SendGameEvent<GameEvent::OptionMusicChanged>(Bus());
        }
    }
    // Both sets hear of each move, unlike a press or release, where an answer from the faces ends
    // the search.
    if (m_faces)
        m_faces->OnMouseMove();
    if (m_backs)
        m_backs->OnMouseMove();
    return nullptr;
}

// The pages are held beside m_gui and not inside it, so their resources are loaded here and given
// back in OnUnloadResources.
void SG_WINDOW_OPTIONS::OnLoadResources() {
    if (m_faces)
        m_faces->LoadResources();
    if (m_backs)
        m_backs->LoadResources();
}

void SG_WINDOW_OPTIONS::OnUnloadResources() {
    if (m_faces)
        m_faces->UnloadResources();
    if (m_backs)
        m_backs->UnloadResources();
}

// A missing box reads as unchecked, as a missing slider reads as 0 in GetSlider.
bool SG_WINDOW_OPTIONS::GetCheckbox(int32_t id) {
    auto* box = Widget<KSM::KC_GUI_CHECKBOX5>(m_gui, id);
    return box && box->IsChecked();
}

float SG_WINDOW_OPTIONS::GetSlider(int32_t id) {
    auto* slider = Widget<KSM::KC_GUI_SIMPLE_SLIDER>(m_gui, id);
    return slider ? slider->GetValue() : 0.0f;
}

// These four getters bind the shared readers to one control each, the one whose id ApplyControl
// handles with it.
bool SG_WINDOW_OPTIONS::GetCheckbox7() { return GetCheckbox(kFullscreen); }
bool SG_WINDOW_OPTIONS::GetCheckbox8() { return GetCheckbox(kCursor); }
float SG_WINDOW_OPTIONS::GetSlider9() { return GetSlider(kSounds); }
float SG_WINDOW_OPTIONS::GetSlider10() { return GetSlider(kMusic); }
