/*
 * Carries the player from the choice of difficulty through the page of packs to the levels of one
 * pack, and back. A click stores a choice on the player or on the packs object, both reached
 * through gcApp, and then closes the window; the hide handlers or the black-screen callbacks open
 * the next one, which reads the choice back as it is shown. A choice therefore has to be stored
 * before the close starts. Tutorial steps arrive over the event bus and switch listed controls of
 * the first two windows off and on again.
 */
#include "pack_screens.h"

#include <cctype>

#include "engine/base/text.h"
#include "engine/fx/live_object.h"
#include "engine/gui/label.h"
#include "engine/gui/page_number.h"
#include "engine/render/sprite.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/game_events.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/core/progress.h"
#include "game/core/tutorial.h"
#include "game/play/score_line.h"
#include "game/screens/screen_support.h"

using screen_support::Game;
using screen_support::Windows;

namespace {

gPlayer_Solitaire* Player() { return gcApp::Instance()->GetPlayer(); }
gcPacks* Packs() { return gcApp::Instance()->GetPacks(); }

// The id of a "disable_gui" entry meant for this window: the entry must be
// the window's name, ".", and a decimal id, nothing else. -1 otherwise.
int32_t TutorialEntryId(const std::string& entry, const std::string& name) {
    // The size test leaves room for the dot and at least one digit, and keeps the index of the dot
    // in range. For the window "packs", "packs.12" passes, "packs." is too short and "packs2.1"
    // has no dot where one is due.
    if (entry.size() < name.size() + 2 || entry.compare(0, name.size(), name) != 0 || entry[name.size()] != '.')
        return -1;
    const std::string digits = entry.substr(name.size() + 1);
    // With digits alone let through, a sign can't produce a negative id, so -1 stays free to mean
    // "not for this window". The cast is needed because isdigit is undefined for negative char
    // values.
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
    return KSM::StringToInt(digits);
}

// Entries that name another window, or an id this window lacks, are skipped, so one step can list
// controls of several windows.
void EnableTutorialElements(KSM::KCWindow* window, KCTutorialStep* step, bool enable) {
    if (!window || !step)
        return;
    for (const std::string& entry : step->GetDisabledGui()) {
        const int32_t id = TutorialEntryId(entry, window->GetName());
        if (id < 0)
            continue;
        if (KSM::KC_GUI_OBJECT* object = window->GetGuiRoot()->FindById(id))
            object->SetEnable(enable);
    }
}

// Label `id` shows `format` (its own first text, captured once) filled with
// the value.
void FillFormatLabel(KSM::KCGuiRoot* root, int32_t id, std::wstring& format, int value) {
    KSM::KC_GUI_WLABEL* label = KSM::FindWLabel(root, id);
    if (!label)
        return;
    // The label's text is overwritten below, so the pattern survives only in `format`. Reading it
    // from the label again on the next show would find the old number with no place left to fill.
    if (format.empty())
        format = label->GetText();
    std::wstring text;
    KSM::FormatWString(text, format, value);
    label->SetTextW(text);
}

void SetVisibleById(KSM::KCGuiRoot* root, int32_t id, bool visible) {
    if (KSM::KC_GUI_OBJECT* object = root->FindById(id))
        object->SetVisible(visible);
}

// A level tile's line. The packs serve every edition with one separator,
// "/", which reads right between a score and its total (6/8); between bowling
// balls it reads as a blank, the way the score rows show them (7 /, not 7//).
std::wstring FormatLevelTileLine(const gLevelInfo& record, const gcPackLevel& level, const std::wstring& separator) {
    const std::wstring line = FormatLevelScoreLine(record, level, separator);
    return IsBowlingEdition() ? gLevel_Score_Item::BlankOddSlashes(line) : line;
}

// The window types of this file enter the registry before main.
const bool kRegistered = (gcWindow_Pack::Register(), gLevel_Item::SetScoreLineFormatter(&FormatLevelTileLine), true);

}  // namespace

