/*
 * Keeps named groups of sounds read from XML, fetches the sounds from the resource repository
 * group by group, and plays them at their group's volume. An entry can be played only between
 * loadGroup and unloadGroup, while it holds a sound. Playlists advance from update, which adds up
 * frame time and, once the interval has passed, moves on those groups whose current sound has
 * ended.
 */
#include "sound_bank.h"

#include <pugixml.hpp>

#include <mutex>

#include "engine/app/core/globals.h"
#include "engine/app/core/thread.h"
#include "engine/files/resource_repository.h"
#include "sound.h"

namespace KSM {

int32_t KCSoundBank::load(const pugi::xml_node& root) {
    for (pugi::xml_node groupNode = root.first_child(); groupNode; groupNode = groupNode.next_sibling()) {
        if (groupNode.type() != pugi::node_element) continue;
        KCSoundGroup group;
        for (pugi::xml_node soundNode = groupNode.first_child(); soundNode;
             soundNode = soundNode.next_sibling()) {
            if (soundNode.type() != pugi::node_element) continue;
            KCSoundEntry entry;
            entry.name = soundNode.attribute("name").as_string();
            entry.path = soundNode.attribute("path").as_string();
            entry.streamed = soundNode.attribute("streamed").as_bool(false);
            entry.bufferCount = soundNode.attribute("cnt_buffers").as_int(0);
            entry.looped = soundNode.attribute("looped").as_bool(false);
            // A later sound of the same name replaces the earlier one; likewise a later group
            // replaces a whole group below, without merging.
            group.entries[entry.name] = entry;
        }
        m_groups[groupNode.attribute("name").as_string()] = std::move(group);
    }
    return 1;
}

void KCSoundBank::loadGroup(const std::string& name) {
    KCSoundGroup* group = getGroup(name);
    if (group == nullptr || gResourceRepository == nullptr) return;
    for (auto& [soundName, entry] : group->entries) {
        // Entries that already hold a sound are skipped, so loading twice takes no second handle;
        // one that got null is tried again.
        if (entry.sound == nullptr) {
            // The "streamed" attribute is the whole-buffer flag.
            entry.sound = gResourceRepository->GetSound(entry.path, entry.bufferCount, entry.streamed);
        }
    }
}

void KCSoundBank::unloadGroup(const std::string& name) {
    KCSoundGroup* group = getGroup(name);
    if (group == nullptr) return;
    for (auto& [soundName, entry] : group->entries) {
        if (entry.sound != nullptr && gResourceRepository != nullptr) {
            gResourceRepository->ReleaseHandle(entry.sound);
        }
        // Cleared even without a repository, so play refuses the entry and a later loadGroup
        // fetches it anew.
        entry.sound = nullptr;
    }
}

int32_t KCSoundBank::setGroupVolume(const std::string& name, float volume) {
    KCSoundGroup* group = getGroup(name);
    if (group == nullptr) return -1;
    // Stored as well as applied, because the gain belongs to a source and each start creates a new
    // one.
    group->volume = volume;
    for (auto& [soundName, entry] : group->entries) {
        if (entry.sound != nullptr) entry.sound->SetGain(volume);  // only a sound with a source
    }
    return 1;
}

int32_t KCSoundBank::play(const std::string& groupName, const std::string& soundName) {
    KCSoundGroup* group = getGroup(groupName);
    if (group == nullptr) return -1;
    auto it = group->entries.find(soundName);
    if (it == group->entries.end() || it->second.sound == nullptr) return -1;
    // The 1 returned next means that the entry holds a sound, not that it is heard: a silenced
    // group or a failed start gives 1 too.
    playEntry(*group, it->second);
    return 1;
}

int32_t KCSoundBank::playPlaylist(const std::string& groupName, float interval) {
    m_playlistRunning = true;
    KCSoundGroup* group = getGroup(groupName);
    if (group == nullptr) return -1;
    m_playlistInterval = interval;
    m_playlistElapsed = 0.0f;
    group->current = group->entries.empty() ? nullptr : &group->entries.begin()->second;
    if (group->current != nullptr) play(groupName, group->current->name);
    // Set for an empty group as well; update passes over it because its current entry is null.
    group->playlistOn = true;
    return 1;
}

void KCSoundBank::update() {
    if (!m_playlistRunning) return;
    m_playlistElapsed += gFrameTime;
    // One clock serves all groups. With an interval of 2 and frames of 0.5, the fourth frame acts;
    // any excess is dropped by the reset to 0.
    if (m_playlistElapsed < m_playlistInterval) return;
    m_playlistElapsed = 0.0f;
    for (auto& [groupName, group] : m_groups) {
        if (!group.playlistOn || group.current == nullptr) continue;
        KCSoundEntry* current = group.current;
        // A group that is still playing waits for another full interval before it is looked at
        // again.
        if (current->sound != nullptr && current->sound->IsPlaying()) continue;
        auto it = group.entries.find(current->name);
        if (it != group.entries.end()) ++it;
        // After the last entry the list wraps to the first, so a group with one entry repeats it.
        if (it == group.entries.end()) it = group.entries.begin();
        group.current = &it->second;
        play(groupName, it->first);
    }
}

KCSoundGroup* KCSoundBank::getGroup(const std::string& name) {
    // A find rather than an index, so that asking for an unknown name adds no empty group.
    auto it = m_groups.find(name);
    return it == m_groups.end() ? nullptr : &it->second;
}

void KCSoundBank::playEntry(KCSoundGroup& group, KCSoundEntry& entry) {
    if (group.volume <= 0.0f) return;  // a silenced group plays nothing
    // Held across both, so the sound thread cannot release the new source
    // before it has its gain.
    std::lock_guard<KCMutex> lock(gSoundLock);
    // Restart releases the old source and asks for a new one, so the gain has to follow it; set
    // earlier, it would be lost with the old source.
    entry.sound->Restart();
    entry.sound->SetGain(group.volume);
}

}  // namespace KSM
