// The catalogue of level packs: numbered resource folders Pack01, Pack02, ...
// each with a "Description.xml" naming the pack, its target score, its
// background, its page layout, its GUI and its level files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/types.h"
#include "engine/gui/gui_object.h"
#include "engine/gui/pages.h"

class gcPack;
class gcPackLevel;
class gPackProgress;
class gLevelInfo;

// One level tile of a pack's level pages: label 2 the number, label 3 the
// stored score line; enabled only where the player may start the level.
class gLevel_Item : public KSM::KCPagesItem {
public:
    // The text of a stored level record against the level's entry; the
    // levels screen installs it (the line's rules live with the gameplay).
    using ScoreLineFunc = std::wstring (*)(const gLevelInfo& record, const gcPackLevel& level,
                                           const std::wstring& separator);
    static void SetScoreLineFormatter(ScoreLineFunc function);

    gLevel_Item(const pugi::xml_node& node, int32_t index, const KSM::KCLocalization* table);
    ~gLevel_Item() override = default;

    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;
    void LoadResources() override;
    void Refresh() override;

    void SetShowNumbers(bool show) { m_showNumbers = show; }
    bool GetShowNumbers() const { return m_showNumbers; }
    const std::wstring& GetScoreLine() const { return m_scoreLine; }
    const std::wstring& GetNumberText() const { return m_numberText; }

private:
    bool m_showNumbers = false;
    std::wstring m_spaces;
    std::wstring m_scoreLine;
    std::wstring m_numberText;
};

// The level pages of one pack, shown by the levels screen.
class gPages_Level : public KSM::KCPages {
public:
    explicit gPages_Level(gcPack* pack) : m_pack(pack) {}
    // The items delete their own widgets: the root only lends them.
    ~gPages_Level() override;
    gcPack* GetPack() const { return m_pack; }

    KSM::KCPagesItem* CreateItem(const pugi::xml_node& node, int32_t index) override;
    // Starts the level the player may play; in hard difficulty the first
    // tile of a pack already under way asks before starting over.
    void OnItemClick(KSM::KCPagesItem* item) override;
    // The answer to "levels_confirm_from_begin".
    static void OnRestartConfirmed(void* context, bool yes);
    KSM::KCPagesItem* GetClickedItem() const { return m_clicked; }

private:
    gcPack* m_pack;                          // not owned
    KSM::KCPagesItem* m_clicked = nullptr;  // not owned
};

// One level of a pack: its file inside the pack folder and how many special
// cards it holds.
class gcPackLevel {
public:
    gcPackLevel(const std::string& file, int32_t specials) : m_file(file), m_specials(specials) {}
    const std::string& GetFile() const { return m_file; }
    int32_t GetSpecialCount() const { return m_specials; }

private:
    std::string m_file;
    int32_t m_specials = 0;
};

class gcPack : public KSM::KCGuiRoot {
public:
    // Reads the "pack" node of the description (nothing more for an empty
    // node); each level file is read to count its special cards.
    gcPack(const pugi::xml_node& node, int32_t index, const std::string& folder);

    const std::string& GetName() const { return m_name; }
    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetBackground() const { return m_background; }
    int32_t GetIndex() const { return m_index; }
    gPages_Level* GetPages() { return &m_pages; }
    const KSM::KS_VECTOR2& GetPageSize() const { return m_pageSize; }
    bool ShowLevelNumbers() const { return m_showLevelNumbers; }
    int GetLevelCount() const { return static_cast<int>(m_levels.size()); }
    // Null for a negative or too large index.
    const gcPackLevel* GetLevelEntry(int index) const;
    int32_t GetSpecialTotal() const;
    // "score_2_win", or "score_2_win_mobile" on the mobile platform kinds.
    int32_t GetTargetScore() const;

    // The count of cards whose "isSpecial" is true in a level document.
    static int32_t CountSpecials(const pugi::xml_node& level);

private:
    gPages_Level m_pages;
    std::vector<gcPackLevel> m_levels;
    std::string m_name;
    std::string m_folder;
    std::string m_background;
    bool m_showLevelNumbers = false;
    KSM::KS_VECTOR2 m_pageSize;
    int32_t m_index = -1;
    int32_t m_targetScore = 0;
    int32_t m_mobileTargetScore = 0;
};

class gcPacks {
public:
    gcPacks() = default;
    // Collects unreferenced resources, unmounts the packs' groups and folders.
    ~gcPacks();
    gcPacks(const gcPacks&) = delete;
    gcPacks& operator=(const gcPacks&) = delete;

    // Pack01, Pack02, ... until the first number with nothing under the
    // Resources folder. True.
    bool Load();

    int GetCount() const { return static_cast<int>(m_packs.size()); }
    gcPack* GetPack(int index) const;
    gcPack* FindPack(const std::string& name) const;
    void SelectPack(int index);
    void SetCurrentPackName(const std::string& name) { m_currentName = name; }
    void SetCurrentLevel(int index) { m_currentLevel = index; }
    gcPack* GetCurrentPack() const { return FindPack(m_currentName); }
    const std::string& GetCurrentPackName() const { return m_currentName; }
    int GetCurrentPackIndex() const;
    int GetCurrentLevel() const { return m_currentLevel; }
    const gcPackLevel* GetCurrentLevelEntry() const;

    // The current player's records; null without a current player.
    gPackProgress* GetCurrentPackProgress() const;
    gLevelInfo* GetCurrentLevelInfo() const;
    gPackProgress* GetPackProgress(const std::string& name, int difficulty) const;
    // What the record still lacks to reach the pack's target; never negative.
    int PointsToComplete(const std::string& name, int difficulty) const;
    bool AllComplete(int difficulty) const;

    const std::vector<std::string>& GetMountedGroups() const { return m_mounted; }

    // "Pack" and the number with at least two digits.
    static std::string FolderName(int number);

private:
    std::vector<gcPack*> m_packs;  // owned
    std::vector<std::string> m_mounted;
    std::string m_currentName;
    int m_currentLevel = -1;
};