// ---- SG_WINDOW_GAME_MODE ----------------------------------------------------

SG_WINDOW_GAME_MODE::SG_WINDOW_GAME_MODE() {
    // Both handlers are bound before the window subscribes. Without a bus the window still works
    // but hears of no tutorial steps.
    BindGameEvent<GameEvent::TutorialStepStarted, &SG_WINDOW_GAME_MODE::OnStepStarted>(this);
    BindGameEvent<GameEvent::TutorialStepCompleted, &SG_WINDOW_GAME_MODE::OnStepCompleted>(this);
    if (KSM::gEventBus* bus = gcApp::Instance()->GetEventBus())
        bus->Subscribe(this);
}

void SG_WINDOW_GAME_MODE::OnStepStarted(KCTutorialStep* step) { gcWindow_Pack::OnTutorialElements(this, step); }

void SG_WINDOW_GAME_MODE::OnStepCompleted(KCTutorialStep* step) {
    gcWindow_Pack::OnTutorialElementsDone(this, step);
}

void SG_WINDOW_GAME_MODE::OnShowBegin() {
    gPlayer_Solitaire* player = Player();
    if (!player)
        return;
    // Both totals are filled in whichever difficulty is active, and again on each show, since they
    // can grow between visits.
    FillFormatLabel(&m_gui, 4, m_normalFormat, player->TotalScoreNormal());
    FillFormatLabel(&m_gui, 5, m_hardFormat, player->TotalScoreHard());
}

// m_back alone decides where the player goes, so each path in this class that calls CloseSelf sets
// it first: true for the title, false for the packs.
void SG_WINDOW_GAME_MODE::OnHideBegin() {
    if (m_back) {
        if (gcGame* game = Game())
            game->ShowTitle(false);
    } else if (KSM::KCWindowManager* windows = Windows()) {
        windows->Open("packs");
    }
}

void SG_WINDOW_GAME_MODE::OnGuiEvent(int32_t guiId) {
    switch (guiId) {
        case 1:
            m_back = true;
            CloseSelf();
            break;
        case 2:
            if (gPlayer_Solitaire* player = Player())
                player->SetDifficulty(gPlayer_Solitaire::kNormal);
            m_back = false;
            CloseSelf();
            break;
        case 3:
            ChooseHard();
            break;
        default:
            break;
    }
}

// An open hard mode is chosen and the window closes. A locked one leaves the difficulty and this
// window as they are and only opens the lock notice.
void SG_WINDOW_GAME_MODE::ChooseHard() {
    gPlayer_Solitaire* player = Player();
    if (!player)
        return;
    if (player->IsHardModeOpen()) {
        player->SetDifficulty(gPlayer_Solitaire::kHard);
        m_back = false;
        CloseSelf();
        return;
    }
    KSM::KCWindowManager* windows = Windows();
    if (KSM::KCWindow* lock = windows ? windows->Open("mode_select_pack_lock") : nullptr)
        lock->SetGuiEventCallback(KSM::KS_GUI_CLICK, this, &SG_WINDOW_GAME_MODE::ClosePackLock);
}

// The id is ignored, so a click event from any control of the notice closes it.
void SG_WINDOW_GAME_MODE::ClosePackLock(void*, int32_t) {
    if (KSM::KCWindowManager* windows = Windows())
        windows->Close("mode_select_pack_lock");
}

// ---- gcPagesItem_Pack -------------------------------------------------------

gcPagesItem_Pack::gcPagesItem_Pack(gcPack* pack, int32_t index) : KSM::KCPagesItem(index), m_pack(pack) {
    // A null pack leaves a tile with nothing but its index; the other methods test m_pack or m_gui
    // for that case.
    if (!pack)
        return;
    m_title = screen_support::Text(pack->GetName());
    // The pack serves as the tile's GUI itself, so label changes made through m_gui land in the
    // pack. Hanging its root under the tile's transform makes it move with the tile.
    m_gui = pack;
    pack->GetRoot()->GetTransform()->parent = &m_transform;
    // The tile's box is the pack's page size, so a click anywhere on it counts.
    m_size = KSM::KS_POINT(static_cast<int32_t>(pack->GetPageSize().x), static_cast<int32_t>(pack->GetPageSize().y));
}

