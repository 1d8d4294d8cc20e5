/*
 * Builds the pack catalogue from the numbered resource folders and decides which level tiles can
 * start a level. Load mounts a folder, reads its description and constructs a gcPack, whose
 * constructor counts special cards and then fills its pages with tiles. The selection is kept as a
 * pack name and a level index; the player's record is looked up by that name on each request and
 * is not stored here. Refresh and OnItemClick both read that record, the first to set a tile's
 * labels and state, the second before it calls StartLevel. The application object must exist
 * before a pack is built or a tile used.
 */
#include "packs.h"

#include <cstdio>

#include "engine/base/text.h"
#include "engine/base/xml_check.h"
#include "engine/files/archive_password.h"
#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"
#include "engine/gui/gui_reader.h"
#include "engine/gui/label.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/platform_window.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"
#include "game/core/progress.h"

namespace {

// Every platform number except 0 and 1 counts as mobile; GetTargetScore picks between a pack's two
// targets with this.
bool IsMobile() {
    const int platform = KSM::GetPlatform();
    return platform != 0 && platform != 1;
}

// Shared by all tiles and null until the setter is called; meanwhile Refresh leaves the score line
// empty.
gLevel_Item::ScoreLineFunc gScoreLineFormatter = nullptr;

}  // namespace

// ---- gLevel_Item ------------------------------------------------------------

void gLevel_Item::SetScoreLineFormatter(ScoreLineFunc function) { gScoreLineFormatter = function; }

gLevel_Item::gLevel_Item(const pugi::xml_node& node, int32_t index, const KSM::KCLocalization* table)
    : KSM::KCPagesItem(node, index, table) {
    m_spaces = KSM::Utf8ToWide(node.attribute("spaces").as_string());
    // Indexes count from 0 and the shown numbers from 1, so the tile with index 4 reads "5".
    m_numberText = std::to_wstring(index + 1);
    KSM::SetWLabelText(m_gui, 2, m_numberText);
    KSM::SetWLabelText(m_gui, 3, L"");
}

int32_t gLevel_Item::Message(int32_t id, float a, float b, float c, intptr_t data) {
    return KSM::KCPagesItem::Message(id, a, b, c, data);
}

void gLevel_Item::LoadResources() {
    KSM::KCPagesItem::LoadResources();
    // Runs after the base class has loaded its part, so the labels and the enabled state follow
    // the player's present record.
    Refresh();
}

// Without a record the tile stays enabled and its score line empty. With one, the record must hold
// this level. Hard difficulty adds an order: once a last level is set, just the first tile and the
// one after the last level stay enabled. With last level 2, tiles 0 and 3 can be enabled, while 1,
// 2 and 4 are not.
void gLevel_Item::Refresh() {
    m_scoreLine.clear();
    bool enabled = true;
    gcApp* app = gcApp::Instance();
    gcPacks* packs = app->GetPacks();
    const gcPack* pack = packs ? packs->GetCurrentPack() : nullptr;
    const gPackProgress* record = packs ? packs->GetCurrentPackProgress() : nullptr;
    const int index = GetIndex();
    if (record) {
        const gLevelInfo* level = record->GetLevel(index);
        const gcPackLevel* entry = pack ? pack->GetLevelEntry(index) : nullptr;
        if (level && entry && gScoreLineFormatter)
            m_scoreLine = gScoreLineFormatter(*level, *entry, m_spaces);
        enabled = level != nullptr;
        gPlayer_Solitaire* player = app->GetPlayer();
        const bool hard = player && player->GetDifficulty() == gPlayer_Solitaire::kHard;
        if (hard && index != 0 && record->GetLastLevel() != -1 && record->GetLastLevel() + 1 != index)
            enabled = false;
    }
    KSM::SetWLabelText(m_gui, 3, m_scoreLine);
    // A disabled tile hides its number unless the pack asks for numbers on all tiles.
    KSM::SetWLabelText(m_gui, 2, !m_showNumbers && !enabled ? std::wstring() : m_numberText);
    if (m_gui)
        m_gui->SetEnable(enabled);
}

// ---- gPages_Level -----------------------------------------------------------

gPages_Level::~gPages_Level() { m_gui.Clear(); }

KSM::KCPagesItem* gPages_Level::CreateItem(const pugi::xml_node& node, int32_t index) {
    auto* item = new gLevel_Item(node, index, gcApp::Instance()->GetStrings());
    // The flag comes from the pack, so the pack's constructor has to read "show_lvl_number" before
    // it loads the pages.
    if (m_pack)
        item->SetShowNumbers(m_pack->ShowLevelNumbers());
    return item;
}

