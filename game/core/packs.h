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
class gPackProgress;
class gLevelInfo;

// The level pages of one pack, shown by the levels screen.
class gPages_Level : public KSM::KCPages {
public:
    explicit gPages_Level(gcPack* pack) : m_pack(pack) {}
    gcPack* GetPack() const { return m_pack; }

private:
    gcPack* m_pack;  // not owned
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