// The pack comes from gcPacks and is not the tile's own, so the pointer is cleared before the base
// destructor runs.
gcPagesItem_Pack::~gcPagesItem_Pack() { m_gui = nullptr; }

int32_t gcPagesItem_Pack::Message(int32_t id, float a, float b, float c, intptr_t data) {
    if (m_pack && id == KSM::KM_GET_WIDTH)
        return static_cast<int32_t>(static_cast<uint32_t>(m_pack->GetPageSize().x));
    if (m_pack && id == KSM::KM_GET_HEIGHT)
        return static_cast<int32_t>(static_cast<uint32_t>(m_pack->GetPageSize().y));
    return KSM::KCPagesItem::Message(id, a, b, c, data);
}

// Finds the pack by the tile's index, then the player's record by the pack's name at the current
// difficulty. A pack without a record counts as score 0 and its tile is disabled.
void gcPagesItem_Pack::Refresh() {
    gPlayer_Solitaire* player = Player();
    if (!player)
        return;
    int32_t score = 0;
    bool found = false;
    gcPacks* packs = Packs();
    if (const gcPack* pack = packs ? packs->GetPack(GetIndex()) : nullptr) {
        if (const gPackProgress* record = player->FindPackProgress(pack->GetName(), gPlayer_Solitaire::kCurrent)) {
            score = record->GetTotalScore();
            found = true;
        }
    }
    const int32_t target = m_pack ? m_pack->GetTargetScore() : 0;
    m_text = std::to_wstring(score) + L"/" + std::to_wstring(target);
    const bool chain = gcApp::Instance()->GetChainMode() != 0;
    // With a score of 12 and a target of 40 the label reads "12/40". A pack without a record shows
    // "0/40" normally, but an empty label in chain mode.
    KSM::SetWLabelText(m_gui, 3, !chain || found ? m_text : std::wstring());
    if (m_gui)
        m_gui->SetEnable(found);
}

// ---- gcPages_Pack -----------------------------------------------------------

void gcPages_Pack::AddPackTiles() {
    gcPacks* packs = Packs();
    // The first null pack ends the list, and a null `packs` adds no tiles. The tile index must
    // equal the pack index, because Refresh and OnItemClick hand it back to GetPack.
    for (int i = 0; packs; ++i) {
        gcPack* pack = packs->GetPack(i);
        if (!pack)
            break;
        AddItem(new gcPagesItem_Pack(pack, i));
    }
}

void gcPages_Pack::LoadFromNode(const pugi::xml_node& node, const KSM::KCLocalization* table) {
    KSM::KCPages::LoadFromNode(node, table);
    AddPackTiles();
    RebuildGui();
}

void gcPages_Pack::LoadFromFile(const std::string& name) {
    KSM::KCPages::LoadFromFile(name);
    AddPackTiles();
    // The tiles were added after the base class had loaded the file, so their GUI roots are put
    // into m_gui here before it is rebuilt.
    for (KSM::KCPagesItem* item : m_items)
        if (KSM::KCGuiRoot* gui = item->GetGui())
            m_gui.AddObjectKeepTransform(gui->GetRoot());
    m_gui.Rebuild();
}

void gcPages_Pack::RefreshTiles() {
    for (KSM::KCPagesItem* item : m_items)
        item->Refresh();
}

// ---- gcWindow_Pack ----------------------------------------------------------

KSM::KCWindowManager::WindowCreator gcWindow_Pack::Register() {
    return KSM::KCWindowManager::RegisterType("SG_WINDOW_PACK", &gcWindow_Pack::Create);
}

KSM::KCWindow* gcWindow_Pack::Create() { return new gcWindow_Pack; }