void gPages_Level::OnItemClick(KSM::KCPagesItem* item) {
    // Stored before any check because OnRestartConfirmed reads it later, when the player has
    // answered.
    m_clicked = item;
    if (!item)
        return;
    gcApp* app = gcApp::Instance();
    gPlayer_Solitaire* player = app->GetPlayer();
    gcPacks* packs = app->GetPacks();
    gcGame* game = app->GetGame();
    const gcPack* pack = packs ? packs->GetCurrentPack() : nullptr;
    const int index = item->GetIndex();
    // A level without an entry in the current difficulty's record has not been opened, so the
    // click does nothing.
    if (!player || !pack || !player->GetLevelInfo(pack->GetName(), index, gPlayer_Solitaire::kCurrent))
        return;
    if (player->GetDifficulty() == gPlayer_Solitaire::kHard) {
        const gPackProgress* record = packs->GetCurrentPackProgress();
        // In hard difficulty a later level starts only directly after the last one: with last
        // level 2, index 3 passes and index 1 is ignored.
        if (index > 0 && (!record || index != record->GetLastLevel() + 1))
            return;
        // An entry for the second level means this pack is already under way, so the first tile
        // asks before the record is reset. The start then happens in OnRestartConfirmed, not here.
        if (index == 0 && player->GetLevelInfo(pack->GetName(), 1, gPlayer_Solitaire::kCurrent)) {
            if (KSM::KCWindowManager* windows = app->GetWindows())
                windows->OpenConfirm("levels_confirm_from_begin", this, &gPages_Level::OnRestartConfirmed);
            return;
        }
    }
    if (game) {
        game->PlaySound("btnclick");
        game->StartLevel(index, std::string());
    }
}

// The context is the gPages_Level that opened the question, handed over as a raw pointer, so it
// must still exist when the answer is yes. The current difficulty's record is reset before the
// level starts.
void gPages_Level::OnRestartConfirmed(void* context, bool yes) {
    auto* pages = static_cast<gPages_Level*>(context);
    if (!yes || !pages)
        return;
    gcApp* app = gcApp::Instance();
    gcPacks* packs = app->GetPacks();
    if (gPackProgress* record = packs ? packs->GetCurrentPackProgress() : nullptr)
        record->Reset();
    if (gcGame* game = app->GetGame())
        game->StartLevel(pages->m_clicked ? pages->m_clicked->GetIndex() : 0, std::string());
}

// ---- gcPack -----------------------------------------------------------------

gcPack::gcPack(const pugi::xml_node& node, int32_t index, const std::string& folder)
    : m_pages(this), m_folder(folder), m_index(index) {
    // An empty node leaves a pack with a folder and an index but no name, levels or tiles.
    if (!node)
        return;
    m_name = node.attribute("name").as_string();
    m_targetScore = node.attribute("score_2_win").as_int(0);
    m_mobileTargetScore = node.attribute("score_2_win_mobile").as_int(0);
    m_background = node.attribute("background").as_string();
    m_pageSize.Parse(node.attribute("size").as_string());
    m_showLevelNumbers = node.attribute("show_lvl_number").as_bool(false);
    LoadXml(node.child("GUI"));
    KSM::LocalizeGuiTree(GetRoot(), gcApp::Instance()->GetStrings());
    const pugi::xml_node levels = node.child("levels");
    for (pugi::xml_node level : levels.children()) {
        if (level.type() != pugi::node_element)
            continue;
        const std::string file = level.attribute("file").as_string();
        int32_t specials = 0;
        if (!file.empty() && KSM::gResourceRepository) {
            // Repository names are the folder, a space and the file: "a.xml" in Pack01 is asked
            // for as "Pack01 a.xml".
            const std::string name = m_folder + " " + file;
            pugi::xml_document* document = KSM::gResourceRepository->GetXml(name);
            KSM::checkXmlLoad(document, name);
            specials = CountSpecials(document->document_element());
            // The document is needed just for the count, so it is released before the next level
            // is read.
            KSM::gResourceRepository->Release(name);
        }
        // A level without a file name still gets an entry, with 0 specials, which keeps the
        // entries in step with the order of the level elements.
        m_levels.emplace_back(file, specials);
    }
    // Comes last, since CreateItem asks this pack for values read above.
    m_pages.LoadFromNode(levels, gcApp::Instance()->GetStrings());
}

int32_t gcPack::CountSpecials(const pugi::xml_node& level) {
    int32_t count = 0;
    // The search starts at the first "card"; from there each following sibling element is checked
    // for "isSpecial", whatever its name.
    for (pugi::xml_node card = level.child("card"); card; card = card.next_sibling()) {
        if (card.type() == pugi::node_element && card.attribute("isSpecial").as_bool(false))
            ++count;
    }
    return count;
}

const gcPackLevel* gcPack::GetLevelEntry(int index) const {
    if (index < 0 || index >= GetLevelCount())
        return nullptr;
    return &m_levels[static_cast<size_t>(index)];
}

