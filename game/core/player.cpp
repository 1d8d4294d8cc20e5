/*
 * Holds the player profiles and carries them between memory, XML and the binary save file.
 * KCPlayer reads and writes the common part; gPlayer_Solitaire calls it first and then handles its
 * counters, difficulty and two lists of pack records. KCPlayerList owns the players, keeps their
 * names unique and stores them all in one file. The binary form has no field names, so ReadBinary
 * and WriteBinary must handle the same fields in the same order, and kMinRecordBytes must follow
 * any change to them. Counters are repaired after each read, so later code can count on every
 * known key holding an int.
 */
#include "player.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <typeinfo>

#include "engine/base/binary_file.h"
#include "engine/base/text.h"
#include "engine/files/resource_repository.h"
#include "engine/files/save_file.h"
#include "engine/render/mesh.h"
#include "game/core/app.h"
#include "game/core/packs.h"

namespace {

// One row per counter. ResetCounters and RepairCounters both walk the table, so a counter added
// here gets its default in new profiles and in older files that lack it.
struct CounterDefault {
    const char* key;
    int value;
};

// Every counter and its value in a new profile.
constexpr CounterDefault kCounterDefaults[] = {
    {"player_back_id", 0},          {"player_faces_id", 0},
    {"player_money", 0},            {"player_money_counter", 0},
    {"player_slots_amount", 2},     {"player_shuffle_amount", 0},
    {"player_shuffle_counter", 0},  {"player_joker_amount", 0},
    {"player_joker_counter", 0},    {"player_strike_counter", 0},
    {"player_strike_counter_max", 0}, {"player_undo_amount", 0},
    {"player_undo_counter", 0},     {"player_undo_bought", 0},
};

// Clamps to the range of int instead of wrapping: 2147483647 + 5 stays 2147483647. The caller has
// to widen to long long before adding, or the overflow happens before this sees the value.
int SaturatedSum(long long value) {
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Counters of a profile file or template that are not integers would throw
// at their first read, and missing ones (a file of an older version) would
// read as 0; both get their defaults instead.
void RepairCounters(KSM::gPlist& counters) {
    for (const CounterDefault& d : kCounterDefaults) {
        const KSM::gAny* value = counters.getValue(d.key);
        // The type must be exactly int; a counter stored as another kind of number is replaced by
        // its default, not converted. Keys outside the table are left alone.
        if (!value || value->type() != typeid(int))
            counters.setInt(d.key, d.value);
    }
}

// This pointer stands for "no faces loaded". ReleaseFacesTexture compares against it so that the
// default texture is not given back to the repository.
KSM::KS_TEXTURE* HeldDefaultTexture() { return KSM::DefaultTexture(); }

// The fewest bytes a player record can take: a name length, two volumes, two
// flags, an item count, the counters' length and their binary list (at least
// its 8-byte header and 32-byte trailer), the difficulty and two pack counts.
constexpr uint64_t kMinRecordBytes = 4 + 4 + 4 + 1 + 1 + 4 + 4 + (8 + 32) + 4 + 4 + 4;

}  // namespace

// ---- KCPlayer ---------------------------------------------------------------

std::string KCPlayer::GetName() const { return KSM::WideToUtf8(m_name); }

// An empty node changes nothing and returns false. Missing attributes read as an empty name, zero
// volumes and false flags, so the call replaces those fields even when the node does not mention
// them.
bool KCPlayer::LoadXml(const pugi::xml_node& node) {
    if (!node)
        return false;
    m_name = KSM::Utf8ToWide(node.attribute("name").as_string());
    m_soundVolume = node.attribute("sound_volume").as_float(0.0f);
    m_musicVolume = node.attribute("music_volume").as_float(0.0f);
    m_passedTutorial = node.attribute("passed_tutorial").as_bool(false);
    m_gameCursor = node.attribute("game_cursor").as_bool(false);
    if (pugi::xml_node items = node.child("playeritems")) {
        for (pugi::xml_node item = items.child("item"); item; item = item.next_sibling()) {
            if (item.type() != pugi::node_element)
                continue;
            // A name that occurs twice keeps its last count, unlike the maps below, where the
            // first one stays.
            m_items[item.attribute("name").as_string()] = item.attribute("count").as_int(0);
        }
    }
    auto readMaps = [](const pugi::xml_node& list, std::map<std::string, KSM::KCPropertyMap>& maps) {
        for (pugi::xml_node child : list.children()) {
            pugi::xml_attribute name = child.attribute("name");
            if (child.type() != pugi::node_element || !name)
                continue;
            if (maps.count(name.as_string()))
                continue;  // the first map of a name stays
            maps[name.as_string()].LoadXml(child);
        }
    };
    readMaps(node.child("levels"), m_levelMaps);
    readMaps(node.child("packs"), m_packMaps);
    return true;
}

// Appends to the node without looking for existing attributes or children, so it needs a fresh
// element; a second call on the same one would double everything.
void KCPlayer::SaveXml(pugi::xml_node node) const {
    node.append_attribute("name").set_value(GetName().c_str());
    node.append_attribute("sound_volume").set_value(m_soundVolume);
    node.append_attribute("music_volume").set_value(m_musicVolume);
    node.append_attribute("passed_tutorial").set_value(m_passedTutorial);
    node.append_attribute("game_cursor").set_value(m_gameCursor);
    pugi::xml_node items = node.append_child("playeritems");
    for (const auto& item : m_items) {
        pugi::xml_node e = items.append_child("item");
        e.append_attribute("name").set_value(item.first.c_str());
        e.append_attribute("count").set_value(item.second);
    }
    auto writeMaps = [](pugi::xml_node list, const char* element,
                        const std::map<std::string, KSM::KCPropertyMap>& maps) {
        for (const auto& entry : maps) {
            pugi::xml_node e = list.append_child(element);
            e.append_attribute("name").set_value(entry.first.c_str());
            entry.second.SaveXml(e);
        }
    };
    writeMaps(node.append_child("levels"), "level", m_levelMaps);
    // This is the first "packs" child of the player's element, and LoadXml above reads just the
    // first. A derived class that appends its own "packs" must do so after this call, or these
    // maps would not be found again.
    writeMaps(node.append_child("packs"), "pack", m_packMaps);
}

// Reads the fields in the order WriteBinary puts them. It stops at the first one that fails and
// leaves the object partly filled, so the caller should discard the player on false. The level and
// pack maps are not part of the binary form.
bool KCPlayer::ReadBinary(KSM::KCBinaryFile& file) {
    std::string name;
    if (!file.ReadString(name))
        return false;
    m_name = KSM::Utf8ToWide(name);
    if (!file.ReadFloat(m_soundVolume) || !file.ReadFloat(m_musicVolume) ||
        !file.ReadBool(m_passedTutorial) || !file.ReadBool(m_gameCursor))
        return false;
    int32_t count = 0;
    // The count is checked against the bytes left before the loop trusts it: with 80 bytes left,
    // 10 items pass and 11 do not. The product is formed in 64 bits because a large count times 8
    // would not fit in 32.
    if (!file.ReadInt(count))
        return false;
    // An item takes at least a length and a count.
    if (count > 0 && static_cast<uint64_t>(count) * 8 > file.BytesLeft())
        return false;
    // A negative count passes the check above and runs no rounds, so it reads as no items.
    for (int32_t i = 0; i < count; ++i) {
        std::string item;
        int32_t n = 0;
        if (!file.ReadString(item) || !file.ReadInt(n))
            return false;
        m_items[item] = n;  // a repeated name keeps the last count
    }
    return true;
}

void KCPlayer::WriteBinary(KSM::KCBinaryFile& file) const {
    file.WriteString(GetName());
    file.WriteFloat(m_soundVolume);
    file.WriteFloat(m_musicVolume);
    file.WriteBool(m_passedTutorial);
    file.WriteBool(m_gameCursor);
    // The items are a map, so each name is written once and the count matches the pairs that
    // follow.
    file.WriteInt(static_cast<int32_t>(m_items.size()));
    for (const auto& item : m_items) {
        file.WriteString(item.first);
        file.WriteInt(item.second);
    }
}

// ---- gPlayer_Solitaire ------------------------------------------------------

gPlayer_Solitaire::gPlayer_Solitaire() : m_facesTexture(HeldDefaultTexture()) { ResetCounters(); }

// The copy starts with the default texture instead of sharing the other player's. Both destructors
// release what they hold, so a shared pointer would be given back twice for one request. Call
// LoadFacesTexture on the copy if it needs its faces.
gPlayer_Solitaire::gPlayer_Solitaire(const gPlayer_Solitaire& other)
    : KCPlayer(other),
      m_counters(other.m_counters),
      m_normal(other.m_normal),
      m_hard(other.m_hard),
      m_difficulty(other.m_difficulty),
      m_facesTexture(HeldDefaultTexture()) {}

gPlayer_Solitaire::~gPlayer_Solitaire() { ReleaseFacesTexture(); }

bool gPlayer_Solitaire::LoadXml(const pugi::xml_node& node) {
    if (!KCPlayer::LoadXml(node))
        return false;
    if (pugi::xml_node plist = node.child("plist")) {
        try {
            m_counters.loadXml(plist);
        } catch (const std::exception&) {
            // A template whose counters the codec refuses keeps the defaults.
        }
        // Also runs after a refused list, so whatever state the codec left, each known counter
        // ends up as an int.
        RepairCounters(m_counters);
    }
    SetDifficulty(node.attribute("difficulty").as_int(0));
    // The element holds two "packs" children, one from KCPlayer and one from this class. The loop
    // visits them all; the one from KCPlayer has no "packs_easy" or "packs_hard" of its own making
    // and adds nothing.
    for (pugi::xml_node packs = node.child("packs"); packs; packs = packs.next_sibling("packs")) {
        auto readList = [](const pugi::xml_node& list, std::vector<gPackProgress>& out) {
            for (pugi::xml_node record : list.children()) {
                if (record.type() != pugi::node_element)
                    continue;
                gPackProgress progress;
                progress.ReadXml(record);
                // Records are appended without a check for the name. If a name repeats,
                // FindPackProgress returns the first.
                out.push_back(std::move(progress));
            }
        };
        readList(packs.child("packs_easy"), m_normal);
        readList(packs.child("packs_hard"), m_hard);
    }
    return true;
}

void gPlayer_Solitaire::SaveXml(pugi::xml_node node) const {
    // The base class has to write first, so that its "packs" child stands before the one appended
    // below.
    KCPlayer::SaveXml(node);
    m_counters.saveXml(node.append_child("plist"));
    node.append_attribute("difficulty").set_value(m_difficulty);
    pugi::xml_node packs = node.append_child("packs");
    auto writeList = [](pugi::xml_node list, const std::vector<gPackProgress>& records) {
        for (const gPackProgress& record : records)
            record.WriteXml(list.append_child("pack"));
    };
    writeList(packs.append_child("packs_easy"), m_normal);
    writeList(packs.append_child("packs_hard"), m_hard);
}

// Continues where KCPlayer::ReadBinary stopped. As there, false means a partly filled player that
// must be thrown away, because the position of the next record in the file is then unknown.
bool gPlayer_Solitaire::ReadBinary(KSM::KCBinaryFile& file) {
    if (!KCPlayer::ReadBinary(file))
        return false;
    try {
        m_counters.loadBinary(file);
    } catch (const std::exception&) {
        return false;  // the block is longer than the file or not a list
    }
    // Must come before any counter is read, since the file may hold a value of another type.
    RepairCounters(m_counters);
    int32_t difficulty = 0;
    if (!file.ReadInt(difficulty))
        return false;
    SetDifficulty(difficulty);
    // The normal list comes before the hard one, as in WriteBinary; nothing in the file marks
    // which is which, so swapping them in one place would swap the player's progress.
    for (std::vector<gPackProgress>* list : {&m_normal, &m_hard}) {
        int32_t count = 0;
        if (!file.ReadInt(count))
            return false;
        // A record takes at least a name length, a last level and a count.
        if (count > 0 && static_cast<uint64_t>(count) * 12 > file.BytesLeft())
            return false;
        // A negative count gives an empty list, and the next field is read directly after it.
        for (int32_t i = 0; i < count; ++i) {
            gPackProgress record;
            if (!record.ReadBinary(file))
                return false;
            list->push_back(std::move(record));
        }
    }
    return true;
}

void gPlayer_Solitaire::WriteBinary(KSM::KCBinaryFile& file) const {
    KCPlayer::WriteBinary(file);
    // The counters as a binary property list after its byte count.
    m_counters.saveBinary(file);
    file.WriteInt(m_difficulty);
    for (const std::vector<gPackProgress>* list : {&m_normal, &m_hard}) {
        file.WriteInt(static_cast<int32_t>(list->size()));
        for (const gPackProgress& record : *list)
            record.WriteBinary(file);
    }
}

// The observer sits on the counters alone; changes of difficulty or of pack records do not reach
// it.
void gPlayer_Solitaire::SetObserver(void* context, KSM::gPlist::ObserverFunc function) {
    m_counters.setObserver(context, function);
}

void gPlayer_Solitaire::AddCounter(const char* key, int n) {
    // Money gained is also added to a second counter, which SubCounter does not lower when money
    // is spent. With both at 100, adding 50 and then subtracting 30 leaves player_money at 120 and
    // player_money_counter at 150. The nested call ends at once, as its key is a different one.
    if (std::string(key) == "player_money")
        AddCounter("player_money_counter", n);
    m_counters.setInt(key, SaturatedSum(static_cast<long long>(m_counters.getInt(key)) + n));
}

void gPlayer_Solitaire::SubCounter(const char* key, int n) {
    const int value = m_counters.getInt(key);
    // Taking more than there is gives 0: 30 less 50 becomes 0, not -20. The caller has to check
    // beforehand whether the player can afford the amount.
    m_counters.setInt(key, n > value ? 0 : SaturatedSum(static_cast<long long>(value) - n));
}

void gPlayer_Solitaire::SetCounter(const char* key, int value) { m_counters.setInt(key, value); }

// Puts the known counters and the difficulty back to their starting values; the pack records of
// both difficulties stay.
void gPlayer_Solitaire::ResetCounters() {
    for (const CounterDefault& d : kCounterDefaults)
        m_counters.setInt(d.key, d.value);
    SetDifficulty(0);
}

void gPlayer_Solitaire::SetDifficulty(int difficulty) { m_difficulty = difficulty; }

std::vector<gPackProgress>& gPlayer_Solitaire::GetPackList(int difficulty) {
    if (difficulty == kNormal)
        return m_normal;
    if (difficulty == kHard)
        return m_hard;
    // Any value other than kNormal and kHard, kCurrent among them, means the player's own
    // difficulty, where 0 selects the normal list and everything else the hard one.
    return m_difficulty != 0 ? m_hard : m_normal;
}

const std::vector<gPackProgress>& gPlayer_Solitaire::GetPackList(int difficulty) const {
    // The cast shares the selection above, which changes nothing in the player, and the result is
    // const again.
    return const_cast<gPlayer_Solitaire*>(this)->GetPackList(difficulty);
}

// The pointer leads into a vector. OpenPack can make that vector grow and move its records, so
// don't keep the pointer across such a call.
gPackProgress* gPlayer_Solitaire::FindPackProgress(const std::string& pack, int difficulty) {
    for (gPackProgress& record : GetPackList(difficulty))
        if (record.GetName() == pack)
            return &record;
    return nullptr;
}

// A pack that already has a record is left as it is, so repeated calls lose no progress. A new
// record starts with one level, which lets the pack's first tile be played.
void gPlayer_Solitaire::OpenPack(const std::string& pack, int difficulty) {
    if (FindPackProgress(pack, difficulty))
        return;
    gPackProgress record(pack);
    record.GetLevels().emplace_back(true);
    GetPackList(difficulty).push_back(std::move(record));
}

void gPlayer_Solitaire::OpenNextLevel(const std::string& pack, int difficulty) {
    // Each call adds one more level: a record with levels 0 to 2 gains level 3. Nothing here
    // compares with the pack's real number of levels, so call it once per level reached. A pack
    // without a record is ignored.
    if (gPackProgress* record = FindPackProgress(pack, difficulty))
        record->GetLevels().emplace_back(true);
}

// Writes to the record of the difficulty being played. In hard difficulty the level tiles accept
// the level after this one.
void gPlayer_Solitaire::SetLastLevel(const std::string& pack, int level) {
    if (gPackProgress* record = FindPackProgress(pack, kCurrent))
        record->SetLastLevel(level);
}

gLevelInfo* gPlayer_Solitaire::GetLevelInfo(const std::string& pack, int level, int difficulty) {
    gPackProgress* record = FindPackProgress(pack, difficulty);
    return record ? record->GetLevel(level) : nullptr;
}

bool gPlayer_Solitaire::IsHardModeOpen() const {
    // Looks at the second record of the normal list, in the order the packs were opened or read,
    // not at a pack's index in the catalogue. The size test must come first, as the list can be
    // shorter than two.
    return m_normal.size() >= 2 && m_normal[1].HasOpenLevel();
}

// A score equal to the threshold counts too: 100 is included for a threshold of 100.
int gPlayer_Solitaire::CountPacksAbove(int threshold, int difficulty) const {
    int count = 0;
    for (const gPackProgress& record : GetPackList(difficulty))
        if (record.GetTotalScore() >= threshold)
            ++count;
    return count;
}

int gPlayer_Solitaire::CountPerfectPacks(int difficulty) const {
    gcPacks* packs = gcApp::Instance()->GetPacks();
    int count = 0;
    for (const gPackProgress& record : GetPackList(difficulty)) {
        const gcPack* pack = packs ? packs->FindPack(record.GetName()) : nullptr;
        // The score must equal the pack's number of special cards exactly, so with 12 of them
        // neither 11 nor 13 counts. Records whose pack is not in the catalogue are skipped.
        if (pack && record.GetTotalScore() == pack->GetSpecialTotal())
            ++count;
    }
    return count;
}

// Adds in long long and clamps once at the end, so the partial sums cannot overflow an int. The
// result does not depend on the current difficulty.
int gPlayer_Solitaire::TotalScoreNormal() const {
    long long sum = 0;
    for (const gPackProgress& record : m_normal)
        sum += record.GetTotalScore();
    return SaturatedSum(sum);
}

int gPlayer_Solitaire::TotalScoreHard() const {
    long long sum = 0;
    for (const gPackProgress& record : m_hard)
        sum += record.GetTotalScore();
    return SaturatedSum(sum);
}

void gPlayer_Solitaire::LoadFacesTexture() {
    // Gives back the texture held so far before the pointer is replaced; otherwise its reference
    // would be lost. To change the faces, set player_faces_id first and then call this. Without a
    // repository the default texture remains.
    ReleaseFacesTexture();
    if (!KSM::gResourceRepository)
        return;
    const std::string file = gcApp::Instance()->GetCardFacesFile(GetCounter("player_faces_id"));
    m_facesTexture = KSM::gResourceRepository->GetTexture(file);
}

// Leaves the default texture in place, so a second call finds nothing to give back. If the
// repository is already gone, the pointer is simply dropped.
void gPlayer_Solitaire::ReleaseFacesTexture() {
    if (m_facesTexture && m_facesTexture != HeldDefaultTexture() && KSM::gResourceRepository)
        KSM::gResourceRepository->ReleaseTexture(m_facesTexture);
    m_facesTexture = HeldDefaultTexture();
}

// ---- KCPlayerList -----------------------------------------------------------

KCPlayerList::~KCPlayerList() {
    // The list owns its players, so pointers got from Find or the current player end with it.
    for (KCPlayer* player : m_players)
        delete player;
}

// The list takes ownership only when this returns true. For null or a name already present the
// player stays with the caller, who must delete it, as Load does. The player added to an empty
// list becomes the current one.
bool KCPlayerList::Add(KCPlayer* player) {
    if (!player || Find(player->GetWideName()))
        return false;
    m_players.push_back(player);
    if (m_players.size() == 1)
        m_current = player;
    return true;
}

KCPlayer* KCPlayerList::Find(const std::wstring& name) const {
    for (KCPlayer* player : m_players)
        if (player->GetWideName() == name)
            return player;
    return nullptr;
}

std::vector<std::wstring> KCPlayerList::GetNames() const {
    std::vector<std::wstring> names;
    for (const KCPlayer* player : m_players)
        names.push_back(player->GetWideName());
    return names;
}

bool KCPlayerList::Remove(const std::wstring& name) {
    auto it = std::find_if(m_players.begin(), m_players.end(),
                           [&](const KCPlayer* p) { return p->GetWideName() == name; });
    if (it == m_players.end())
        return false;
    // The current pointer is cleared before the delete so that it cannot dangle. No other player
    // takes its place; the caller has to select one.
    if (*it == m_current)
        m_current = nullptr;
    delete *it;
    m_players.erase(it);
    return true;
}

bool KCPlayerList::SelectPlayer(const KCPlayer* player) {
    // Selects by name, so passing a copy of a player selects the list's own player of that name,
    // not the copy.
    return player && SelectByName(player->GetWideName());
}

bool KCPlayerList::SelectByName(const std::wstring& name) {
    KCPlayer* player = Find(name);
    if (!player)
        return false;
    m_current = player;
    return true;
}


// The file holds a flag, the current player's name if there is one, the number of players and
// their records. The folder is joined to the file name as it stands, with no separator added.
bool KCPlayerList::Save(const std::string& folder) const {
    if (folder.empty())
        return false;
    return KSM::save_file::Write(folder + kFileName, [this](KSM::KCBinaryFile& file) {
        // The flag tells Load whether a name follows; without it the count would be read from the
        // wrong place.
        file.WriteBool(m_current != nullptr);
        if (m_current)
            file.WriteString(m_current->GetName());
        file.WriteInt(static_cast<int32_t>(m_players.size()));
        for (const KCPlayer* player : m_players)
            player->WriteBinary(file);
        // Load stops after the last record and does not read this.
        file.WriteEndl();
    });
}

// Returns false when there is no folder or no file that can be opened. A damaged file still
// returns true with the players read before the damage. Players already in the list stay, and win
// over records with the same name.
bool KCPlayerList::Load(const std::string& folder) {
    namespace fs = std::filesystem;
    const std::string path = folder + kFileName;
    std::error_code error;
    if (folder.empty() || !fs::is_regular_file(path, error))
        return false;
    // Starts as false, so a file too short for its flag, name or count is treated as damaged.
    bool sound = false;
    std::string currentName;
    {
        // The inner block ends the file's use before KeepDamaged works on the same path.
        KSM::KCBinaryFile file;
        if (!file.Open(path))
            return false;
        bool hasCurrent = false;
        int32_t count = 0;
        // The least record size adds up to 74 bytes, so a count of 3 needs at least 222 bytes
        // after it. Failing that test marks the file as damaged but does not stop the loop.
        if (file.ReadBool(hasCurrent) && (!hasCurrent || file.ReadString(currentName)) && file.ReadInt(count)) {
            // No save writes a negative count or more records than the file
            // holds: either is damage. The records there are still read.
            sound = count >= 0 && static_cast<uint64_t>(count) * kMinRecordBytes <= file.BytesLeft();
            // Every record consumes bytes, so a damaged count ends with the file.
            for (int32_t i = 0; i < count; ++i) {
                // Every record is read as this class, so the players given to Save must write that
                // same layout.
                auto* player = new gPlayer_Solitaire;
                if (!player->ReadBinary(file)) {
                    delete player;
                    sound = false;
                    // Records have no marker between them, so after a failed one the start of the
                    // next is unknown and the rest is given up.
                    break;
                }
                if (!Add(player))
                    delete player;  // a second record of a name is dropped
            }
        }
        file.Close();
    }
    // Add has already made the first player current if the list was empty. This replaces that
    // choice when the saved name is found and otherwise leaves it.
    if (!currentName.empty())
        SelectByName(KSM::Utf8ToWide(currentName));
    if (!sound) {
        // Kept for whoever looks into it; the next save writes a sound file.
        if (KSM::save_file::KeepDamaged(path))
            std::fprintf(stderr, "%s is damaged; its readable players were kept, a copy is in %s.damaged\n",
                         path.c_str(), path.c_str());
        else
            std::fprintf(stderr, "%s is damaged; its readable players were kept\n", path.c_str());
    }
    return true;
}
