// A player's progress through one pack: one record per opened level, each
// holding the level's result as the gameplay stores it (in the bowling
// edition one value per ball of the frame). Kept in the profiles file and in
// the XML form of the player template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace KSM {
class KCBinaryFile;
}

class gLevelInfo {
public:
    gLevelInfo() = default;
    explicit gLevelInfo(bool open) : m_open(open) {}
    virtual ~gLevelInfo() = default;

    bool IsOpen() const { return m_open; }
    void SetOpen(bool open) { m_open = open; }
    std::vector<int32_t>& GetValues() { return m_values; }
    const std::vector<int32_t>& GetValues() const { return m_values; }
    // 0 for an index out of range.
    int32_t GetValue(int index) const;
    // The sum of the values.
    int32_t GetScore() const;

    // False when the file ran out before the record was whole.
    bool ReadBinary(KSM::KCBinaryFile& file);
    void WriteBinary(KSM::KCBinaryFile& file) const;
    void ReadXml(const pugi::xml_node& node);
    void WriteXml(pugi::xml_node node) const;

private:
    bool m_open = false;
    std::vector<int32_t> m_values;
};

class gPackProgress {
public:
    gPackProgress() = default;
    explicit gPackProgress(const std::string& name) : m_name(name) {}

    const std::string& GetName() const { return m_name; }
    int32_t GetLastLevel() const { return m_lastLevel; }
    void SetLastLevel(int32_t level) { m_lastLevel = level; }
    std::vector<gLevelInfo>& GetLevels() { return m_levels; }
    const std::vector<gLevelInfo>& GetLevels() const { return m_levels; }
    // Null for a negative or too large index.
    gLevelInfo* GetLevel(int index);
    const gLevelInfo* GetLevel(int index) const;
    bool HasOpenLevel() const;
    // Every level dropped, then one open level.
    void Reset();
    // Levels 0 to upTo (-1 for all), summed, or scored as bowling frames when
    // the selected edition sets "bowling".
    int32_t GetScore(int upTo) const;
    int32_t GetTotalScore() const { return GetScore(-1); }
    // The same arithmetic with the scoring chosen by the caller.
    static int32_t Score(const std::vector<gLevelInfo>& levels, int upTo, bool bowling);

    bool ReadBinary(KSM::KCBinaryFile& file);
    void WriteBinary(KSM::KCBinaryFile& file) const;
    void ReadXml(const pugi::xml_node& node);
    void WriteXml(pugi::xml_node node) const;

private:
    std::string m_name;
    int32_t m_lastLevel = -1;
    std::vector<gLevelInfo> m_levels;
};