gcWindow_Pack::gcWindow_Pack() {
    (void)kRegistered;
    BindGameEvent<GameEvent::TutorialStepStarted, &gcWindow_Pack::OnStepStarted>(this);
    BindGameEvent<GameEvent::TutorialStepCompleted, &gcWindow_Pack::OnStepCompleted>(this);
    if (KSM::gEventBus* bus = gcApp::Instance()->GetEventBus())
        bus->Subscribe(this);
}

// m_pages is a member that the window's bots refer to by address, so it is taken out before it is
// destroyed.
gcWindow_Pack::~gcWindow_Pack() { RemoveBot(&m_pages); }

void gcWindow_Pack::OnTutorialElements(KSM::KCWindow* window, KCTutorialStep* step) {
    EnableTutorialElements(window, step, false);
}

void gcWindow_Pack::OnTutorialElementsDone(KSM::KCWindow* window, KCTutorialStep* step) {
    EnableTutorialElements(window, step, true);
}

void gcWindow_Pack::OnLoadXml(const pugi::xml_node& window) {
    const pugi::xml_node pages = window.child("gPages");
    if (!pages)
        return;
    // The delegate stays set after loading, since clicks on tiles come back through OnItemClick.
    m_pages.SetDelegate(this);
    m_pages.LoadFromNode(pages, gcApp::Instance()->GetStrings());
    m_pages.SetParentTransform(GetTransform());
    const pugi::xml_attribute x = pages.attribute("pos_x");
    const pugi::xml_attribute y = pages.attribute("pos_y");
    // The position is applied only when both attributes exist; one alone is ignored.
    if (x && y)
        m_pages.SetPosition(static_cast<float>(x.as_int()), static_cast<float>(y.as_int()));
    AddBot(&m_pages);
}

void gcWindow_Pack::OnGuiLoaded(const pugi::xml_node& gui) {
    // gPages is a sibling of the gui node. The link is made here rather than in OnLoadXml because
    // the page number control is looked up in the window's loaded GUI.
    const pugi::xml_node pages = gui.parent().child("gPages");
    if (pages) {
        const int32_t id = pages.attribute("gui").as_int(-1);
        // A missing attribute gives -1, and an id that is not found or belongs to another kind of
        // control makes the cast null; the pages then keep no number from here.
        if (auto* number = dynamic_cast<KSM::KCGUI_PageNumber*>(m_gui.FindById(id)))
            m_pages.SetPageNumber(number);
    }
    m_pages.SetDragEnabled(gcApp::Instance()->IsMobilePlatform());
}

void gcWindow_Pack::OnShowBegin() {
    gPlayer_Solitaire* player = Player();
    if (!player)
        return;
    const bool normal = player->GetDifficulty() == gPlayer_Solitaire::kNormal;
    // Controls 2 and 3 exclude each other: 2 shows for normal difficulty, 3 for any other.
    SetVisibleById(&m_gui, 2, normal);
    SetVisibleById(&m_gui, 3, !normal);
    m_pages.Refresh();
    // Scores are read anew on each show because the difficulty, and with it the record behind each
    // tile, may have changed.
    m_pages.RefreshTiles();
    m_back = false;
}

void gcWindow_Pack::Refresh() {
    m_pages.Refresh();
    m_pages.RefreshTiles();
}

void gcWindow_Pack::OnShown() { m_pages.SetCurrentPageOnly(false); }

// The restriction to the current page set here lasts through the next opening, until OnShown lifts
// it.
void gcWindow_Pack::OnHideBegin() { m_pages.SetCurrentPageOnly(true); }

// The title returns only after a hide that the back button began. Leaving for the levels keeps
// m_back false, and OpenLevels takes over instead.
void gcWindow_Pack::OnHidden() {
    if (!m_back)
        return;
    if (gcGame* game = Game())
        game->ShowTitle(false);
}

void gcWindow_Pack::OnGuiEvent(int32_t guiId) {
    m_back = false;
    if (guiId == 1) {
        CloseSelf();
        // The flag is read in OnHidden, at the end of the hide, unlike in the mode window, where
        // OnHideBegin needs it earlier.
        m_back = true;
    }
}

