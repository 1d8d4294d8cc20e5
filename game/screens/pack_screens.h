// The road from the title to a level: the game mode screen ("mode_select")
// chooses normal or hard, the packs screen ("packs") shows one tile per pack,
// the levels screen ("levels") shows the pack's levels and its score rows.
// The mode and packs screens also switch off the widgets a running tutorial
// step lists.
#pragma once

#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "engine/gui/pages.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/services/event_bus.h"

class gcPack;
class gPackProgress;
class gPages_Level;
class KCTutorialStep;

class SG_WINDOW_GAME_MODE : public KSM::KCWindow, public KSM::gListener {
public:
    SG_WINDOW_GAME_MODE();
    ~SG_WINDOW_GAME_MODE() override = default;

    void OnShowBegin() override;
    void OnHideBegin() override;
    void OnGuiEvent(int32_t guiId) override;

    void ChooseHard();
    // The pack-lock popup's click callback: closes the popup.
    static void ClosePackLock(void* context, int32_t guiId);

    bool GetBackFlag() const { return m_back; }

private:
    void OnStepStarted(KCTutorialStep* step);
    void OnStepCompleted(KCTutorialStep* step);

    bool m_back = true;
    std::wstring m_normalFormat;
    std::wstring m_hardFormat;
};

// A pack's tile: the pack's own GUI tree, borrowed.
class gcPagesItem_Pack : public KSM::KCPagesItem {
public:
    gcPagesItem_Pack(gcPack* pack, int32_t index);
    // Gives the borrowed tree back before the base would delete it.
    ~gcPagesItem_Pack() override;

    // 23 and 24: the pack's page size; the rest as the base.
    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;
    // "score/target" and enabled only with a record in this difficulty.
    void Refresh() override;

    const std::wstring& GetTitle() const { return m_title; }
    const std::wstring& GetTileText() const { return m_text; }
    gcPack* GetPack() const { return m_pack; }

private:
    std::wstring m_title;
    std::wstring m_text;
    gcPack* m_pack;  // not owned
};

class gcPages_Pack : public KSM::KCPages {
public:
    // The base reading, then one tile per pack of the catalogue.
    void LoadFromNode(const pugi::xml_node& node, const KSM::KCLocalization* table) override;
    void LoadFromFile(const std::string& name) override;
    void RefreshTiles();

private:
    void AddPackTiles();
};

class gcWindow_Pack : public KSM::KCWindow, public KSM::KIPagesDelegate, public KSM::gListener {
public:
    static KSM::KCWindowManager::WindowCreator Register();
    static KSM::KCWindow* Create();

    gcWindow_Pack();
    // The pages are embedded: out of the bots before the base deletes those.
    ~gcWindow_Pack() override;

    void OnLoadXml(const pugi::xml_node& window) override;
    void OnGuiLoaded(const pugi::xml_node& gui) override;
    void OnShowBegin() override;
    void OnShown() override;
    void OnHideBegin() override;
    void OnHidden() override;
    void Refresh() override;
    void OnGuiEvent(int32_t guiId) override;

    KSM::KCPagesItem* CreateItem(const pugi::xml_node& node, int32_t index) override;
    void OnItemClick(KSM::KCPagesItem* item) override;
    // Behind the black screen: the levels window fresh, the background off.
    static void OpenLevels(void* context);

    // The tutorial step's "disable_gui" entries of this window ("name.id").
    static void OnTutorialElements(KSM::KCWindow* window, KCTutorialStep* step);
    static void OnTutorialElementsDone(KSM::KCWindow* window, KCTutorialStep* step);

    gcPages_Pack& GetPages() { return m_pages; }
    bool GetBackFlag() const { return m_back; }

private:
    void OnStepStarted(KCTutorialStep* step) { OnTutorialElements(this, step); }
    void OnStepCompleted(KCTutorialStep* step) { OnTutorialElementsDone(this, step); }

    gcPages_Pack m_pages;
    bool m_back = false;
};

// One row of the levels screen's score table.
class gLevel_Score_Item : public KSM::KCPagesItem {
public:
    gLevel_Score_Item(const pugi::xml_node& node, int32_t index);
    ~gLevel_Score_Item() override = default;

    void RefreshScore(const gPackProgress* record);
    int32_t GetLevelNumber() const { return m_level; }

    // "/" at odd positions but the last shows as a blank.
    static std::wstring BlankOddSlashes(const std::wstring& line);

private:
    int32_t m_level = 0;
    std::wstring m_spaces;
};

class SG_WINDOW_LEVEL : public KSM::KCWindow, public KSM::KIPagesDelegate {
public:
    SG_WINDOW_LEVEL();
    ~SG_WINDOW_LEVEL() override;

    void OnLoadXml(const pugi::xml_node& window) override;
    void OnShowBegin() override;
    void OnShown() override;
    void OnHidden() override;
    void OnGuiEvent(int32_t guiId) override;
    KSM::KCPagesItem* CreateItem(const pugi::xml_node& node, int32_t index) override;

    void RefreshScores(const gPackProgress* record);
    // Behind the black screen: the background and the packs again.
    static void BackToPacks(void* context);

    gPages_Level* GetLevelPages() const { return m_levelPages; }
    KSM::KCPages& GetScorePages() { return m_scorePages; }

private:
    KSM::KCPagesItem* m_clickedRow = nullptr;  // not owned
    gPages_Level* m_levelPages = nullptr;      // the current pack's
    KSM::KCPages m_scorePages;
};
