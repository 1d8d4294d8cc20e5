// Player profiles: the engine-side record (name, volumes, flags, items), the
// game's player with its counters and pack progress in two difficulties, and
// the list of players with one current. The list is kept in "players.save"
// in the user's folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/property_map.h"
#include "engine/data/plist.h"
#include "game/core/progress.h"

namespace KSM {
class KCBinaryFile;
struct KS_TEXTURE;
}  // namespace KSM

class KCPlayer {
public:
    KCPlayer() = default;
    KCPlayer(const KCPlayer&) = default;
    KCPlayer& operator=(const KCPlayer&) = default;
    virtual ~KCPlayer() = default;

    virtual bool LoadXml(const pugi::xml_node& node);
    virtual void SaveXml(pugi::xml_node node) const;
    // False when the file ran out before the record was whole.
    virtual bool ReadBinary(KSM::KCBinaryFile& file);
    virtual void WriteBinary(KSM::KCBinaryFile& file) const;

    std::string GetName() const;  // UTF-8
    const std::wstring& GetWideName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    float GetSoundVolume() const { return m_soundVolume; }
    void SetSoundVolume(float volume) { m_soundVolume = volume; }
    float GetMusicVolume() const { return m_musicVolume; }
    void SetMusicVolume(float volume) { m_musicVolume = volume; }
    bool HasPassedTutorial() const { return m_passedTutorial; }
    void SetPassedTutorial(bool passed) { m_passedTutorial = passed; }
    bool HasGameCursor() const { return m_gameCursor; }
    void SetGameCursor(bool on) { m_gameCursor = on; }

    std::map<std::string, int32_t>& GetItems() { return m_items; }
    const std::map<std::string, int32_t>& GetItems() const { return m_items; }
    const std::map<std::string, KSM::KCPropertyMap>& GetPackMaps() const { return m_packMaps; }
    const std::map<std::string, KSM::KCPropertyMap>& GetLevelMaps() const { return m_levelMaps; }

private:
    std::map<std::string, int32_t> m_items;
    std::map<std::string, KSM::KCPropertyMap> m_packMaps;
    std::map<std::string, KSM::KCPropertyMap> m_levelMaps;
    std::wstring m_name;
    float m_soundVolume = 50.0f;
    float m_musicVolume = 50.0f;
    bool m_passedTutorial = false;
    bool m_gameCursor = true;
};

class gPlayer_Solitaire : public KCPlayer {
public:
    // Difficulty arguments: 0 normal, 1 hard, anything else the current one.
    static constexpr int kNormal = 0;
    static constexpr int kHard = 1;
    static constexpr int kCurrent = 2;

    gPlayer_Solitaire();
    // Name, volumes, flags, items, maps, counter values (not their change
    // callback), both pack lists and the difficulty; the copy holds the
    // default card-face texture.
    gPlayer_Solitaire(const gPlayer_Solitaire& other);
    gPlayer_Solitaire& operator=(const gPlayer_Solitaire&) = delete;
    ~gPlayer_Solitaire() override;

    bool LoadXml(const pugi::xml_node& node) override;
    void SaveXml(pugi::xml_node node) const override;
    bool ReadBinary(KSM::KCBinaryFile& file) override;
    void WriteBinary(KSM::KCBinaryFile& file) const override;

    // The counters ("player_money", "player_slots_amount", ...).
    KSM::gPlist* GetProperties() { return &m_counters; }
    const KSM::gPlist* GetProperties() const { return &m_counters; }
    int GetCounter(const char* key) const { return m_counters.getInt(key); }
    // The counters' change callback, called after every change.
    void SetObserver(void* context, KSM::gPlist::ObserverFunc function);

    // Raising "player_money" raises "player_money_counter" first by as much.
    void AddCounter(const char* key, int n);
    // Never below 0.
    void SubCounter(const char* key, int n);
    void SetCounter(const char* key, int value);
    // Every counter to its default; normal difficulty.
    void ResetCounters();

    int GetDifficulty() const { return m_difficulty; }
    void SetDifficulty(int difficulty);

    std::vector<gPackProgress>& GetPackList(int difficulty);
    const std::vector<gPackProgress>& GetPackList(int difficulty) const;
    gPackProgress* FindPackProgress(const std::string& pack, int difficulty);
    void OpenPack(const std::string& pack, int difficulty);
    void OpenNextLevel(const std::string& pack, int difficulty);
    void SetLastLevel(const std::string& pack, int level);
    gLevelInfo* GetLevelInfo(const std::string& pack, int level, int difficulty);
    bool IsHardModeOpen() const;
    int CountPacksAbove(int threshold, int difficulty) const;
    int CountPerfectPacks(int difficulty) const;
    int TotalScoreNormal() const;
    int TotalScoreHard() const;

    // The card-face texture of "player_faces_id" (gcApp::GetCardFacesFile).
    void LoadFacesTexture();
    void ReleaseFacesTexture();
    KSM::KS_TEXTURE* GetFacesTexture() const { return m_facesTexture; }

private:
    KSM::gPlist m_counters;
    std::vector<gPackProgress> m_normal;
    std::vector<gPackProgress> m_hard;
    int m_difficulty = 0;
    KSM::KS_TEXTURE* m_facesTexture = nullptr;
};

class KCPlayerList {
public:
    static constexpr const char* kFileName = "players.save";

    KCPlayerList() = default;
    ~KCPlayerList();
    KCPlayerList(const KCPlayerList&) = delete;
    KCPlayerList& operator=(const KCPlayerList&) = delete;

    // False, and nothing changes, when a player of that name exists (the
    // caller keeps the refused player). The only player becomes current.
    bool Add(KCPlayer* player);
    KCPlayer* Find(const std::wstring& name) const;
    int Count() const { return static_cast<int>(m_players.size()); }
    std::vector<std::wstring> GetNames() const;
    const std::vector<KCPlayer*>& GetPlayers() const { return m_players; }
    bool Remove(const std::wstring& name);
    bool SelectPlayer(const KCPlayer* player);
    bool SelectByName(const std::wstring& name);
    KCPlayer* GetCurrent() const { return m_current; }

    // Writes "players.save" into the folder (made when missing) through a
    // temporary file renamed over the old one. False when it could not.
    bool Save(const std::string& folder) const;
    // Reads "players.save" from the folder as far as it is sound. False when
    // there is no file.
    bool Load(const std::string& folder);

private:
    KCPlayer* m_current = nullptr;
    std::vector<KCPlayer*> m_players;  // owned
};