// No tile is made from XML nodes here; AddPackTiles builds them from the packs.
KSM::KCPagesItem* gcWindow_Pack::CreateItem(const pugi::xml_node&, int32_t) { return nullptr; }

void gcWindow_Pack::OnItemClick(KSM::KCPagesItem* item) {
    gcPacks* packs = Packs();
    if (!item || !packs)
        return;
    // The selection comes first because the levels window asks for the current pack when it is
    // shown. It is made even for a pack without a record, though only one with a record goes on to
    // the levels.
    packs->SelectPack(item->GetIndex());
    if (gcGame* game = Game())
        game->PlaySound("btnclick");
    gPlayer_Solitaire* player = Player();
    const gcPack* pack = packs->GetPack(item->GetIndex());
    if (player && pack && player->FindPackProgress(pack->GetName(), gPlayer_Solitaire::kCurrent))
        gcApp::Instance()->CloseWindowThroughBlack("packs", this, &gcWindow_Pack::OpenLevels);
}

// Runs behind the black screen, which SG_WINDOW_LEVEL::OnShown closes later. The shared background
// can go because the levels window brings the pack's own.
void gcWindow_Pack::OpenLevels(void*) {
    if (KSM::KCWindowManager* windows = Windows()) {
        windows->Unload("levels");
        windows->Open("levels");
        windows->Close("window_background");
    }
    if (screen_support::EditionFlag("free"))
        if (gcGame* game = Game())
            game->ShowNextAd();
}

// ---- gLevel_Score_Item ------------------------------------------------------

gLevel_Score_Item::gLevel_Score_Item(const pugi::xml_node& node, int32_t index)
    : KSM::KCPagesItem(node, index, gcApp::Instance()->GetStrings()) {
    // A missing attribute becomes 0, which RefreshScore takes as a row without a level.
    m_level = node.attribute("level").as_int(0);
    m_spaces = KSM::Utf8ToWide(node.attribute("spaces").as_string());
}

// Only odd positions are looked at, and the last character is never replaced. In "7//" the slash
// at index 1 becomes a blank and the one at index 2 stays, giving "7 /".
std::wstring gLevel_Score_Item::BlankOddSlashes(const std::wstring& line) {
    std::wstring out = line;
    for (size_t i = 1; i + 1 < out.size(); i += 2)
        if (out[i] == L'/')
            out[i] = L' ';
    return out;
}

void gLevel_Score_Item::RefreshScore(const gPackProgress* record) {
    // A row without a level number has nothing to show.
    if (!record || !m_gui || m_level <= 0)
        return;
    KSM::SetWLabelText(m_gui, 1, std::to_wstring(m_level));
    // Rows count levels from 1 and records from 0, so the row for level 3 reads entry 2.
    const gLevelInfo* level = record->GetLevel(m_level - 1);
    const std::wstring line = level ? FormatBowlingLine(level->GetValues(), 0, m_spaces) : std::wstring();
    KSM::SetWLabelText(m_gui, 2, BlankOddSlashes(line));
    std::wstring total;
    // Bowling takes the total from the record, or "0" while the line is empty. Other editions add
    // up the values, so 4, 3 and 5 give "12", and a level without an entry shows "-".
    if (IsBowlingEdition()) {
        total = line.empty() ? L"0" : std::to_wstring(record->GetScore(m_level - 1));
    } else if (level) {
        int32_t sum = 0;
        for (int32_t value : level->GetValues())
            sum += value;
        total = std::to_wstring(sum);
    } else {
        total = L"-";
    }
    KSM::SetWLabelText(m_gui, 3, total);
}

// ---- SG_WINDOW_LEVEL --------------------------------------------------------

SG_WINDOW_LEVEL::SG_WINDOW_LEVEL() = default;