int32_t gcPack::GetSpecialTotal() const {
    int32_t total = 0;
    for (const gcPackLevel& level : m_levels)
        total += level.GetSpecialCount();
    return total;
}

int32_t gcPack::GetTargetScore() const { return IsMobile() ? m_mobileTargetScore : m_targetScore; }

// ---- gcPacks ----------------------------------------------------------------

std::string gcPacks::FolderName(int number) {
    char buffer[32];
    // The width of 2 is a minimum: 7 gives "Pack07" and 123 gives "Pack123".
    std::snprintf(buffer, sizeof buffer, "Pack%0*i", 2, number);
    return buffer;
}

gcPacks::~gcPacks() {
    if (KSM::gResourceRepository) {
        KSM::gResourceRepository->CollectGarbage();
        for (const std::string& group : m_mounted)
            KSM::gResourceRepository->Unload(group);
    }
    for (gcPack* pack : m_packs) {
        // The folder name lives in the pack, so the unload must come before the delete.
        if (KSM::gResourceRepository)
            KSM::gResourceRepository->Unload(pack->GetFolder());
        delete pack;
    }
}

bool gcPacks::Load() {
    if (!KSM::gResourceRepository)
        return true;
    KSM::KCFileSystem& files = KSM::KCFileSystem::Instance();
    for (int i = 1;; ++i) {
        const std::string folder = FolderName(i);
        // The first gap ends the search: with Pack01, Pack02 and Pack04 present, Pack04 is not
        // loaded.
        if (files.Exists(files.GetResourcePath() + folder) == 0)
            return true;
        KSM::gResourceRepository->Load(folder, KSM::kArchivePassword);
        const std::string name = folder + " Description.xml";
        pugi::xml_document* document = KSM::gResourceRepository->GetXml(name);
        KSM::checkXmlLoad(document, name);
        const pugi::xml_node root = document->document_element();
        for (pugi::xml_node group : root.child("resource_list").children()) {
            if (group.type() != pugi::node_element)
                continue;
            const std::string value = group.attribute("value").as_string();
            // Remembered so that the destructor can unload the group again.
            m_mounted.push_back(value);
            KSM::gResourceRepository->Load(value, KSM::kArchivePassword);
        }
        // The folder and its groups are loaded before this, because the constructor already reads
        // level files. The description is released afterwards, as root points into it. Pack01 gets
        // index 0.
        m_packs.push_back(new gcPack(root.child("pack"), i - 1, folder));
        KSM::gResourceRepository->Release(name);
    }
}

gcPack* gcPacks::GetPack(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_packs[static_cast<size_t>(index)];
}

gcPack* gcPacks::FindPack(const std::string& name) const {
    for (gcPack* pack : m_packs)
        if (pack->GetName() == name)
            return pack;
    return nullptr;
}

void gcPacks::SelectPack(int index) {
    // The selection is stored as a name; an index out of range leaves it as it was.
    if (gcPack* pack = GetPack(index))
        m_currentName = pack->GetName();
}

int gcPacks::GetCurrentPackIndex() const {
    const gcPack* pack = GetCurrentPack();
    return pack ? pack->GetIndex() : -1;
}

const gcPackLevel* gcPacks::GetCurrentLevelEntry() const {
    const gcPack* pack = GetCurrentPack();
    return pack ? pack->GetLevelEntry(m_currentLevel) : nullptr;
}

// The result points into the player's own list, and OpenPack can move that list's records, so
// fetch it again rather than keep it.
gPackProgress* gcPacks::GetPackProgress(const std::string& name, int difficulty) const {
    gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    return player ? player->FindPackProgress(name, difficulty) : nullptr;
}

gPackProgress* gcPacks::GetCurrentPackProgress() const {
    return GetPackProgress(m_currentName, gPlayer_Solitaire::kCurrent);
}

gLevelInfo* gcPacks::GetCurrentLevelInfo() const {
    gPackProgress* record = GetCurrentPackProgress();
    return record ? record->GetLevel(m_currentLevel) : nullptr;
}

// With a target of 500, a score of 320 gives 180 and a score of 600 gives 0. An unknown pack or a
// missing record gives 0 too, so 0 alone does not prove completion.
int gcPacks::PointsToComplete(const std::string& name, int difficulty) const {
    const gcPack* pack = FindPack(name);
    const gPackProgress* record = GetPackProgress(name, difficulty);
    if (!pack || !record)
        return 0;
    const int missing = pack->GetTargetScore() - record->GetTotalScore();
    return missing > 0 ? missing : 0;
}

// A pack without a record counts as incomplete; an empty catalogue counts as complete.
bool gcPacks::AllComplete(int difficulty) const {
    for (const gcPack* pack : m_packs) {
        const gPackProgress* record = GetPackProgress(pack->GetName(), difficulty);
        if (!record || record->GetTotalScore() < pack->GetTargetScore())
            return false;
    }
    return true;
}