// The level pages belong to the pack, so they are only unlinked here, not deleted.
SG_WINDOW_LEVEL::~SG_WINDOW_LEVEL() {
    RemoveBot(&m_scorePages);
    if (m_levelPages)
        RemoveBot(m_levelPages);
}

void SG_WINDOW_LEVEL::OnLoadXml(const pugi::xml_node& window) {
    const pugi::xml_node score = window.child("gPagesScore");
    if (!score)
        return;
    m_scorePages.SetDelegate(this);
    m_scorePages.LoadFromFile(score.attribute("file").as_string());
    // The delegate is needed only while the file loads, so that CreateItem can build the rows;
    // afterwards the pages no longer call this window.
    m_scorePages.SetDelegate(nullptr);
    m_scorePages.SetParentTransform(GetTransform());
    AddBot(&m_scorePages);
}

KSM::KCPagesItem* SG_WINDOW_LEVEL::CreateItem(const pugi::xml_node& node, int32_t index) {
    return new gLevel_Score_Item(node, index);
}

// With a null record each row returns early and keeps the text it had.
void SG_WINDOW_LEVEL::RefreshScores(const gPackProgress* record) {
    for (KSM::KCPagesItem* item : m_scorePages.GetItems())
        if (auto* row = dynamic_cast<gLevel_Score_Item*>(item))
            row->RefreshScore(record);
}

void SG_WINDOW_LEVEL::OnShowBegin() {
    gcPacks* packs = Packs();
    gcPack* pack = packs ? packs->GetCurrentPack() : nullptr;
    if (!pack)
        return;
    // An earlier show may have left another pack's pages linked, and they must go before the
    // pointer is replaced or nothing here could unlink them.
    if (m_levelPages)
        RemoveBot(m_levelPages);
    m_levelPages = pack->GetPages();
    m_levelPages->SetParentTransform(GetTransform());
    // Paired with UnloadResources in OnHidden, so the pages hold their resources only around a
    // visit.
    m_levelPages->LoadResources();
    AddBot(m_levelPages);

    const gPackProgress* record = packs->GetPackProgress(pack->GetName(), gPlayer_Solitaire::kCurrent);
    RefreshScores(record);

    // Built on each show, since the current pack may differ; reset also frees the sprite of the
    // previous visit.
    m_background.reset(new KSM::G_SPRITE(pack->GetBackground()));
    m_background->SetPosition(static_cast<float>(gcApp::kDesignWidth / 2), static_cast<float>(gcApp::kDesignHeight / 2),
                              0.0f);
    m_background->SetHotSpot(4);
    m_background->Reload();

    KSM::SetWLabelText(&m_gui, 2, screen_support::Text(pack->GetName()));
    if (record)
        KSM::SetWLabelText(&m_gui, 4, std::to_wstring(record->GetTotalScore()));
}

// The black screen goes only once the window is fully shown, so it covers the change from the
// packs.
void SG_WINDOW_LEVEL::OnShown() {
    if (KSM::KCWindowManager* windows = Windows())
        windows->Close("window_black_screen");
}

// Only the resources are dropped; the pages stay linked until the next show or the destructor.
void SG_WINDOW_LEVEL::OnHidden() {
    if (m_levelPages)
        m_levelPages->UnloadResources();
}

void SG_WINDOW_LEVEL::OnGuiEvent(int32_t guiId) {
    if (guiId == 1)
        gcApp::Instance()->CloseWindowThroughBlack(GetName().c_str(), this, &SG_WINDOW_LEVEL::BackToPacks);
}

// Brings back the background that OpenLevels closed. The black screen is closed here because the
// pack window, unlike this one, doesn't do so in its OnShown.
void SG_WINDOW_LEVEL::BackToPacks(void*) {
    if (KSM::KCWindowManager* windows = Windows()) {
        windows->Open("window_background");
        windows->Open("packs");
        windows->Close("window_black_screen");
    }
    if (screen_support::EditionFlag("free"))
        if (gcGame* game = Game())
            game->ShowNextAd();
}
